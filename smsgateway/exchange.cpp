#include "exchange.h"

#include <cstring>

#include "callcontext.h"
#include "errorcodes.h"
#include "headerreader.h"
#include "soapH.h"

namespace velsms {
namespace {

int writeEnvelope(struct soap *soap, const OutgoingElement &request)
{
    if (soap_envelope_begin_out(soap) || soap_body_begin_out(soap) || request.write(soap) || soap_body_end_out(soap)
        || soap_envelope_end_out(soap))
        return soap->error;
    return SOAP_OK;
}

// The request is written twice: once to count its bytes for Content-Length,
// once to send it.
int sendRequest(struct soap *soap, const char *endpoint, const OutgoingElement &request)
{
    soap_begin(soap);
    soap_set_version(soap, 1);
    soap->encodingStyle = nullptr;  // document/literal
    request.mark(soap);
    if (soap_begin_count(soap))
        return soap->error;
    if ((soap->mode & SOAP_IO_LENGTH) && writeEnvelope(soap, request))
        return soap->error;
    if (soap_end_count(soap))
        return soap->error;
    if (soap_connect(soap, endpoint, "") || writeEnvelope(soap, request) || soap_end_send(soap))
        return soap->error;
    return SOAP_OK;
}

// The answer must open with a SOAP 1.1 or 1.2 envelope; anything else, an
// empty body included, is a version mismatch.
int readEnvelopeStart(struct soap *soap)
{
    if (soap_peek_element(soap)) {
        if (soap->error == SOAP_EOF && *soap->tag)
            return SOAP_EOF;  // broke off inside the start tag
        return soap->error = SOAP_VERSIONMISMATCH;
    }
    if (soap_envelope_begin_in(soap) || soap->version == 0)
        return soap->error = SOAP_VERSIONMISMATCH;
    return SOAP_OK;
}

// Elements after the response element: values that references may name, read
// by the generated element reader; anything it does not know is a mismatch.
int readIndependentElements(struct soap *soap, const IncomingElement &response)
{
    while (!soap_peek_element(soap)) {
        // A reference from the response element can only be answered by an
        // element of the response element's own name.
        if (*soap->id && soap_lookup_type(soap, soap->id) == response.typeNumber()
            && soap_match_tag(soap, soap->tag, response.tag()))
            return soap->error = SOAP_TAG_MISMATCH;
        int type = 0;
        if (soap_getelement(soap, nullptr, &type))
            continue;
        if (soap->error)
            return soap->error;
        if (soap->peeked)  // nothing was consumed
            return soap->error = SOAP_TAG_MISMATCH;
    }
    if (soap->error == SOAP_NO_TAG)
        soap->error = SOAP_OK;
    return soap->error;
}

bool hasLocalName(const char *qname, const char *name)
{
    const char *colon = std::strrchr(qname, ':');
    return !std::strcmp(colon ? colon + 1 : qname, name);
}

// The runtime writes a code's prefix as the one the namespace table gives its
// namespace, so "SOAP-ENV:" means the envelope namespace whatever prefix the
// answer used.
bool inEnvelopeNamespace(const char *qname)
{
    return !std::strncmp(qname, "SOAP-ENV:", 9);
}

int faultError(const struct soap *soap)
{
    const SOAP_ENV__Fault *fault = soap->fault;
    const char *code = nullptr;
    if (soap->version == 2)
        code = fault->SOAP_ENV__Code ? fault->SOAP_ENV__Code->SOAP_ENV__Value : nullptr;
    else
        code = fault->faultcode;
    if (!code)
        return SOAP_SVR_FAULT;
    if (!inEnvelopeNamespace(code))
        return SOAP_FAULT;
    if (hasLocalName(code, "Server") || hasLocalName(code, "Receiver"))
        return SOAP_SVR_FAULT;
    if (hasLocalName(code, "Client") || hasLocalName(code, "Sender"))
        return SOAP_CLI_FAULT;
    if (hasLocalName(code, "MustUnderstand"))
        return SOAP_MUSTUNDERSTAND;
    if (hasLocalName(code, "VersionMismatch"))
        return SOAP_VERSIONMISMATCH;
    return SOAP_FAULT;
}

// Where the response element was expected, or after it, stands another
// element: it must be a fault, whose code then decides -- provided the
// message ends properly.
int readFault(struct soap *soap)
{
    const bool atBodyLevel = soap->error == SOAP_NO_TAG || (soap->error == SOAP_TAG_MISMATCH && soap->level == 2);
    if (!atBodyLevel)
        return soap->error;
    soap->error = SOAP_OK;
    soap->fault = soap_in_SOAP_ENV__Fault(soap, "SOAP-ENV:Fault", nullptr, nullptr);
    if (!soap->fault) {
        if (soap->error == SOAP_NO_TAG)
            soap->error = SOAP_TAG_MISMATCH;
        return soap->error;
    }
    const int code = faultError(soap);
    if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return soap->error;
    return code;
}

int outcome(const Transport &transport, int runtimeError)
{
    if (runtimeError == SOAP_OK)
        return 0;
    // A gateway that does not answer in time counts as one not reached.
    if (transport.timedOut)
        return NetworkError;
    switch (transport.head) {
    case AnswerHead::BrokeOff:
        return EndOfFile;
    case AnswerHead::Compressed:
        return CompressedAnswer;
    case AnswerHead::Refused:
        if (transport.refusedStatus >= 100 && transport.refusedStatus <= 999)
            return transport.refusedStatus;
        return HttpError;
    case AnswerHead::Accepted:
        break;
    }
    if (runtimeError == SOAP_EOF && transport.watch.mismatchFound())
        return SyntaxError;  // the stream was stopped at a mismatched end tag
    return documentedError(runtimeError);
}

}  // namespace

int receiveAnswer(struct soap *soap, IncomingElement &response)
{
    response.reset(soap);
    if (soap_begin_recv(soap) || readEnvelopeStart(soap) || readAnswerHeader(soap) || soap_body_begin_in(soap))
        return soap->error;
    if (!response.read(soap) || readIndependentElements(soap, response))
        return readFault(soap);
    if (soap_body_end_in(soap) || soap_envelope_end_in(soap) || soap_end_recv(soap))
        return soap->error;
    return SOAP_OK;
}

int exchange(CallContext &call, const OutgoingElement &request, IncomingElement &response)
{
    struct soap *soap = call.soap();
    if (!soap)
        return OutOfMemory;
    int err = sendRequest(soap, call.endpoint().c_str(), request);
    if (err == SOAP_OK)
        err = receiveAnswer(soap, response);
    return outcome(call.transport(), err);
}

}  // namespace velsms
