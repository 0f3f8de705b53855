/*
 * Sets up one SOAP context per call, with the namespace table, an optional proxy and a transport
 * using the timeouts current at construction. The destructor releases the context in the runtime's
 * order.
 */
#include "callcontext.h"

#include <stdsoap2.h>

#include <utility>

#include "timeouts.h"


extern SOAP_NMAC struct Namespace namespaces[];

namespace velsms {

CallContext::CallContext(Settings settings)
    : settings_(std::move(settings)), soap_(soap_new())
{
    // If creation fails soap_ stays null, so callers must check soap() and the destructor skips
    // cleanup.
    if (!soap_)
        return;
    soap_set_namespaces(soap_, namespaces);
    // A proxy is set only when a host is given. The context points into settings_, which lives as
    // long as it does.
    if (!settings_.proxyHost.empty()) {
        soap_->proxy_host = settings_.proxyHost.c_str();
        soap_->proxy_port = settings_.proxyPort;
        soap_->proxy_userid = settings_.proxyUser.c_str();
        soap_->proxy_passwd = settings_.proxyPassword.c_str();
    }
    const Timeouts timeouts = currentTimeouts();
    installTransport(soap_, transport_, timeouts.connectSeconds, timeouts.callSeconds);
}

CallContext::~CallContext()
{
    if (!soap_)
        return;
    // Objects must be destroyed before soap_end frees the memory that they use.
    soap_destroy(soap_);  // objects the answer created
    soap_end(soap_);      // temporary data
    soap_free(soap_);     // closes any connection, then frees the context
}

}  // namespace velsms
