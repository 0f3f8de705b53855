// A gateway that takes connections and never answers: a busy or half-dead
// server.  It listens on 127.0.0.1 (ephemeral port), accepts every
// connection, reads what comes and holds the connection open until it goes.
// With `acceptNothing` it never accepts either, and once its queue is full a
// new connection waits unanswered in its first step.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class SilentGateway
{
public:
    enum class Mode { AcceptAndHold, FullQueue };

    explicit SilentGateway(Mode mode = Mode::AcceptAndHold);
    ~SilentGateway();
    SilentGateway(const SilentGateway &) = delete;
    SilentGateway &operator=(const SilentGateway &) = delete;

    std::string url() const;
    // Connections accepted so far (AcceptAndHold).
    int acceptedCount() const { return accepted_.load(); }

private:
    void serve();

    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> queueFillers_;  // FullQueue: the connections that fill the queue
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
};
