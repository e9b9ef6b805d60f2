// Decodes the body of one launcher packet (after unscrambling): the marker 0xAA, the
// message code and the message's fields, texts as zero-ended UTF-16LE.
//
// Contract: any body that is not exactly one well-formed message (wrong marker,
// unknown code, a field cut short, bytes left over) raises BladDekodowania with a
// short reason; nothing is read outside the body.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "JsonLinia.h"

namespace vantora::gameserver {

struct BladDekodowania : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PakietStartera {
    enum class Rodzaj { PowitanieDanych, PowitanieHistorii, Status, Historia };
    Rodzaj rodzaj = Rodzaj::PowitanieDanych;
    // Status report
    std::string wersja;
    std::int32_t numerKlienta = 0;
    std::string identyfikator;
    std::string adresyMac;
    std::int32_t liczbaProblemow = 0;
    std::string problemy;
    std::int32_t nasze = 0;
    std::int32_t obce = 0;
    std::string procesy;
    // History report (and identifier above)
    std::string postacie;
};

PakietStartera DekodujCialo(std::span<const std::uint8_t> body);

// The packet's fields as JSON, after the fields the caller already wrote.
void OpiszPakiet(const PakietStartera& packet, JsonLinia& line);

// Splits "a;b;" into {"a","b"} and "a|b" into {"a","b"}; an empty text gives none.
std::vector<std::string> Podziel(const std::string& text, char separator);

}  // namespace vantora::gameserver
