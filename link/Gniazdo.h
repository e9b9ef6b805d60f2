// The narrow view a link object has of its TCP socket, so that the packet logic
// runs the same over the window's asynchronous socket, a test's fake and the
// reference peer.
//
// Contract:
// - WyslijBajty sends all of `bytes` or reports false; it is called with the link's
//   lock held, so a packet leaves whole and in key order.
// - CzytajBajty reads once, at most `into.size()` bytes, and returns the count read,
//   0 when nothing is waiting, or a negative value on a socket error; it never blocks
//   on the window's socket (it is called on its data-available event).
// - RozpocznijPolaczenie starts a connection attempt; its outcome arrives later as a
//   connect event (TObslugaLacza::PoPolaczeniu).
// - Zamkniete and Polaczone report the socket's state as the timer handlers see it.
#pragma once

#include <cstdint>
#include <span>

namespace vantora::link {

class Gniazdo {
public:
    virtual ~Gniazdo() = default;
    virtual bool WyslijBajty(std::span<const std::uint8_t> bytes) = 0;
    virtual long CzytajBajty(std::span<std::uint8_t> into) = 0;
    virtual void RozpocznijPolaczenie() = 0;
    virtual bool Zamkniete() const = 0;
    virtual bool Polaczone() const = 0;
};

}  // namespace vantora::link
