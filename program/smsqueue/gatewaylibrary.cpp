#include "gatewaylibrary.h"

#include "gatewaytext.h"

#include "shared/data/folders.h"

#include <QByteArray>
#include <QHash>
#include <QLibrary>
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

// The function of that name, or null with the reason in `why`.
QFunctionPointer resolve(const char *name, QString *why)
{
    Binding &b = binding();
    const QString path = file();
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

} // namespace GatewayLibrary
