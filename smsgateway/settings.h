// Process-wide endpoint and proxy settings.
#pragma once

#include <string>

namespace velsms {

struct Settings
{
    std::string webServiceUrl;
    std::string proxyHost;   // empty: no proxy
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
};

// A copy taken under the settings lock, so that a call never sees a setter
// half-way through.
Settings currentSettings();

void setWebServiceUrl(const char *url);
void setProxySettings(const char *host, int port, const char *user, const char *password);
void clearSettings();

}  // namespace velsms
