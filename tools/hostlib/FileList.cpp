/*
 * Turns file-list entries into INI text and back. Writing numbers the sections by position, and
 * reading parses the text with IniText and rebuilds entries by section name. Reading sizes the
 * entry vector by the section count and then looks up sections "0", "1", …, so gaps, or names
 * other than indexes, leave entries at their defaults. Values that read badly are reported in
 * problems rather than corrected.
 */
#include "FileList.h"

#include "IniText.h"

#include <charconv>
#include <optional>

namespace vantora::host {
namespace {

// The launcher reads integers as 32-bit signed decimals; anything else reads as 0.
std::optional<std::int32_t> ParseInt32(const std::string& text) {
    // Accepts an optional leading '+', which from_chars does not, and rejects empty text, trailing
    // characters and out-of-range values. For example, "12abc" stops with end before last, "+"
    // leaves first == last, and "3000000000" overflows, so all three give nullopt.
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

}  // namespace

std::string WriteFileListText(const std::vector<FileListEntry>& entries) {
    std::string text;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const FileListEntry& entry = entries[k];
        // Sections are numbered by position in the vector, and booleans are written as "1" or "0".
        text += "[" + std::to_string(k) + "]\r\n";
        text += "Nazwa=" + entry.nazwa + "\r\n";
        text += "Sciezka=" + entry.sciezka + "\r\n";
        text += "Lokalizacja=" + entry.lokalizacja + "\r\n";
        text += "Konstrukcja=" + std::to_string(entry.konstrukcja) + "\r\n";
        text += "Suma=" + std::to_string(entry.suma) + "\r\n";
        text += std::string("Wymagany=") + (entry.wymagany ? "1" : "0") + "\r\n";
        text += std::string("Chroniony=") + (entry.chroniony ? "1" : "0") + "\r\n";
        text += "\r\n";
    }
    return text;
}

FileList ReadFileListText(const std::string& text) {
    const IniText ini(text);
    FileList list;
    // Example: sections [0] and [5] give two entries. Entry 0 is read from [0], while [1] is
    // missing, so entry 1 is reported and left at FileListEntry's defaults; [5] is never read.
    list.entries.resize(ini.sectionCount());
    for (std::size_t k = 0; k < list.entries.size(); ++k) {
        const std::string section = std::to_string(k);
        FileListEntry& entry = list.entries[k];
        if (!ini.hasSection(section)) {
            list.problems.push_back("file list: section [" + section + "] is missing, but the list has " +
                                    std::to_string(ini.sectionCount()) + " sections; the launcher reads entry " +
                                    section + " from it as empty");
            continue;
        }
        // A missing text key reads as "" without a problem being recorded.
        const auto text = [&](const char* key) { return ini.value(section, key).value_or(""); };
        // A missing key quietly gives the fallback. A value that is present but cannot be parsed
        // gives 0 and a problem, even where the fallback is 1, so "Chroniony=yes" reads as false.
        const auto number = [&](const char* key, std::int32_t fallback) {
            const std::optional<std::string> raw = ini.value(section, key);
            if (!raw) return fallback;
            if (const std::optional<std::int32_t> parsed = ParseInt32(*raw)) return *parsed;
            list.problems.push_back("file list: [" + section + "] " + key + "=" + *raw +
                                    " is not a 32-bit decimal number; the launcher reads it as 0");
            return std::int32_t{0};
        };
        entry.nazwa = text("Nazwa");
        entry.sciezka = text("Sciezka");
        entry.lokalizacja = text("Lokalizacja");
        entry.konstrukcja = number("Konstrukcja", 0);
        entry.suma = number("Suma", 0);
        entry.wymagany = number("Wymagany", 0) != 0;
        // Chroniony defaults to on when the key is absent; Wymagany defaults to off.
        entry.chroniony = number("Chroniony", 1) != 0;
    }
    return list;
}

}  // namespace vantora::host
