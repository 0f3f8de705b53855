// Hooks around the runtime's HTTP and socket handling, so that each call
// speaks and hears HTTP exactly as the gateway expects.
#pragma once

#include <chrono>
#include <string>

#include "answerwatch.h"

struct soap;

namespace velsms {

// What the hooks learned from the answer's HTTP head.
enum class AnswerHead {
    Accepted,    // the SOAP message follows (or the head is still to come)
    BrokeOff,    // the connection closed before the head was complete
    Refused,     // a status other than 200, 400, 500 or a 2xx with a body
    Compressed,  // gzip or deflate content encoding
};

struct Transport
{
    AnswerHead head = AnswerHead::Accepted;
    int refusedStatus = 0;
    AnswerWatch watch;  // sees the end of the head; cuts the answer at a mismatched end tag

    // The end of the whole call: each send and receive may wait only for
    // what is left of it.  Set when the call ran out of time.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool timedOut = false;

    // The runtime's own handlers, to which the hooks delegate.
    int (*sendDefault)(struct soap *, const char *, std::size_t) = nullptr;
    std::size_t (*recvDefault)(struct soap *, char *, std::size_t) = nullptr;
    int (*postHeaderDefault)(struct soap *, const char *, const char *) = nullptr;
    int (*parseDefault)(struct soap *) = nullptr;
    int (*parseHeaderDefault)(struct soap *, const char *, const char *) = nullptr;

    // The request head, collected so that it goes out in a fixed order.
    std::string requestLine;
    std::string host;
    std::string contentLength;
    bool compressed = false;
};

// Installs the hooks on a fresh context; `transport` must outlive it.  The
// connection may take `connectSeconds`, the whole call `callSeconds` from now.
void installTransport(struct soap *soap, Transport &transport, int connectSeconds, int callSeconds);

}  // namespace velsms
