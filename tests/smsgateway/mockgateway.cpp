/*
 * Runs the mock gateway's server. The constructor binds a loopback listener on a kernel-chosen
 * port and starts a thread running serve, which polls every 50 ms for the stop flag and handles
 * accepted connections one at a time, so scripts are used in connection order. handle takes the
 * next script, records the request for takeRequest, waits while answers are held, then sends the
 * scripted bytes. mutex_ guards every field shared between the test thread and the server thread.
 */
#include "mockgateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <strings.h>

namespace {

constexpr int pollStepMs = 50;       // how often the server looks at its stop flag
constexpr int ioTimeoutMs = 5000;    // longest wait for a client's bytes
// How long takeRequest waits for a request before reporting none.
constexpr auto takeTimeout = std::chrono::seconds(5);

// True only when poll reports data ready; a timeout and an error both give false.
bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

// Loops over partial sends; MSG_NOSIGNAL keeps a peer that has gone away from raising SIGPIPE, and
// an error or a zero-byte send stops the loop silently.
void sendAll(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Strips leading spaces and tabs and trailing spaces, tabs and CRs: "  42\r" gives "42", and an
// all-blank string gives an empty one.
std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

}  // namespace

// Case-insensitive, and returns the first matching header in arrival order.
std::string ReceivedRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers)
        if (!strcasecmp(key.c_str(), name.c_str()))
            return value;
    return {};
}

MockGateway::MockGateway()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("mock gateway: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // The thread starts only after the port is known, so url() is valid as soon as construction
    // returns.
    thread_ = std::thread([this] { serve(); });
}

// The flag is set under the lock so both serve's check and a held handler's wait see it;
// notify_all releases a held handler, and the join comes before closing the listener so serve
// never polls a closed socket.
MockGateway::~MockGateway()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    letGo_.notify_all();
    thread_.join();
    close(listener_);
}

std::string MockGateway::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void MockGateway::answer(std::string bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back({true, std::move(bytes)});
}

void MockGateway::refuseNextRequest()
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back({false, {}});
}

void MockGateway::holdAnswers()
{
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
}

void MockGateway::letGo()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = false;
    }
    letGo_.notify_all();
}

bool MockGateway::takeRequest(ReceivedRequest &request)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Requests are taken oldest first; false after 5 seconds with none waiting.
    if (!arrived_.wait_for(lock, takeTimeout, [this] { return !requests_.empty(); }))
        return false;
    request = std::move(requests_.front());
    requests_.pop_front();
    return true;
}

int MockGateway::connectionCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

void MockGateway::serve()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
        if (!waitReadable(listener_, pollStepMs))
            continue;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0)
            continue;
        // Each connection is handled to completion before the next accept, so the server never
        // serves two requests at once.
        handle(connection);
        close(connection);
    }
}

void MockGateway::handle(int connection)
{
    // The default script reads the request and carries no bytes, so an unscripted connection is
    // recorded and then closed unanswered.
    Script script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
        if (!scripts_.empty()) {
            script = std::move(scripts_.front());
            scripts_.pop_front();
        }
    }
    // A refused connection is closed by serve without reading or recording anything.
    if (!script.readRequest)
        return;
    ReceivedRequest request;
    // The request is recorded even when incomplete, so takeRequest still sees a partial one.
    const bool complete = readRequest(connection, request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
    }
    arrived_.notify_all();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Holds the answer until letGo; stopping also releases it, so the destructor cannot
        // deadlock on a held connection.
        letGo_.wait(lock, [this] { return !holding_ || stopping_; });
    }
    if (complete)
        sendAll(connection, script.bytes);
    // Shutting down the write side tells the client the answer has ended before serve closes the
    // socket.
    shutdown(connection, SHUT_WR);
}

// Reads until the head's blank line is found and Content-Length body bytes follow it: a head
// ending at offset 100 with Content-Length 20 needs 124 bytes. A 5-second silence or a closed
// connection gives false.
bool MockGateway::readRequest(int connection, ReceivedRequest &request)
{
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[4096];
    for (;;) {
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength)
            break;
        if (!waitReadable(connection, ioTimeoutMs))
            return false;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        // The head is parsed once, when the blank line first appears in the data.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::size_t lineStart = 0;
            std::size_t lineEnd = data.find("\r\n");
            request.requestLine = data.substr(0, lineEnd);
            // Each line between the request line and the blank line becomes a header; a line
            // without a colon becomes a name with an empty value.
            while ((lineStart = lineEnd + 2) < headEnd) {
                lineEnd = data.find("\r\n", lineStart);
                const std::string line = data.substr(lineStart, lineEnd - lineStart);
                const std::size_t colon = line.find(':');
                request.headers.emplace_back(line.substr(0, colon),
                                             colon == std::string::npos ? std::string() : trimmed(line.substr(colon + 1)));
            }
            // A missing or non-numeric Content-Length converts to 0, meaning no body.
            bodyLength = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
        }
    }
    // Any bytes beyond Content-Length are dropped from the body.
    request.body = data.substr(headEnd + 4, bodyLength);
    return true;
}
