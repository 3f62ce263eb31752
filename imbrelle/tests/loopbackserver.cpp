#include "loopbackserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <tuple>

namespace imbrelle::test {
namespace {

// Reads until the blank line that ends the head, or until the peer closes or errors; any body
// bytes read along the way stay in the result.
std::string readRequestHead(int connection) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        head.append(buffer, static_cast<size_t>(got));
    }
    return head;
}

// Matches "Name: " anywhere in the head, case-sensitively, and returns the text up to the
// following CRLF, or empty when the header is absent.
std::string headerValue(const std::string& head, std::string_view name) {
    const size_t at = head.find(std::string(name) + ": ");
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size() + 2;
    return head.substr(start, head.find("\r\n", start) - start);
}

void sendAll(int connection, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a closed peer produce an error here instead of SIGPIPE; sending stops
        // at the first error.
        const ssize_t done = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (done <= 0)
            return;
        sent += static_cast<size_t>(done);
    }
}

} // namespace

LoopbackServer::LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so bind takes any free one, and getsockname then reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& worker : workers_)
        worker.join();
    ::close(listener_);
}

void LoopbackServer::route(const std::string& path, Response response, Pacing pacing) {
    std::lock_guard lock(mutex_);
    routes_[path] = {std::move(response), pacing};
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::agents() const {
    std::lock_guard lock(mutex_);
    return agents_;
}

void LoopbackServer::serve() {
    for (;;) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        // Only the acceptor thread appends to workers_, and the destructor joins the workers only
        // after joining the acceptor.
        workers_.emplace_back([this, connection] {
            answer(connection);
            ::close(connection);
        });
    }
}

void LoopbackServer::answer(int connection) {
    const std::string head = readRequestHead(connection);
    // In a request line such as "GET /photo.jpg HTTP/1.1", the path lies between the first and
    // second spaces.
    const size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    Response response{404, "not here", {}, false};
    Pacing pacing;
    {
        std::unique_lock lock(mutex_);
        agents_.push_back(headerValue(head, "User-Agent"));
        if (const auto found = routes_.find(path); found != routes_.end())
            std::tie(response, pacing) = found->second;
        if (response.hang) {
            // The wait releases the mutex while hanging, and the connection closes without a reply
            // once stopping_ is set.
            stopped_.wait(lock, [this] { return stopping_; });
            return;
        }
    }
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Status\r\n";
    if (!response.location.empty())
        reply += "Location: " + response.location + "\r\n";
    reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    sendAll(connection, reply);
    sendBody(connection, response.body, pacing);
}

void LoopbackServer::sendBody(int connection, const std::string& body, const Pacing& pacing) {
    const std::string sent = body.substr(0, pacing.stallAfter);
    // A pieceSize of 0 sends everything in one piece, with a minimum of 1 so the loop always
    // advances. For example, a 10-byte body with stallAfter 4 sends 4 bytes, then holds the
    // connection open until stop or one hour.
    const size_t pieceSize = pacing.pieceSize == 0 ? std::max<size_t>(sent.size(), 1) : pacing.pieceSize;
    for (size_t at = 0; at < sent.size(); at += pieceSize) {
        if (pacing.pause.count() > 0 && !waitUnlessStopping(pacing.pause))
            return;
        sendAll(connection, sent.substr(at, pieceSize));
    }
    if (sent.size() < body.size())
        waitUnlessStopping(std::chrono::hours(1));
}

bool LoopbackServer::waitUnlessStopping(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // Returns true when the full time passed, false as soon as stopping_ is set.
    return !stopped_.wait_for(lock, time, [this] { return stopping_; });
}

} // namespace imbrelle::test
