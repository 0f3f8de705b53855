#include "gatewaylibrary.h"

#include "gatewaytext.h"

#include "shared/data/files/folders.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

namespace GatewayLibrary {

namespace {

const char *const libraryName = "libVelsms.so";
// The library writes at most this many bytes, its terminating zero included.
constexpr int textBufferSize = 2048;

using OneText = int (*)(const char *);
using TwoTexts = int (*)(const char *, const char *);
using ThreeTexts = int (*)(const char *, const char *, const char *);
using TwoTextsOut = int (*)(const char *, const char *, char **);
using TwoTextsIntOut = int (*)(const char *, const char *, int, char **);

struct Binding
{
    std::unique_ptr<QLibrary> library;
    QHash<QByteArray, QFunctionPointer> functions;
};

Binding &binding()
{
    static Binding b;
    return b;
}

// Calls come from the gateway thread, and from whoever calls directly.
QMutex &bindingLock()
{
    static QMutex lock;
    return lock;
}

// The function of that name, or null with the reason in `why`.
QFunctionPointer resolve(const char *name, QString *why)
{
    const QMutexLocker locker(&bindingLock());
    Binding &b = binding();
    const QString path = file();
    // Without the file, the loader would try other names and places, and
    // report the last of them; the file looked for is the one to name.
    if (!QFileInfo::exists(path)) {
        *why = QStringLiteral("找不到短讯网关程序库 %1，短讯网关功能不能使用").arg(path);
        b.library.reset();
        return nullptr;
    }
    if (!b.library || b.library->fileName() != path) {
        if (b.library && b.library->isLoaded())
            b.library->unload();
        b.library = std::make_unique<QLibrary>(path);
        b.library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        b.functions.clear();
    }
    if (!b.library->isLoaded() && !b.library->load()) {
        *why = QStringLiteral("无法载入短讯网关程序库 %1，短讯网关功能不能使用（%2）")
                   .arg(QLatin1String(libraryName), b.library->errorString());
        // Qt keeps a failed load for as long as the object lives; the next
        // call tries afresh.
        b.library.reset();
        return nullptr;
    }
    const QByteArray key(name);
    if (const auto found = b.functions.constFind(key); found != b.functions.constEnd())
        return found.value();
    const QFunctionPointer f = b.library->resolve(name);
    if (!f) {
        *why = QStringLiteral("短讯网关程序库 %1 中没有函数 %2，请安装与本程序配套的版本")
                   .arg(QLatin1String(libraryName), QLatin1String(name));
        return nullptr;
    }
    b.functions.insert(key, f);
    return f;
}

template<typename Function, typename... Args>
Call call(const char *name, Args... args)
{
    Call c;
    if (const QFunctionPointer f = resolve(name, &c.unavailable))
        c.result = reinterpret_cast<Function>(f)(args...);
    return c;
}

// A call whose text result is copied into a buffer of ours.
template<typename Function, typename... Args>
Call textCall(const char *name, QString *text, Args... args)
{
    std::vector<char> buffer(textBufferSize + 1, '\0');
    char *address = buffer.data();
    const Call c = call<Function>(name, args..., &address);
    if (text)
        *text = c.ran() && c.result == 0 ? GatewayText::decode(QByteArray(buffer.data(), qstrnlen(buffer.data(), textBufferSize)))
                                         : QString();
    return c;
}

} // namespace

QString file()
{
    return ProgramFiles::file(QLatin1String(libraryName));
}

Call setWebService(const QString &url)
{
    const QByteArray u = url.toUtf8();
    return call<OneText>("setWebService", u.constData());
}

Call validateUser(const QString &account, const QString &password)
{
    const QByteArray a = account.toUtf8(), p = password.toUtf8();
    return call<TwoTexts>("validateUser", a.constData(), p.constData());
}

Call modifyPassword(const QString &account, const QString &oldPassword, const QString &newPassword)
{
    const QByteArray a = account.toUtf8(), o = oldPassword.toUtf8(), n = newPassword.toUtf8();
    return call<ThreeTexts>("modifyPassword", a.constData(), o.constData(), n.constData());
}

Call getUserInfo(const QString &account, const QString &password, QString *text)
{
    const QByteArray a = account.toUtf8(), p = password.toUtf8();
    return textCall<TwoTextsOut>("getUserInfo", text, a.constData(), p.constData());
}

Call getReceivedMsg(const QString &account, const QString &password, int param, QString *text)
{
    const QByteArray a = account.toUtf8(), p = password.toUtf8();
    return textCall<TwoTextsIntOut>("getReceivedMsg", text, a.constData(), p.constData(), param);
}

Call atAddress(const QString &url, const std::function<Call()> &call)
{
    const Call set = setWebService(url.trimmed());
    return set.ran() ? call() : set;
}

QString failureText(int result)
{
    QString what;
    switch (result) {
    case -121: what = QStringLiteral("网关无法访问，或在限定时间内没有应答"); break;
    case -99: what = QStringLiteral("网关中断了连接"); break;
    case -123: what = QStringLiteral("网关地址为 https，本程序只支持 http"); break;
    case -124: what = QStringLiteral("网关的回应经过压缩，无法读取"); break;
    case -101:
    case -102:
    case -108:
    case -112: what = QStringLiteral("网关报告处理出错"); break;
    case -115: what = QStringLiteral("内存不足"); break;
    case -200: what = QStringLiteral("缺少参数"); break;
    default:
        // -100 minus an HTTP status from 201 on; the other codes are answers
        // that could not be read; above -99 the service's own results.
        what = result <= -301 && result >= -1099 ? QStringLiteral("网关回应 HTTP 状态 %1").arg(-100 - result)
               : result > -99                    ? QStringLiteral("网关返回了无法识别的结果")
                                                  : QStringLiteral("网关的回应无法识别");
    }
    return what + QStringLiteral("（%1）").arg(result);
}

bool notReached(int result)
{
    return result == -121 || result == -99 || result == -123;
}

qint64 callTimeoutMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VELSMS_CALL_TIMEOUT", &ok);
    return 1000LL * (ok && seconds >= 1 && seconds <= 3600 ? seconds : callTimeoutSeconds);
}

bool neverConnected(int result, qint64 elapsedMs)
{
    return result == -121 && elapsedMs < callTimeoutMs();
}

bool answerLost(int result)
{
    if (result == -99)
        return true;
    // HTTP 502, 503 and 504: a proxy or front server says the service
    // behind it failed or ran out of time, perhaps after it had done the work.
    if (result == -602 || result == -603 || result == -604)
        return true;
    // Above: the service's own results; below: the other HTTP statuses (the
    // gateway's own answers) and a missing argument.
    if (result > -101 || result < -199)
        return false;
    switch (result) {
    case -101:
    case -102:
    case -108:
    case -112: // faults the gateway sent
    case -123: // https: nothing was sent
        return false;
    default:
        return true;
    }
}

namespace {

// At the program's end the pool waits for a call still running; the binding
// it uses is made first, so that it goes after the pool.
QThreadPool &gatewayThread()
{
    static QThreadPool &pool = [] () -> QThreadPool & {
        binding();
        bindingLock();
        static QThreadPool p;
        p.setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

} // namespace

void runInBackground(std::function<void()> work)
{
    gatewayThread().start(std::move(work));
}

std::function<bool()> whileThere(QObject *window)
{
    if (!window)
        return [] { return true; };
    // Set on the window's thread as it goes; read on the gateway's.
    auto gone = std::make_shared<std::atomic_bool>(false);
    QObject::connect(window, &QObject::destroyed, [gone] { *gone = true; });
    return [gone] { return !*gone; };
}

bool waitForBackground(int msecs)
{
    return gatewayThread().waitForDone(msecs);
}

} // namespace GatewayLibrary
