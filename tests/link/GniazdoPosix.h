// A blocking POSIX TCP socket behind the link's socket interface, so tests drive the
// launcher's own link code against a real peer on loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "Gniazdo.h"

namespace vantora::link::test {

class GniazdoPosix : public Gniazdo {
public:
    GniazdoPosix(const std::string& address, std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
            throw std::runtime_error("cannot connect to " + address + ":" + std::to_string(port));
    }
    ~GniazdoPosix() override { Zamknij(); }

    bool WyslijBajty(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            done += static_cast<std::size_t>(sent);
        }
        return true;
    }
    long CzytajBajty(std::span<std::uint8_t> into) override {
        return static_cast<long>(::recv(fd_, into.data(), into.size(), MSG_DONTWAIT));
    }
    void RozpocznijPolaczenie() override {}
    bool Zamkniete() const override { return fd_ < 0; }
    bool Polaczone() const override { return fd_ >= 0; }

    // Waits until the peer has sent something (a bound, not a speed check).
    bool CzekajNaDane(int milliseconds = 30000) {
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, milliseconds) == 1;
    }
    void Zamknij() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

}  // namespace vantora::link::test
