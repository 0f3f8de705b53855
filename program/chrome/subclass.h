#pragma once

#include <QEvent>
#include <QList>

class QObject;

// Window subclassing over Qt events: client objects take part in the event
// handling of a window (a widget or a QWindow of this program), event type by
// event type, through one dispatcher filter per window while any client is
// attached. The window's own handling of the event is the "previous
// procedure".

enum class MessageResponse {
    ConsumeMessage = 0,     // the client alone answers
    CallPreviousAfter = 1,  // the window's own handling runs after the last client
    CallPreviousBefore = 2, // the window's own handling runs before the first client
};

class ISubclass
{
public:
    // A client that goes away is detached from everything it is still
    // attached to, so no window keeps calling it.
    virtual ~ISubclass();

    // How the dispatcher treats the window's own handling of the event being
    // dispatched (Subclass::CurrentMessage() says which).
    virtual MessageResponse MsgResponse() = 0;
    virtual void setMsgResponse(MessageResponse) {}
    // The client's handler of an event it attached to.
    virtual qint32 WindowProc(QObject *hwnd, QEvent *event) = 0;
};

namespace Subclass {

// Starts calling `client` for events of type `message` of `window`. Raises
// ChromeError: 13083 for no window (a destroyed one), 13084 for a window of
// another thread, 13081 for an object that is not a window, 13082 when the
// client is already attached to that window and message (the window is then
// left as it was).
void AttachMessage(ISubclass *client, QObject *window, int message);
// Stops it. The dispatcher leaves the window once as many detach calls as
// attach calls have been made for it, whatever messages they name.
void DetachMessage(ISubclass *client, QObject *window, int message);

// The type of the event being dispatched; an inner dispatch (an event sent
// from a handler) hands the outer one back its own when it ends. 0 outside.
int CurrentMessage();

// The window's own handling of `event`: the event is sent to the window
// again past the dispatcher. Within one dispatch the window handles an event
// once: later calls answer what the first one did.
qint32 CallOldWindowProc(QObject *window, QEvent *event);

// The dispatcher: calls the clients of the event in the order of attachment.
// The first client's response decides a call of the window's handling before
// them, the last client's response a call after them. Returns the last
// client's answer, or that of the window's handling when it ran after.
qint32 SubclassDispatchProc(QObject *window, QEvent *event);

// What the dispatcher holds for a window (for tests and diagnostics).
int attachmentCount(const QObject *window);
QList<ISubclass *> clients(const QObject *window, int message);

} // namespace Subclass
