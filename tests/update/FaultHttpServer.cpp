#include "FaultHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace vantora::update::test {

FaultHttpServer::FaultHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into port_.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, so the thread sees listener_ and port_ already set.
    thread_ = std::thread([this] { Serve(); });
}

// Serve checks stopping_ every 50 ms or so, but a connection being answered finishes first, and
// its waits can last several seconds.
FaultHttpServer::~FaultHttpServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

void FaultHttpServer::Route(const std::string& path, FaultReply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::string FaultHttpServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<std::string> FaultHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FaultHttpServer::Serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The timeout only makes the loop recheck stopping_; a timeout or an error just goes round
        // again.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        Answer(client);
    }
}

namespace {

bool SendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

void FaultHttpServer::Answer(int client) {
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the head, 64 KiB, a closed peer, or 5 seconds of
    // silence; a request body is never read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0) break;
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // The path lies between the first and second spaces, so "GET /file HTTP/1.1" gives "/file". A
    // head without two spaces gives an empty path, which gets the 404 unless a test routed it.
    const std::size_t pathStart = request.find(' ');
    const std::size_t pathEnd = pathStart == std::string::npos ? std::string::npos : request.find(' ', pathStart + 1);
    const std::string path =
        pathEnd == std::string::npos ? std::string() : request.substr(pathStart + 1, pathEnd - pathStart - 1);

    FaultReply reply;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        const auto found = routes_.find(path);
        if (found != routes_.end()) {
            reply = found->second;
        } else {
            reply.status = 404;
            reply.body = "not found";
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
    // An explicit contentLength wins even when it disagrees with the body.
    const std::string length = reply.contentLength.value_or(std::to_string(reply.body.size()));
    if (!length.empty()) head += "Content-Length: " + length + "\r\n";
    if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    bool ok = SendAll(client, head.data(), head.size());
    // sendBytes defaults to npos, so min sends the whole body unless a cut is scripted.
    const std::size_t toSend = std::min(reply.sendBytes, reply.body.size());
    // Without dripping, the whole body goes out in one piece.
    const std::size_t piece = reply.dripBytes == 0 ? std::max<std::size_t>(toSend, 1) : reply.dripBytes;
    for (std::size_t sent = 0; ok && sent < toSend; sent += piece) {
        ok = SendAll(client, reply.body.data() + sent, std::min(piece, toSend - sent));
        // The pause also follows the last piece.
        if (reply.dripPause.count() > 0) std::this_thread::sleep_for(reply.dripPause);
    }
    if (reply.reset) {
        // A zero linger time makes close reset the connection instead of ending it normally.
        linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        ::shutdown(client, SHUT_WR);
        // Let the client read everything before the socket goes away.
        pollfd closing{client, POLLIN, 0};
        // After the write side is shut, waits until the client closes or stays silent for 2
        // seconds, discarding anything it sends.
        while (::poll(&closing, 1, 2000) > 0 && ::recv(client, buffer, sizeof buffer, 0) > 0) {}
    }
    ::close(client);
}

}  // namespace vantora::update::test
