// A read-only INI text as the system's profile functions read it: "[name]" opens a
// section, "key=value" lines follow; section and key names match without regard to
// ASCII letter case; names and values are trimmed of blanks, and a value wrapped in
// one pair of matching quotes loses them; for a repeated key the first line wins;
// lines starting with ';' and lines without '=' are skipped.
//
// Contract: never fails on any input; a missing section or key gives the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantora::link {

class PlikIni {
public:
    explicit PlikIni(std::string_view text);

    std::optional<std::string> Wartosc(std::string_view section, std::string_view key) const;
    std::string CzytajTekst(std::string_view section, std::string_view key, const std::string& fallback) const;
    // Decimal with an optional sign, or hexadecimal after "$" or "0x"; anything else,
    // or a value outside 32 bits, gives the default.
    std::int32_t CzytajLiczbe(std::string_view section, std::string_view key, std::int32_t fallback) const;

private:
    struct Linia {
        std::string section;  // folded
        std::string key;  // folded
        std::string value;
    };
    std::vector<Linia> lines_;
};

}  // namespace vantora::link
