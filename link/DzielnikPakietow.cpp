/*
 * Buffers the stream's bytes in pending_, with start_ marking the first byte not yet handed out.
 * Dopisz drops the handed-out front and appends. NastepnyPakiet reads the length field at start_
 * and hands out a packet only once that many bytes are buffered.
 */
#include "DzielnikPakietow.h"

#include "ByteReader.h"

namespace vantora::link {

void DzielnikPakietow::Dopisz(std::span<const std::uint8_t> bytes) {
    if (start_ > 0) {
        // Keep only the unread tail so the buffer never grows past one packet and a read.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

bool DzielnikPakietow::NastepnyPakiet(std::vector<std::uint8_t>& packet) {
    ByteReader reader(std::span<const std::uint8_t>(pending_).subspan(start_));
    if (reader.remaining() < 2) return false;
    const std::size_t length = reader.u16();
    // A length of 0 to 2 cannot cover its own field plus one body byte, so the whole buffer is
    // discarded and the drop counted.
    if (length < kNajmniejszyPakiet) {
        ++dropped_;
        Wyczysc();
        return false;
    }
    // The length counts itself: a field of 5 needs five buffered bytes, two of length and three of
    // body.
    if (Oczekujace() < length) return false;
    // Rewinds so the copied packet keeps its length field.
    reader.seek(0);
    const auto whole = reader.bytes(length);
    packet.assign(whole.begin(), whole.end());
    start_ += length;
    if (start_ == pending_.size()) {
        pending_.clear();
        start_ = 0;
    }
    return true;
}

void DzielnikPakietow::Wyczysc() {
    pending_.clear();
    start_ = 0;
}

}  // namespace vantora::link
