/*
 * Holds one Settings object for the process behind one mutex; each setter and currentSettings()
 * take the lock, and readers get a copy.
 */
#include "settings.h"

#include <mutex>

#include "gatewayconfig.h"

namespace velsms {
namespace {

std::mutex settingsLock;

Settings &settings()
{
    // A function-local static, so it is built on first use with the built-in endpoint and no
    // proxy, whatever the order of static initialisation.
    static Settings s{VELSMS_DEFAULT_ENDPOINT, {}, 0, {}, {}};
    return s;
}

}  // namespace

Settings currentSettings()
{
    std::lock_guard<std::mutex> guard(settingsLock);
    return settings();
}

void setWebServiceUrl(const char *url)
{
    if (!url)
        return;
    std::lock_guard<std::mutex> guard(settingsLock);
    settings().webServiceUrl = url;
}

void setProxySettings(const char *host, int port, const char *user, const char *password)
{
    std::lock_guard<std::mutex> guard(settingsLock);
    Settings &s = settings();
    if (host && *host) {
        s.proxyHost = host;
        s.proxyPort = port;
    } else {
        s.proxyHost.clear();  // the port stays as it was
    }
    // A null user or password keeps the stored one; an empty string clears it.
    if (user)
        s.proxyUser = user;
    if (password)
        s.proxyPassword = password;
}

void clearSettings()
{
    std::lock_guard<std::mutex> guard(settingsLock);
    Settings &s = settings();
    s.webServiceUrl.clear();  // the built-in URL does not come back
    s.proxyHost.clear();
    s.proxyPort = 0;
    s.proxyUser.clear();
    s.proxyPassword.clear();
}

}  // namespace velsms
