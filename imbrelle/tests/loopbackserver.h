// A small HTTP server on 127.0.0.1 for the URL-loading tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace imbrelle::test {

// How a body is sent: in pieces with a pause before each, or cut off after some bytes.
struct Pacing {
    size_t pieceSize = 0; // 0: the whole body at once
    std::chrono::milliseconds pause{0};
    size_t stallAfter = std::numeric_limits<size_t>::max(); // then nothing until the server stops
};

class LoopbackServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string location; // sent as a Location header when not empty
        bool hang = false;    // answer nothing until the server stops
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void route(const std::string& path, Response response, Pacing pacing = {});
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;
    // The User-Agent of every request so far, in order.
    std::vector<std::string> agents() const;

private:
    void serve();
    void answer(int connection);
    void sendBody(int connection, const std::string& body, const Pacing& pacing);
    // Waits until the server stops or `time` has passed; false once it stops.
    bool waitUnlessStopping(std::chrono::milliseconds time);

    int listener_ = -1;
    int port_ = 0;
    bool stopping_ = false;
    std::map<std::string, std::pair<Response, Pacing>> routes_;
    std::vector<std::string> agents_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace imbrelle::test
