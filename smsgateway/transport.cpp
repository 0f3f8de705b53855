#include "transport.h"

#include <stdsoap2.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace velsms {
namespace {

using Clock = std::chrono::steady_clock;

Transport &transportOf(struct soap *soap)
{
    return *static_cast<Transport *>(soap->user);
}

// The runtime's time-out for one send or receive: what is left of the call,
// in microseconds (negative), or in whole seconds when that is too long for
// an int.  0 when nothing is left.
int remainingTimeout(const Transport &t)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(t.deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    if (left <= INT_MAX)
        return -static_cast<int>(left);
    return static_cast<int>(std::min<long long>((left + 999999) / 1000000, INT_MAX));
}

// A send or receive that came back empty-handed at the end of the call ran
// out of time (the runtime tells a time-out from a closed peer no other way).
void noteTimeout(Transport &t)
{
    if (Clock::now() >= t.deadline)
        t.timedOut = true;
}

// Without a socket the runtime would fall back to standard output and input;
// a call must never write the request (and its password) there.
int sendToSocketOnly(struct soap *soap, const char *data, std::size_t size)
{
    if (!soap_valid_socket(soap->socket))
        return SOAP_TCP_ERROR;
    Transport &t = transportOf(soap);
    soap->send_timeout = remainingTimeout(t);
    if (!soap->send_timeout) {
        t.timedOut = true;
        return SOAP_TCP_ERROR;
    }
    const int err = t.sendDefault(soap, data, size);
    if (err)
        noteTimeout(t);
    return err;
}

std::size_t receiveFromSocketOnly(struct soap *soap, char *data, std::size_t size)
{
    Transport &t = transportOf(soap);
    if (!soap_valid_socket(soap->socket) || t.watch.mismatchFound())
        return 0;
    soap->recv_timeout = remainingTimeout(t);
    if (!soap->recv_timeout) {
        t.timedOut = true;
        return 0;
    }
    const std::size_t got = t.recvDefault(soap, data, size);
    if (!got)
        noteTimeout(t);
    return t.watch.admit(data, got);
}

// The runtime announces each header line; the request head goes out once
// complete, in the order and with the values the gateway has always received.
int writeRequestHead(struct soap *soap, const char *key, const char *value)
{
    Transport &t = transportOf(soap);
    if (key && !value) {
        if (t.requestLine.empty())
            t.requestLine = key;
        return SOAP_OK;
    }
    if (key) {
        if (!strcasecmp(key, "Host"))
            t.host = value;
        else if (!strcasecmp(key, "Content-Length"))
            t.contentLength = value;
        return SOAP_OK;
    }

    auto line = [&](const char *k, const char *v) { return t.postHeaderDefault(soap, k, v); };
    if (line(t.requestLine.c_str(), nullptr) || line("Host", t.host.c_str()) || line("User-Agent", "gSOAP/2.7")
        || line("Content-Type", "text/xml; charset=utf-8")
        || (!t.contentLength.empty() && line("Content-Length", t.contentLength.c_str()))
        || line("Connection", "close"))
        return soap->error;
    if (soap->proxy_host && *soap->proxy_host) {
        // Sent even when user and password are empty (a lone colon).
        std::string credentials = soap->proxy_userid ? soap->proxy_userid : "";
        credentials += ':';
        credentials += soap->proxy_passwd ? soap->proxy_passwd : "";
        const char *encoded = soap_s2base64(soap, reinterpret_cast<const unsigned char *>(credentials.data()), nullptr,
                                            static_cast<int>(credentials.size()));
        std::memset(credentials.data(), 0, credentials.size());
        if (!encoded)
            return soap->error = SOAP_EOM;
        const std::string authorization = std::string("Basic ") + encoded;
        if (line("Proxy-Authorization", authorization.c_str()))
            return soap->error;
    }
    if (line("SOAPAction", "\"\""))
        return soap->error;
    return line(nullptr, nullptr);
}

bool isCompressedEncoding(const char *value)
{
    for (const char *name : {"gzip", "x-gzip", "deflate"}) {
        const std::size_t n = std::strlen(name);
        if (!strncasecmp(value, name, n) && (value[n] == '\0' || value[n] == ';' || value[n] == ' ' || value[n] == ','))
            return true;
    }
    return false;
}

int readAnswerHeader(struct soap *soap, const char *key, const char *value)
{
    Transport &t = transportOf(soap);
    if (key && value && !strcasecmp(key, "Content-Encoding") && isCompressedEncoding(value)) {
        t.compressed = true;
        return SOAP_OK;
    }
    return t.parseHeaderDefault(soap, key, value);
}

bool hasBody(const struct soap *soap)
{
    return soap->length > 0 || (soap->imode & SOAP_IO) == SOAP_IO_CHUNK;
}

bool acceptsStatus(const struct soap *soap)
{
    const int status = soap->status;
    if (status == 200 || status == 400 || status == 500)
        return true;
    return status > 200 && status < 300 && hasBody(soap);
}

// The body of a refused answer is not read: the verdict is already known.
void skipBody(struct soap *soap)
{
    soap->length = 0;
    soap->imode &= ~SOAP_IO;
    soap->keep_alive = 0;
}

int readAnswerHead(struct soap *soap)
{
    Transport &t = transportOf(soap);
    const int err = t.parseDefault(soap);
    if (err == SOAP_EOF || !t.watch.headComplete()) {  // the runtime takes a cut head for a whole one
        t.head = AnswerHead::BrokeOff;
        return err;
    }
    if (t.compressed) {
        t.head = AnswerHead::Compressed;
        skipBody(soap);
        return SOAP_ZLIB_ERROR;
    }
    if (!acceptsStatus(soap)) {
        t.head = AnswerHead::Refused;
        t.refusedStatus = soap->status;
        skipBody(soap);
        return SOAP_HTTP_ERROR;
    }
    // The runtime takes an empty 200, 400 or 500 for a bare status; here it
    // is a message that lacks its envelope.
    soap->body = 1;
    return err;
}

}  // namespace

void installTransport(struct soap *soap, Transport &transport, int connectSeconds, int callSeconds)
{
    soap->user = &transport;
    soap->socket_flags = MSG_NOSIGNAL;  // a closed peer must not raise SIGPIPE

    transport.deadline = Clock::now() + std::chrono::seconds(callSeconds);
    soap->connect_timeout = connectSeconds;
    // Set before the connection, so that its socket is made for waiting with
    // a limit; each send and receive then takes what is left of the call.
    soap->send_timeout = callSeconds;
    soap->recv_timeout = callSeconds;

    transport.sendDefault = soap->fsend;
    transport.recvDefault = soap->frecv;
    transport.postHeaderDefault = soap->fposthdr;
    transport.parseDefault = soap->fparse;
    transport.parseHeaderDefault = soap->fparsehdr;

    soap->fsend = sendToSocketOnly;
    soap->frecv = receiveFromSocketOnly;
    soap->fposthdr = writeRequestHead;
    soap->fparse = readAnswerHead;
    soap->fparsehdr = readAnswerHeader;
}

}  // namespace velsms
