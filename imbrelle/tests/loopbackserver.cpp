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

std::string readRequestHead(int connection)
{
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

std::string headerValue(const std::string& head, std::string_view name)
{
    const size_t at = head.find(std::string(name) + ": ");
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size() + 2;
    return head.substr(start, head.find("\r\n", start) - start);
}

void sendAll(int connection, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t done = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (done <= 0)
            return;
        sent += static_cast<size_t>(done);
    }
}

}  // namespace

LoopbackServer::LoopbackServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    for (std::thread& worker : m_workers)
        worker.join();
    ::close(m_listener);
}

void LoopbackServer::route(const std::string& path, Response response, Pacing pacing) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = {std::move(response), pacing};
}

std::string LoopbackServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> LoopbackServer::agents() const
{
    std::lock_guard lock(m_mutex);
    return m_agents;
}

void LoopbackServer::serve()
{
    for (;;) {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        m_workers.emplace_back([this, connection] {
            answer(connection);
            ::close(connection);
        });
    }
}

void LoopbackServer::answer(int connection)
{
    const std::string head = readRequestHead(connection);
    const size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    Response response{404, "not here", {}, false};
    Pacing pacing;
    {
        std::unique_lock lock(m_mutex);
        m_agents.push_back(headerValue(head, "User-Agent"));
        if (const auto found = m_routes.find(path); found != m_routes.end())
            std::tie(response, pacing) = found->second;
        if (response.hang) {
            m_stopped.wait(lock, [this] { return m_stopping; });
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
    std::unique_lock lock(m_mutex);
    return !m_stopped.wait_for(lock, time, [this] { return m_stopping; });
}

}  // namespace imbrelle::test
