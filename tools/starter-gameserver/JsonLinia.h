// One JSON object written on one line, fields in the order they are added. Texts are
// UTF-8; anything JSON cannot carry raw (quotes, backslashes, control characters) is
// escaped, and bytes that are not valid UTF-8 are written as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantora::gameserver {

class JsonLinia {
public:
    JsonLinia& Pole(std::string_view name, std::string_view text);
    JsonLinia& Pole(std::string_view name, std::int64_t number);
    JsonLinia& Pole(std::string_view name, const char* text) { return Pole(name, std::string_view(text)); }
    JsonLinia& Pole(std::string_view name, const std::string& text) { return Pole(name, std::string_view(text)); }
    JsonLinia& Pole(std::string_view name, bool value);
    JsonLinia& Lista(std::string_view name, const std::vector<std::string>& texts);
    std::string Tekst() const { return body_ + "}"; }

private:
    void Nazwa(std::string_view name);
    std::string body_ = "{";
};

std::string CytatJson(std::string_view utf8);

}  // namespace vantora::gameserver
