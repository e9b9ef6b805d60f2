// TKomunikacja: one link to a game server: the packet being built or just received,
// the scrambling keys of both directions, and the socket it talks through.
//
// Wire format: a 16-bit little-endian total length (itself included), then the body.
// Bodies are scrambled in both directions once the server's first packet (which is
// plain) has arrived; until then the link is inactive and nothing is scrambled.
//
// Contract:
// - Every operation below except Zablokuj expects the caller to hold the link's lock
//   (Zablokuj): a report worker holds it from NowyPakiet to the end of Wyslij, the
//   data handler while it receives and reads, so packets leave whole and the keys
//   advance in the order packets leave or arrive.
// - A packet never passes 65,535 bytes: a reservation that would pass it is refused,
//   marks the packet as too long, and Wyslij then sends nothing. Callers that must
//   always fit (the status report) size their texts first.
// - Received bytes are buffered and split by the length field (DzielnikPakietow):
//   Odbierz reads once and takes the first whole packet; NastepnyPakiet takes any
//   further packet of the same read without reading again.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "DzielnikPakietow.h"
#include "Gniazdo.h"
#include "Szyfrowanie.h"
#include "TekstUtf16.h"

namespace vantora::link {

class TKomunikacja {
public:
    explicit TKomunikacja(Gniazdo& socket) : gniazdo_(socket) {}
    TKomunikacja(const TKomunikacja&) = delete;
    TKomunikacja& operator=(const TKomunikacja&) = delete;

    [[nodiscard]] std::unique_lock<std::mutex> Zablokuj() { return std::unique_lock<std::mutex>(lock_); }

    // Before each connection attempt: inactive, both keys zero, nothing buffered.
    void Resetuj();

    void NowyPakiet();
    // Grows the packet by `count` bytes and returns the offset of the first new byte;
    // -1 (and nothing changes) without a packet or when the packet would pass 65,535 bytes.
    std::int32_t Rezerwuj(std::size_t count);
    void DopiszBajt(std::uint8_t value);
    void DopiszLiczbe(std::int32_t value);
    // The text as UTF-16 little-endian code units and one zero unit.
    void DopiszTekst(std::string_view narrow);
    void DopiszTekst(std::u16string_view wide);
    // Scrambles the body when active and sends the whole packet; false when the packet
    // is too long or the socket refused it.
    bool Wyslij();

    bool Odbierz();
    bool NastepnyPakiet();
    // The byte at Pozycja; throws ByteReader::OutOfData past the end of the packet.
    std::uint8_t CzytajBajt();

    bool Aktywne() const { return aktywne_; }
    const std::vector<std::uint8_t>& Bufor() const { return bufor_; }
    std::int32_t Pozycja() const { return pozycja_; }
    bool ZaDlugi() const { return zaDlugi_; }
    const Klucz& KluczWysylki() const { return kluczWysylki_; }
    const Klucz& KluczOdbioru() const { return kluczOdbioru_; }

private:
    void PrzyjmijPakiet();

    Gniazdo& gniazdo_;
    std::mutex lock_;
    std::vector<std::uint8_t> bufor_;
    std::int32_t pozycja_ = 0;
    bool aktywne_ = false;
    bool zaDlugi_ = false;
    Klucz kluczWysylki_{};
    Klucz kluczOdbioru_{};
    DzielnikPakietow odebrane_;
};

}  // namespace vantora::link
