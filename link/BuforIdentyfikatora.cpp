/*
 * Collects the identifier's property texts and the MAC list of IP-enabled adapters, and writes
 * bytes as upper-case hex. PostacSkrotu hashes the ASCII hex form of the buffer, not its raw
 * bytes, then writes the 16-byte digest in hex too.
 */
#include "BuforIdentyfikatora.h"

namespace vantora::link {

void TBuforIdentyfikatora::DopiszAdapter(bool ipEnabled, const WartoscWmi& macAddress) {
    if (!ipEnabled) return;
    const std::string text = TekstWartosci(macAddress);
    // Each kept MAC is followed by '|', so two adapters give "A|B|"; ListaAdresow drops the last
    // '|'.
    if (!text.empty()) adaptery_ += text + "|";
}

std::string TBuforIdentyfikatora::ListaAdresow() const {
    std::string list = adaptery_;
    if (!list.empty()) list.pop_back();
    return list;
}

std::string TBuforIdentyfikatora::PostacSkrotu(const SkrotMd5& md5) const {
    const std::string hex = PostacSzesnastkowa(bufor_);
    const auto digest =
        md5(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(hex.data()), hex.size()));
    return PostacSzesnastkowa(std::span<const std::uint8_t>(digest));
}

std::string PostacSzesnastkowa(std::span<const std::uint8_t> bytes) {
    static constexpr char kCyfry[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // High nibble first, so byte 0x3C gives "3C".
        text += kCyfry[byte >> 4];
        text += kCyfry[byte & 0x0F];
    }
    return text;
}

std::string PostacSzesnastkowa(std::string_view bytes) {
    return PostacSzesnastkowa(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace vantora::link
