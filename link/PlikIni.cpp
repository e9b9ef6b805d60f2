/*
 * Parses the whole INI text once into a flat list of folded section, folded key and value entries
 * in file order, and answers every lookup by scanning that list. The constructor does all the
 * trimming, quote stripping and case folding, so Wartosc only folds the names it is asked for and
 * compares them; the text and number readers both sit on Wartosc.
 */
#include "PlikIni.h"

#include <charconv>

namespace vantora::link {

namespace {

// Besides spaces and tabs it drops CR and LF, because lines are split on LF alone and CRLF text
// would otherwise leave a CR at the end of each line.
std::string_view Przytnij(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Folds only ASCII A to Z; code-page letters and other bytes stay unchanged.
std::string Zloz(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

}  // namespace

PlikIni::PlikIni(std::string_view text) {
    std::string section;
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Przytnij(text.substr(0, end));
        // On the last line find gives npos, so the whole rest is consumed and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Text after ']' is ignored, and a missing ']' takes the rest of the line: "[ Main ]"
            // gives section "main".
            section = Zloz(Przytnij(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Key lines before the first section header are dropped.
        if (!inSection || equals == std::string_view::npos) continue;
        std::string_view value = Przytnij(line.substr(equals + 1));
        // A value of one lone quote character, or quotes that differ at the two ends, stays
        // exactly as written.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        lines_.push_back({section, Zloz(Przytnij(line.substr(0, equals))), std::string(value)});
    }
}

std::optional<std::string> PlikIni::Wartosc(std::string_view section, std::string_view key) const {
    const std::string wantedSection = Zloz(section);
    const std::string wantedKey = Zloz(key);
    for (const Linia& line : lines_)
        if (line.section == wantedSection && line.key == wantedKey) return line.value;
    return std::nullopt;
}

std::string PlikIni::CzytajTekst(std::string_view section, std::string_view key, const std::string& fallback) const {
    return Wartosc(section, key).value_or(fallback);
}

std::int32_t PlikIni::CzytajLiczbe(std::string_view section, std::string_view key, std::int32_t fallback) const {
    const auto text = Wartosc(section, key);
    if (!text || text->empty()) return fallback;
    std::string_view digits = *text;
    bool negative = false;
    if (digits.front() == '-' || digits.front() == '+') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (!digits.empty() && digits.front() == '$') {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return fallback;
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // from_chars accepts a minus sign for signed types, so "--5" would parse as -5 here; the
    // magnitude check rejects that. The end check rejects trailing text, and the error check
    // rejects values beyond 64 bits.
    if (error != std::errc() || end != digits.data() + digits.size() || magnitude < 0) return fallback;
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Hex up to eight digits keeps its bit pattern, so "$FFFFFFFF" reads as -1. A negative hex
    // value such as "-$10" goes through the range check instead and gives -16.
    if (base == 16 && !negative && value <= 0xFFFFFFFFll)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<std::int32_t>(value);
}

}  // namespace vantora::link
