// A stand-in for the SMS gateway: an HTTP server on 127.0.0.1 (ephemeral
// port) that records each request and answers with scripted bytes.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ReceivedRequest
{
    std::string requestLine;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;

    std::string header(const std::string &name) const;  // empty when absent
};

class MockGateway
{
public:
    MockGateway();
    ~MockGateway();
    MockGateway(const MockGateway &) = delete;
    MockGateway &operator=(const MockGateway &) = delete;

    int port() const { return port_; }
    std::string url(const std::string &path = "/VelsmsPlatform/services/BusinessService") const;

    // The answer to the next connection, sent as is; the connection is then
    // closed.  Without a scripted answer the connection is closed unanswered.
    void answer(std::string bytes);
    // Closes the next connection at once, before reading the request.
    void refuseNextRequest();
    // From now on each answer waits, once its request has arrived, until
    // letGo(): a gateway still working on the request.
    void holdAnswers();
    void letGo();

    // Waits (bounded) for the next request that arrived since the last take.
    bool takeRequest(ReceivedRequest &request);
    int connectionCount() const;

private:
    struct Script
    {
        bool readRequest = true;
        std::string bytes;
    };

    void serve();
    void handle(int connection);
    bool readRequest(int connection, ReceivedRequest &request);

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable letGo_;
    bool holding_ = false;
    std::deque<Script> scripts_;
    std::deque<ReceivedRequest> requests_;
    int connections_ = 0;
    bool stopping_ = false;
};
