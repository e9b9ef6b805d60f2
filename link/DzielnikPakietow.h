// Splits a received TCP byte stream into packets by their 16-bit length field.
//
// Contract:
// - Dopisz appends what one read brought; NastepnyPakiet takes the oldest whole
//   packet (length field included) or reports that none is complete yet.
// - Several packets in one read come out one by one; a packet split across reads
//   comes out once its last byte has arrived.
// - A length field below 3 cannot frame anything (the smallest packet holds one body
//   byte): the stream has lost its step, so every byte buffered so far is dropped
//   and splitting starts again with the next read. Zgubione counts those drops.
// - At most one incomplete packet (under 65,535 bytes) stays buffered between reads
//   beyond the bytes of the last read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantora::link {

inline constexpr std::size_t kNajwiekszyPakiet = 65535;
inline constexpr std::size_t kNajmniejszyPakiet = 3;

class DzielnikPakietow {
public:
    void Dopisz(std::span<const std::uint8_t> bytes);
    bool NastepnyPakiet(std::vector<std::uint8_t>& packet);
    void Wyczysc();

    std::size_t Oczekujace() const { return pending_.size() - start_; }
    std::size_t Zgubione() const { return dropped_; }

private:
    std::vector<std::uint8_t> pending_;
    std::size_t start_ = 0;  // first byte not yet handed out
    std::size_t dropped_ = 0;
};

}  // namespace vantora::link
