/*
 * Builds outgoing packets in bufor_ by reserving space and raising the length field, then
 * scrambles the body and sends. Received packets reuse the same bufor_, with pozycja_ as the read
 * cursor. Resetuj clears activity and both keys together. The first packet received makes the link
 * active without being unscrambled.
 */
#include "KomunikacjaUnit.h"

#include <array>

#include "ByteReader.h"

namespace vantora::link {

void TKomunikacja::Resetuj() {
    aktywne_ = false;
    kluczWysylki_.fill(0);
    kluczOdbioru_.fill(0);
    odebrane_.Wyczysc();
}

void TKomunikacja::NowyPakiet() {
    // A fresh packet holds only its own length field, whose value is 2.
    bufor_.assign({0x02, 0x00});
    zaDlugi_ = false;
}

std::int32_t TKomunikacja::Rezerwuj(std::size_t count) {
    if (bufor_.size() < 2) return -1;
    // Written as a subtraction, so a huge count cannot overflow. With 65,530 bytes built,
    // reserving 6 is refused and marks the packet too long.
    if (count > kNajwiekszyPakiet - bufor_.size()) {
        zaDlugi_ = true;
        return -1;
    }
    const std::size_t offset = bufor_.size();
    // The length field is read back and raised by count, low byte first: 2 plus a 1-byte
    // reservation stores 03 00.
    const std::size_t length = ByteReader(bufor_.data(), 2).u16() + count;
    bufor_[0] = static_cast<std::uint8_t>(length);
    bufor_[1] = static_cast<std::uint8_t>(length >> 8);
    bufor_.resize(offset + count, 0);
    return static_cast<std::int32_t>(offset);
}

void TKomunikacja::DopiszBajt(std::uint8_t value) {
    const std::int32_t at = Rezerwuj(1);
    if (at >= 0) bufor_[static_cast<std::size_t>(at)] = value;
}

void TKomunikacja::DopiszLiczbe(std::int32_t value) {
    const std::int32_t at = Rezerwuj(4);
    if (at < 0) return;
    const auto bits = static_cast<std::uint32_t>(value);
    // Low byte first, so 0x01020304 goes out as 04 03 02 01.
    for (std::size_t i = 0; i < 4; ++i)
        bufor_[static_cast<std::size_t>(at) + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void TKomunikacja::DopiszTekst(std::string_view narrow) { DopiszTekst(std::u16string_view(KonwersjaTekstu()(narrow))); }

void TKomunikacja::DopiszTekst(std::u16string_view wide) {
    const std::int32_t at = Rezerwuj(2 * (wide.size() + 1));
    if (at < 0) return;
    auto out = bufor_.begin() + at;
    for (char16_t unit : wide) {
        *out++ = static_cast<std::uint8_t>(unit);
        *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
    *out++ = 0;
    *out = 0;
}

bool TKomunikacja::Wyslij() {
    if (zaDlugi_ || bufor_.size() < 2) return false;
    // Only the body is scrambled; the length field stays plain because the receiving splitter
    // frames by it before unscrambling.
    if (aktywne_) Zaszyfruj(std::span<std::uint8_t>(bufor_).subspan(2), kluczWysylki_);
    return gniazdo_.WyslijBajty(bufor_);
}

bool TKomunikacja::Odbierz() {
    // One read takes up to a full packet's worth of bytes.
    std::vector<std::uint8_t> chunk(kNajwiekszyPakiet);
    const long got = gniazdo_.CzytajBajty(chunk);
    if (got > 0) odebrane_.Dopisz(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(got)));
    // Even after a read of nothing or an error the splitter is still asked, so a whole packet
    // already buffered is delivered.
    return NastepnyPakiet();
}

bool TKomunikacja::NastepnyPakiet() {
    if (!odebrane_.NastepnyPakiet(bufor_)) return false;
    PrzyjmijPakiet();
    return true;
}

void TKomunikacja::PrzyjmijPakiet() {
    // Reading starts after the length field, so the first CzytajBajt returns the body's first
    // byte, its code.
    pozycja_ = 2;
    if (!aktywne_) {
        // The server's first packet is plain; from now on both directions are scrambled.
        aktywne_ = true;
        return;
    }
    Odszyfruj(std::span<std::uint8_t>(bufor_).subspan(2), kluczOdbioru_);
}

std::uint8_t TKomunikacja::CzytajBajt() {
    ByteReader reader(bufor_.data(), bufor_.size());
    // A negative position becomes a seek past the end, so it counts as reading past the packet.
    reader.seek(static_cast<std::size_t>(pozycja_ < 0 ? bufor_.size() + 1 : pozycja_));
    const std::uint8_t value = reader.u8();
    ++pozycja_;
    return value;
}

}  // namespace vantora::link
