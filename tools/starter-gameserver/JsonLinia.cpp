/*
 * Builds one JSON object line. CytatJson quotes text as a JSON string, and DlugoscZnaku makes it
 * replace invalid UTF-8 with U+FFFD. The Pole and Lista methods append name:value pairs to body_,
 * and Nazwa puts the commas between them.
 */
#include "JsonLinia.h"

#include <cstdio>

namespace vantora::gameserver {

namespace {

// Length of the valid UTF-8 sequence at the front of `text`, or 0.
std::size_t DlugoscZnaku(std::string_view text) {
    // Rejects C0, C1, F5 to FF and continuation bytes as leads, as well as overlong 3- and 4-byte
    // forms, surrogates and anything above U+10FFFF. For example, E0 80 80 decodes to 0, below
    // 0x800, and ED A0 80 is U+D800, so both give 0. The caller only passes non-empty text.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string CytatJson(std::string_view utf8) {
    std::string out = "\"";
    while (!utf8.empty()) {
        const char c = utf8.front();
        const std::size_t length = DlugoscZnaku(utf8);
        // Each bad byte becomes one U+FFFD and only that byte is skipped: E2 82 followed by 'x'
        // gives two replacements and then 'x'.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            utf8.remove_prefix(1);
            continue;
        }
        if (length > 1) {
            out.append(utf8.substr(0, length));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
        utf8.remove_prefix(length);
    }
    return out + "\"";
}

void JsonLinia::Nazwa(std::string_view name) {
    // A comma is written only once body_ is longer than one character, so the first field after a
    // one-character opening gets none.
    if (body_.size() > 1) body_ += ',';
    body_ += CytatJson(name);
    body_ += ':';
}

JsonLinia& JsonLinia::Pole(std::string_view name, std::string_view text) {
    Nazwa(name);
    body_ += CytatJson(text);
    return *this;
}

JsonLinia& JsonLinia::Pole(std::string_view name, std::int64_t number) {
    Nazwa(name);
    body_ += std::to_string(number);
    return *this;
}

JsonLinia& JsonLinia::Pole(std::string_view name, bool value) {
    Nazwa(name);
    body_ += value ? "true" : "false";
    return *this;
}

// An empty vector gives [].
JsonLinia& JsonLinia::Lista(std::string_view name, const std::vector<std::string>& texts) {
    Nazwa(name);
    body_ += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) body_ += ',';
        body_ += CytatJson(texts[i]);
    }
    body_ += ']';
    return *this;
}

}  // namespace vantora::gameserver
