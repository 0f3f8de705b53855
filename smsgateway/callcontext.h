// One SOAP runtime context per gateway call, set up from the settings and
// destroyed with everything it allocated when the call is over.
#pragma once

#include "settings.h"
#include "transport.h"

struct soap;

namespace velsms {

class CallContext
{
public:
    explicit CallContext(Settings settings);
    ~CallContext();
    CallContext(const CallContext &) = delete;
    CallContext &operator=(const CallContext &) = delete;

    // Null when the context could not be created.
    struct soap *soap() const { return soap_; }
    const Transport &transport() const { return transport_; }
    const std::string &endpoint() const { return settings_.webServiceUrl; }

private:
    Settings settings_;  // owns the texts the context points at
    Transport transport_;
    struct soap *soap_;
};

}  // namespace velsms
