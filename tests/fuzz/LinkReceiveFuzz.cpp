// The launcher's receive path: any byte stream, cut into reads of any size, split into
// packets by the link. Input layout: repeated [read size][that many bytes].
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "KomunikacjaUnit.h"

namespace {

class Odczyty : public vantora::link::Gniazdo {
public:
    std::deque<std::vector<std::uint8_t>> reads;
    bool WyslijBajty(std::span<const std::uint8_t>) override { return true; }
    long CzytajBajty(std::span<std::uint8_t> into) override {
        if (reads.empty()) return -1;
        std::vector<std::uint8_t> chunk = std::move(reads.front());
        reads.pop_front();
        if (chunk.size() > into.size()) chunk.resize(into.size());
        if (!chunk.empty()) std::memcpy(into.data(), chunk.data(), chunk.size());
        return static_cast<long>(chunk.size());
    }
    void RozpocznijPolaczenie() override {}
    bool Zamkniete() const override { return false; }
    bool Polaczone() const override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Odczyty socket;
    std::size_t at = 0;
    while (at < size) {
        // Sizes up to 255, scaled up now and then so a read can carry several packets.
        std::size_t length = data[at++];
        if (length >= 250) length = (length - 249) * 4096;
        length = std::min(length, size - at);
        socket.reads.emplace_back(data + at, data + at + length);
        at += length;
    }
    vantora::link::TKomunikacja link(socket);
    auto hold = link.Zablokuj();
    std::size_t total = 0;
    while (!socket.reads.empty()) {
        for (bool whole = link.Odbierz(); whole; whole = link.NastepnyPakiet()) {
            const auto& packet = link.Bufor();
            const std::size_t length = packet[0] | (packet[1] << 8);
            if (packet.size() != length || length < 3 || link.Pozycja() != 2) __builtin_trap();
            link.CzytajBajt();
            total += length;
        }
    }
    if (total > size) __builtin_trap();
    return 0;
}
