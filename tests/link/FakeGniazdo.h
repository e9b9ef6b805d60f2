// A socket for link tests: records every packet sent and hands out prepared reads,
// one per CzytajBajty call. Safe to use from report workers and the test thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "ByteReader.h"
#include "Gniazdo.h"

namespace vantora::link::test {

using Bytes = std::vector<std::uint8_t>;

class FakeGniazdo : public Gniazdo {
public:
    bool WyslijBajty(std::span<const std::uint8_t> bytes) override {
        std::lock_guard<std::mutex> hold(lock_);
        sent_.emplace_back(bytes.begin(), bytes.end());
        return !refuseSends_;
    }
    long CzytajBajty(std::span<std::uint8_t> into) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (reads_.empty()) return 0;
        Bytes chunk = std::move(reads_.front());
        reads_.pop_front();
        if (chunk.size() > into.size()) chunk.resize(into.size());
        std::memcpy(into.data(), chunk.data(), chunk.size());
        return static_cast<long>(chunk.size());
    }
    void RozpocznijPolaczenie() override {
        std::lock_guard<std::mutex> hold(lock_);
        ++connects_;
    }
    bool Zamkniete() const override { return closed_; }
    bool Polaczone() const override { return !closed_; }

    void Przygotuj(Bytes chunk) {
        std::lock_guard<std::mutex> hold(lock_);
        reads_.push_back(std::move(chunk));
    }
    std::vector<Bytes> Wyslane() {
        std::lock_guard<std::mutex> hold(lock_);
        return sent_;
    }
    int Polaczenia() {
        std::lock_guard<std::mutex> hold(lock_);
        return connects_;
    }
    void UstawZamkniete(bool closed) { closed_ = closed; }
    void OdrzucajWysylanie(bool refuse) { refuseSends_ = refuse; }

private:
    std::mutex lock_;
    std::vector<Bytes> sent_;
    std::deque<Bytes> reads_;
    int connects_ = 0;
    bool closed_ = false;
    bool refuseSends_ = false;
};

// Reads one wire text (UTF-16LE up to a zero unit) back as narrow Latin-1.
inline std::string CzytajTekst(ByteReader& reader) {
    std::string text;
    for (std::uint16_t unit = reader.u16(); unit != 0; unit = reader.u16()) text += static_cast<char>(unit);
    return text;
}

}  // namespace vantora::link::test
