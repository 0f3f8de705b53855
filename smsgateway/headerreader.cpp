/*
 * Reads the optional header of an answer before its body. readAnswerHeader opens the header
 * element and peeks at each entry in turn. A mustUnderstand entry addressed to this receiver stops
 * the read with SOAP_MUSTUNDERSTAND, an entry carrying an id is read as a value, and any other
 * entry is skipped with its content. The helpers only inspect the attributes the runtime stored
 * while peeking.
 */
#include "headerreader.h"

#include <stdsoap2.h>

#include <cstring>

#include "soapH.h"

namespace velsms {
namespace {

bool namesThisReceiver(const struct soap *soap, const char *actor)
{
    return !std::strcmp(actor, "http://schemas.xmlsoap.org/soap/actor/next")
        || !std::strcmp(actor, "http://www.w3.org/2003/05/soap-envelope/role/next")
        || (soap->actor && !std::strcmp(soap->actor, actor));
}

bool isEnvelopeAttribute(struct soap *soap, const char *name, const char *qualified)
{
    const char *colon = std::strchr(name, ':');
    // Local names are compared first, so only a prefixed actor or role attribute reaches the
    // namespace check.
    if (!colon || std::strcmp(colon + 1, std::strchr(qualified, ':') + 1))
        return false;
    const int saved = soap->error;  // an unbound prefix simply does not match
    const bool match = !soap_match_att(soap, name, qualified);
    soap->error = saved;
    return match;
}

// The runtime looks only at the attribute of the answer's own SOAP version.
bool addressedToThisReceiver(struct soap *soap)
{
    for (const struct soap_attribute *a = soap->attributes; a; a = a->next) {
        if (!a->visible || !a->value)
            continue;
        if (isEnvelopeAttribute(soap, a->name, "SOAP-ENV:actor") || isEnvelopeAttribute(soap, a->name, "SOAP-ENV:role"))
            return namesThisReceiver(soap, a->value);
    }
    // An entry with no actor or role attribute is addressed to every receiver.
    return true;
}

}  // namespace

int readAnswerHeader(struct soap *soap)
{
    if (soap_element_begin_in(soap, "SOAP-ENV:Header", 0, nullptr)) {
        if (soap->error == SOAP_TAG_MISMATCH)
            soap->error = SOAP_OK;  // no header
        return soap->error;
    }
    // A self-closing header has no entries and no end tag to read.
    if (!soap->body)
        return SOAP_OK;
    while (!soap_peek_element(soap)) {
        if (soap->mustUnderstand && addressedToThisReceiver(soap))
            return soap->error = SOAP_MUSTUNDERSTAND;
        int type = 0;
        if (*soap->id && soap_getelement(soap, nullptr, &type))
            continue;  // a value that a reference may name
        soap->error = SOAP_OK;
        soap->peeked = 0;
        if (soap->body && soap_ignore(soap))
            return soap->error;
    }
    if (soap->error != SOAP_NO_TAG)
        return soap->error;
    soap->error = SOAP_OK;
    return soap_element_end_in(soap, "SOAP-ENV:Header");
}

}  // namespace velsms
