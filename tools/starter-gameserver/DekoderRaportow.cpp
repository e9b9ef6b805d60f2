/*
 * Turns one launcher message body into a PakietStartera and then into JSON fields. DekodujCialo
 * reads the marker, the code and that code's fields in a fixed order through ByteReader. Tekst
 * turns zero-ended UTF-16LE into UTF-8 through DopiszUtf8, and Liczba reads 32-bit integers.
 * OpiszPakiet then writes the fields to a JsonLinia, splitting the list-like texts with Podziel.
 */
#include "DekoderRaportow.h"

#include "ByteReader.h"

namespace vantora::gameserver {

namespace {

// Encodes one code point as UTF-8 in 1 to 4 bytes; for example, 0x20AC becomes E2 82 AC. Tekst
// passes nothing above 0x10FFFF and no surrogates.
void DopiszUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A zero-ended UTF-16LE text as UTF-8; unpaired surrogates become U+FFFD.
std::string Tekst(ByteReader& reader, const char* field) {
    std::string text;
    try {
        // Reading stops at a zero unit. Running out of data throws OutOfData, which is rethrown
        // with the field name.
        for (std::uint32_t unit = reader.u16(); unit != 0; unit = reader.u16()) {
            if (unit >= 0xD800 && unit <= 0xDBFF && reader.remaining() >= 2) {
                const std::size_t at = reader.position();
                const std::uint32_t low = reader.u16();
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    DopiszUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
                // The unit after an unpaired high surrogate is read again on its own, so a
                // terminator right after it still ends the text.
                reader.seek(at);
            }
            DopiszUtf8(text, (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit);
        }
    } catch (const ByteReader::OutOfData&) {
        throw BladDekodowania(std::string("text without its end: ") + field);
    }
    return text;
}

std::int32_t Liczba(ByteReader& reader, const char* field) {
    // Checked here so the error can name the field.
    if (reader.remaining() < 4) throw BladDekodowania(std::string("integer cut short: ") + field);
    return reader.i32();
}

}  // namespace

// The two greeting codes carry no fields, so any byte after their code fails the end test.
PakietStartera DekodujCialo(std::span<const std::uint8_t> body) {
    ByteReader reader(body);
    if (reader.remaining() < 2) throw BladDekodowania("body shorter than marker and code");
    if (reader.u8() != 0xAA) throw BladDekodowania("no 0xAA marker");
    PakietStartera packet;
    switch (reader.u8()) {
        case 0x00: packet.rodzaj = PakietStartera::Rodzaj::PowitanieDanych; break;
        case 0x01: packet.rodzaj = PakietStartera::Rodzaj::PowitanieHistorii; break;
        case 0x0B:
            packet.rodzaj = PakietStartera::Rodzaj::Status;
            packet.wersja = Tekst(reader, "version");
            packet.numerKlienta = Liczba(reader, "client");
            packet.identyfikator = Tekst(reader, "id");
            packet.adresyMac = Tekst(reader, "macs");
            packet.liczbaProblemow = Liczba(reader, "problem_count");
            packet.problemy = Tekst(reader, "problems");
            packet.nasze = Liczba(reader, "nasze");
            packet.obce = Liczba(reader, "obce");
            packet.procesy = Tekst(reader, "processes");
            break;
        case 0x0C:
            packet.rodzaj = PakietStartera::Rodzaj::Historia;
            packet.identyfikator = Tekst(reader, "id");
            packet.postacie = Tekst(reader, "characters");
            break;
        default: throw BladDekodowania("unknown message code");
    }
    if (!reader.atEnd()) throw BladDekodowania("bytes after the message");
    return packet;
}

// Empty pieces between or before separators are kept: "a;;b" gives {"a","","b"} and ";a" gives
// {"","a"}. A trailing separator adds no empty piece.
std::vector<std::string> Podziel(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void OpiszPakiet(const PakietStartera& packet, JsonLinia& line) {
    switch (packet.rodzaj) {
        case PakietStartera::Rodzaj::PowitanieDanych: line.Pole("type", "greeting").Pole("greeting", "data"); break;
        case PakietStartera::Rodzaj::PowitanieHistorii:
            line.Pole("type", "greeting").Pole("greeting", "history");
            break;
        case PakietStartera::Rodzaj::Status:
            // The int32 fields are widened to int64 so the call picks the number overload of Pole
            // instead of being ambiguous with the bool one.
            line.Pole("type", "status")
                .Pole("version", packet.wersja)
                .Pole("client", std::int64_t{packet.numerKlienta})
                .Pole("id", packet.identyfikator)
                .Lista("macs", Podziel(packet.adresyMac, '|'))
                .Pole("problem_count", std::int64_t{packet.liczbaProblemow})
                .Pole("problems", packet.problemy)
                .Pole("nasze", std::int64_t{packet.nasze})
                .Pole("obce", std::int64_t{packet.obce})
                .Lista("processes", Podziel(packet.procesy, ';'));
            break;
        case PakietStartera::Rodzaj::Historia:
            line.Pole("type", "history")
                .Pole("id", packet.identyfikator)
                .Lista("characters", Podziel(packet.postacie, ';'));
            break;
    }
}

}  // namespace vantora::gameserver
