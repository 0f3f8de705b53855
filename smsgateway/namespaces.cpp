// The namespace table handed to every call context (the runtime also looks it
// up by name).  Its order is fixed: the first entry makes the library speak
// SOAP 1.1, and requests declare the prefixes in this order.  The third column
// lists the other namespaces accepted in answers.
#include <stdsoap2.h>

#include "gatewayconfig.h"

SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns1", VELSMS_NAMESPACE_URI, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};
