/*
 * Runs a loopback TCP server for tests that never answers. In AcceptAndHold mode it accepts
 * connections, reads them and keeps them open. In FullQueue mode it never accepts, and fills its
 * own listen queue so that later connects stall. The constructor binds to an ephemeral port and
 * records it for url(). In AcceptAndHold mode it then starts a thread running serve(), which polls
 * the listener and the held connections until the destructor sets stopping_. The destructor joins
 * that thread before closing the filler sockets and the listener, so serve() never polls a closed
 * descriptor.
 */
#include "silentgateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Each poll waits at most this long, so serve() sees stopping_ within about 50 ms and the
// destructor's join is bounded by that.
constexpr int pollStepMs = 50;

// Port 0 asks the system for an ephemeral port; both the address and the port are stored in
// network byte order.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

// Sets up the listener and, depending on mode, either fills its queue or starts the serving
// thread.
SilentGateway::SilentGateway(Mode mode) : mode_(mode)
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // A queue of one: two connections fill it, after which the system drops
    // the first step of every further connection.
    const int backlog = mode == Mode::FullQueue ? 0 : 8;
    // getsockname reads back the port the system picked for port 0; any failure in the chain
    // throws instead of leaving an object without a listener.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener_, backlog) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("silent gateway: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);

    // No thread is started in this mode, so nothing ever calls accept and the two filler
    // connections stay queued.
    if (mode == Mode::FullQueue) {
        for (int i = 0; i < 2; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            // Non-blocking, so connect returns at once instead of waiting on a handshake that is
            // never accepted.
            fcntl(fd, F_SETFL, O_NONBLOCK);
            const sockaddr_in to = loopback(port_);
            connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
            queueFillers_.push_back(fd);
        }
        usleep(100 * 1000);  // let the system settle them into the queue
        return;
    }
    // Started last, after port_ and listener_ are set, because serve() reads them from the new
    // thread.
    thread_ = std::thread([this] { serve(); });
}

SilentGateway::~SilentGateway()
{
    // Must be set before the join, since serve() only leaves its loop when it sees this flag.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    // Fillers exist only in FullQueue mode, so in the other mode this loop does nothing.
    for (int fd : queueFillers_)
        close(fd);
    close(listener_);
}

std::string SilentGateway::url() const
{
    // Only the port varies; the path is fixed.
    return "http://127.0.0.1:" + std::to_string(port_) + "/VelsmsPlatform/services/BusinessService";
}

// Rebuilds the poll set on every pass: the listener at index 0, then one entry per held
// connection, so entry i (i from 1) is the held descriptor as of that pass.
void SilentGateway::serve()
{
    std::vector<int> held;
    std::vector<pollfd> watched;
    while (!stopping_) {
        watched.assign(1, pollfd{listener_, POLLIN, 0});
        for (int fd : held)
            watched.push_back(pollfd{fd, POLLIN, 0});
        // A timeout or an error such as an interrupted poll just loops back to check stopping_
        // again.
        if (poll(watched.data(), watched.size(), pollStepMs) <= 0)
            continue;
        if (watched[0].revents & POLLIN) {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd >= 0) {
                held.push_back(fd);
                // Counts every accepted connection, including ones later closed by the peer.
                ++accepted_;
            }
        }
        // Reads the request, and answers nothing; a connection the caller
        // closed is let go.
        char sink[4096];
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // MSG_DONTWAIT keeps a spurious wake-up from blocking the loop and delaying stop;
            // whatever is read is discarded.
            const ssize_t n = recv(watched[i].fd, sink, sizeof sink, MSG_DONTWAIT);
            // Zero means the peer closed; any error other than would-block also drops the
            // connection. Erasing from held leaves watched unchanged for the rest of this pass.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                close(watched[i].fd);
                std::erase(held, watched[i].fd);
            }
        }
    }
    // Connections still held at stop are closed here, before the destructor closes the listener.
    for (int fd : held)
        close(fd);
}
