/*
 * Lets ISubclass clients intercept a QObject's events by event type, which serves as the message
 * number. AttachMessage installs one DispatchFilter per watched object. The filter opens a
 * Dispatch record and runs SubclassDispatchProc, which calls that type's clients in attachment
 * order. The event reaches the object's own handling through callPrevious, at most once per
 * dispatch. While it does, the event is listed in State::passing so the filter lets it through.
 * All bookkeeping lives in one process-wide State.
 */
#include "subclass.h"

#include "chromeerror.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QVector>

#include <utility>

namespace {

class DispatchFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

struct WindowEntry
{
    QPointer<QObject> window;
    // Counts the attachments of all clients over all event types. The entry and its filter go when
    // the last one is detached.
    int count = 0;
    DispatchFilter *filter = nullptr;
    QMetaObject::Connection destroyedConnection;
    QHash<int, QList<ISubclass *>> clients;
};

struct Dispatch
{
    QObject *window;
    QEvent *event;
    int message;
    bool previousCalled = false;
    qint32 previousResult = 0;
};

struct State
{
    QHash<const QObject *, WindowEntry> windows;
    QVector<Dispatch> dispatches; // innermost last
    QSet<const QEvent *> passing; // events on their way to the window's own handling
};

State &state()
{
    static State *s = new State; // outlives every window and client
    return *s;
}

void dropWindow(const QObject *window)
{
    State &s = state();
    auto it = s.windows.find(window);
    if (it == s.windows.end())
        return;
    QObject::disconnect(it->destroyedConnection);
    if (it->window)
        it->window->removeEventFilter(it->filter);
    delete it->filter;
    s.windows.erase(it);
}

qint32 sendToWindow(QObject *window, QEvent *event)
{
    State &s = state();
    // Only the call that first marked the event unmarks it, so a resend nested inside another
    // resend of the same event stays passing until the outer one returns.
    const bool outer = !s.passing.contains(event);
    s.passing.insert(event);
    const bool handled = QCoreApplication::sendEvent(window, event);
    if (outer)
        s.passing.remove(event);
    return handled ? 1 : 0;
}

qint32 callPrevious(Dispatch &d)
{
    // Later calls in the same dispatch return the stored result without resending.
    if (!d.previousCalled) {
        d.previousResult = sendToWindow(d.window, d.event);
        d.previousCalled = true;
    }
    return d.previousResult;
}

Dispatch &innermost()
{
    // Valid only inside a DispatchScope, which keeps the list non-empty.
    return state().dispatches.last();
}

ISubclass *clientAt(const QObject *window, int message, int i)
{
    const State &s = state();
    const auto it = s.windows.constFind(window);
    if (it == s.windows.cend())
        return nullptr;
    // The list is looked up afresh on each call, so clients detached during a handler are no
    // longer returned. An index past the end gives nullptr.
    const QList<ISubclass *> list = it->clients.value(message);
    return i < list.size() ? list.at(i) : nullptr;
}

bool propagatesToParents(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Keeps the dispatch record of one event for as long as its dispatch runs,
// however the dispatch ends.
class DispatchScope
{
public:
    DispatchScope(QObject *window, QEvent *event)
    {
        State &s = state();
        // SubclassDispatchProc opens a second scope for the event the filter already recorded.
        // That scope shares the record, so both see one previousCalled flag.
        m_own = s.dispatches.isEmpty() || s.dispatches.last().event != event;
        if (m_own)
            s.dispatches.append({window, event, static_cast<int>(event->type())});
    }
    ~DispatchScope()
    {
        if (m_own)
            state().dispatches.removeLast();
    }
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;

private:
    bool m_own;
};

bool DispatchFilter::eventFilter(QObject *watched, QEvent *event)
{
    State &s = state();
    // The resent event goes on to the window's own handling.
    if (s.passing.contains(event))
        return false;
    const auto it = s.windows.constFind(watched);
    if (it == s.windows.cend() || it->clients.value(event->type()).isEmpty())
        return false;
    DispatchScope scope(watched, event);
    try {
        Subclass::SubclassDispatchProc(watched, event);
    } catch (...) {
        // A client's failure must not cross Qt's event delivery; the window
        // still gets the event when nobody gave it to the window yet.
        return innermost().previousCalled;
    }
    // The resend already walked the parents; a second walk would deliver
    // the event to them twice.
    if (innermost().previousCalled && propagatesToParents(event->type()))
        event->accept();
    // Returning true consumes the event, so the window sees it only through a resend.
    return true;
}

} // namespace

ISubclass::~ISubclass()
{
    struct Attachment
    {
        QPointer<QObject> window;
        int message;
    };
    // Attachments are collected first because DetachMessage changes the hash being walked.
    QVector<Attachment> attachments;
    for (const WindowEntry &entry : std::as_const(state().windows)) {
        for (auto c = entry.clients.cbegin(); c != entry.clients.cend(); ++c) {
            for (int n = c.value().count(this); n > 0; --n)
                attachments.append({entry.window, c.key()});
        }
    }
    for (const Attachment &a : std::as_const(attachments)) {
        if (a.window)
            Subclass::DetachMessage(this, a.window, a.message);
    }
}

namespace Subclass {

void AttachMessage(ISubclass *client, QObject *window, int message)
{
    if (!window)
        ChromeError::raise(ChromeError::InvalidWindow);
    if (window->thread() != QThread::currentThread())
        ChromeError::raise(ChromeError::ExternalWindow);
    if (!window->isWidgetType() && !window->isWindowType())
        ChromeError::raise(ChromeError::CantSubclass);

    State &s = state();
    // operator[] creates the entry on the first attachment, and a count of 0 marks it as new.
    WindowEntry &entry = s.windows[window];
    if (entry.clients.value(message).contains(client)) {
        if (entry.count == 0)
            s.windows.remove(window);
        ChromeError::raise(ChromeError::AlreadyHandled);
    }
    if (entry.count == 0) {
        entry.window = window;
        entry.filter = new DispatchFilter;
        window->installEventFilter(entry.filter);
        // The lambda keeps the raw pointer only as a hash key, so the entry and filter are dropped
        // when the object is destroyed.
        entry.destroyedConnection = QObject::connect(window, &QObject::destroyed, [window] { dropWindow(window); });
    }
    ++entry.count;
    entry.clients[message].append(client);
}

void DetachMessage(ISubclass *client, QObject *window, int message)
{
    State &s = state();
    auto it = s.windows.find(window);
    if (it == s.windows.end())
        return;
    // The last attachment drops the whole entry and its filter, whatever message and client are
    // named.
    if (it->count == 1) {
        dropWindow(window);
        return;
    }
    --it->count;
    auto list = it->clients.find(message);
    if (list == it->clients.end())
        return;
    list->removeOne(client);
    // An empty list is erased, so the filter treats that event type as unwatched.
    if (list->isEmpty())
        it->clients.erase(list);
}

int CurrentMessage()
{
    const State &s = state();
    return s.dispatches.isEmpty() ? 0 : s.dispatches.last().message;
}

qint32 CallOldWindowProc(QObject *window, QEvent *event)
{
    State &s = state();
    // Searches from the innermost dispatch outward for the one carrying this event. An event that
    // is not being dispatched is simply resent.
    for (qsizetype i = s.dispatches.size() - 1; i >= 0; --i) {
        if (s.dispatches[i].event == event)
            return callPrevious(s.dispatches[i]);
    }
    return sendToWindow(window, event);
}

qint32 SubclassDispatchProc(QObject *window, QEvent *event)
{
    const int message = static_cast<int>(event->type());
    DispatchScope scope(window, event);

    // n is read once. If clients are detached meanwhile, clientAt gives nullptr and the event is
    // resent in their place.
    const int n = clients(window, message).size();
    qint32 result = 0;
    bool calledByDispatcher = false;
    if (n <= 0)
        result = callPrevious(innermost());
    for (int i = 0; i < n; ++i) {
        ISubclass *client = clientAt(window, message, i);
        if (!client) {
            result = callPrevious(innermost());
            continue;
        }
        innermost().message = message;
        // CallPreviousBefore counts only for the first client and CallPreviousAfter only for the
        // last. For client A (before) followed by B (after), the event is resent before A and not
        // again after B, and the result is B's.
        if (i == 0 && client->MsgResponse() == MessageResponse::CallPreviousBefore && !calledByDispatcher) {
            callPrevious(innermost());
            calledByDispatcher = true;
        }
        result = client->WindowProc(window, event);
        // The client may have gone during its own handler.
        if (i == n - 1 && clientAt(window, message, i) == client
            && client->MsgResponse() == MessageResponse::CallPreviousAfter && !calledByDispatcher) {
            result = callPrevious(innermost());
            calledByDispatcher = true;
        }
    }
    return result;
}

int attachmentCount(const QObject *window)
{
    // An unknown object yields a default entry, so this gives 0 and clients gives an empty list.
    return state().windows.value(window).count;
}

QList<ISubclass *> clients(const QObject *window, int message)
{
    return state().windows.value(window).clients.value(message);
}

} // namespace Subclass
