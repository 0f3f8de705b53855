#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <functional>
#include <memory>

// The program's binding of the gateway library libVelsms.so, found beside the
// program. Nothing is bound at start: the library is loaded at the first call
// and each function looked up by its name at its own first call. A library
// that cannot be loaded is tried again at the next call.
//
// Texts go to the library as UTF-8. The password is handed on and never kept
// or written anywhere.
//
// A gateway call may take up to the library's time-out (30 s): windows run
// them through inBackground, never on their own thread.
namespace GatewayLibrary {

// The longest a call takes before the library gives it up.
constexpr int callTimeoutSeconds = 30;

// One call: what the function returned, or why it could not be called (the
// library missing or not loadable, the function not in it).
struct Call
{
    int result = 0;
    QString unavailable; // empty when the function ran

    bool ran() const { return unavailable.isEmpty(); }
};

// The file the program loads.
QString file();

Call setWebService(const QString &url);
Call validateUser(const QString &account, const QString &password);
Call modifyPassword(const QString &account, const QString &oldPassword, const QString &newPassword);
// The account text (a result of 0) goes into `text`; on failure `text` is
// empty.
Call getUserInfo(const QString &account, const QString &password, QString *text);
// Messages received by the account; `text` as getUserInfo.
Call getReceivedMsg(const QString &account, const QString &password, int param, QString *text);

// Hands `url` to the library, then makes `call` with it; the first step
// that cannot be made is the outcome.
Call atAddress(const QString &url, const std::function<Call()> &call);

// The failure a negative result of a gateway call stands for, in words with
// the code ("网关无法访问，或在限定时间内没有应答（-121）").
QString failureText(int result);
// Whether that failure means the gateway was not reached: not found,
// refused, no answer in time, the connection broken off.
bool notReached(int result);
// Whether a failed call may still have been carried out: its request may
// have reached the gateway, but no answer came that could be read (the
// connection broken off, no answer in time, an answer that cannot be read),
// or a proxy in front of it said the service failed or timed out (HTTP 502,
// 503, 504). Not so for a request never sent, nor for a fault or another
// HTTP status, which are the gateway's own answers.
bool answerLost(int result);

// The time the library gives a whole call now, in milliseconds: its
// VELSMS_CALL_TIMEOUT (whole seconds, 1 to 3600) or callTimeoutSeconds.
qint64 callTimeoutMs();
// Whether a call that failed with `result` after `elapsedMs` never had its
// connection open, so that nothing reached the gateway: the library says
// -121 for a gateway not found, refusing or not taking the connection, and
// for a call that ran out of its time; one that came back before that time
// never had a connection.
bool neverConnected(int result, qint64 elapsedMs);

// Runs `work` on the gateway's own thread, one piece of work at a time (the
// library's address is one for the whole program, so an address and the
// call made with it go together).
void runInBackground(std::function<void()> work);

// Whether `window` is still there, asked from any thread; always true
// without a window.
std::function<bool()> whileThere(QObject *window);

// Runs `work` in the background; the future holds what it returned. Work
// that only `window` waits for is dropped when the window has gone before
// the work's turn comes (the future then ends without a result), so that a
// window opened again does not wait for the calls of the ones closed
// before it.
template<typename T>
QFuture<T> inBackground(QObject *window, std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    runInBackground([promise, wanted = whileThere(window), work = std::move(work)] {
        if (wanted())
            promise->addResult(work());
        promise->finish();
    });
    return future;
}

// Work whose outcome counts also once the window that asked for it has
// gone: it always runs.
template<typename T>
QFuture<T> inBackground(std::function<T()> work)
{
    return inBackground<T>(nullptr, std::move(work));
}

// Waits up to `msecs` for the work started to end; true when none is left.
bool waitForBackground(int msecs);

} // namespace GatewayLibrary
