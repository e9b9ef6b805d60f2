// The portable half of the machine identifier: the buffer of concatenated property
// texts, the adapter list, and the two forms the identifier is written in. The
// Windows side walks WMI and feeds values in; the MD5 digest comes from the platform
// (CryptoAPI on Windows) through a function the caller passes.
//
// Contract:
// - DopiszWartosc appends a value's text with no separator.
// - DopiszAdapter appends a non-empty MAC text and "|" for an adapter with IP enabled;
//   ListaAdresow has no "|" at the end.
// - PostacSzesnastkowa: two upper-case hex digits per byte, high nibble first.
// - PostacSkrotu: the 16 digest bytes of the hex form's ASCII bytes, upper-case hex.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "WartoscWmi.h"

namespace vantora::link {

using SkrotMd5 = std::function<std::array<std::uint8_t, 16>(std::span<const std::uint8_t>)>;

class TBuforIdentyfikatora {
public:
    void DopiszWartosc(const WartoscWmi& value) { bufor_ += TekstWartosci(value); }
    void DopiszAdapter(bool ipEnabled, const WartoscWmi& macAddress);

    const std::string& Bufor() const { return bufor_; }
    std::string ListaAdresow() const;
    std::string PostacSkrotu(const SkrotMd5& md5) const;

private:
    std::string bufor_;
    std::string adaptery_;
};

std::string PostacSzesnastkowa(std::span<const std::uint8_t> bytes);
std::string PostacSzesnastkowa(std::string_view bytes);

}  // namespace vantora::link
