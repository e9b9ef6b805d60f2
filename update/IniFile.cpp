/*
 * Parses and writes INI text: named sections holding key=value entries, with sections and keys
 * both matched regardless of ASCII case. The constructor splits the text into lines and sends each
 * section header through FindOrAdd, which also serves the writers. index_ maps a lower-cased
 * section name to its position in sections_, so a repeated header adds to the section that already
 * exists. Reads return the first entry whose key matches, and writes replace that same entry. Text
 * serializes the sections in first-seen order with CRLF line breaks.
 */
#include "IniFile.h"

#include <charconv>

namespace vantora::update {
namespace {

// Only spaces and tabs are trimmed; any other whitespace stays part of the key or value.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Only A to Z are lower-cased, so the matching never depends on the locale.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = Fold(c);
    return folded;
}

// Compares lengths first, so strings of different length are unequal without any folding.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    // Stays null until the first header, so entries that come before any section are dropped.
    Section* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        // Each "\r" and each "\n" ends a line, so lone CR and lone LF breaks are both accepted.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        // A "\r\n" pair is consumed as one break, so it does not also produce an empty line.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;

        // Blank lines and lines starting with ';' are skipped.
        if (line.empty() || line.front() == ';') continue;
        // A header like "[ Main ]" names the section "Main", because the inner text is trimmed
        // too.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            current = &FindOrAdd(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const std::size_t equals = line.find('=');
        // A line without '=' is ignored. For "a=b=c" the key is "a" and the value is "b=c", since
        // only the first '=' splits the line.
        if (current == nullptr || equals == std::string_view::npos) continue;
        current->entries.push_back(
            Entry{std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))});
    }
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
    const auto found = index_.find(Folded(section));
    return found == index_.end() ? nullptr : &sections_[found->second];
}

IniFile::Section& IniFile::FindOrAdd(std::string_view section) {
    // The new section's position is taken from sections_.size() before the push, so it equals the
    // index the new section will have. On a repeat, the spelling first seen is kept.
    const auto [position, added] = index_.try_emplace(Folded(section), sections_.size());
    if (added) sections_.push_back(Section{std::string(section), {}});
    return sections_[position->second];
}

// When a key appears more than once in a section, only the first entry is ever returned.
std::optional<std::string_view> IniFile::Value(std::string_view section, std::string_view key) const {
    const Section* found = Find(section);
    if (found == nullptr) return std::nullopt;
    for (const Entry& entry : found->entries)
        if (EqualsIgnoringCase(entry.key, key)) return std::string_view(entry.value);
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    return std::string(Value(section, key).value_or(fallback));
}

// An absent key gives the fallback.
std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
    const std::optional<std::string_view> raw = Value(section, key);
    if (!raw) return fallback;
    const char* first = raw->data();
    const char* last = raw->data() + raw->size();
    // A leading '+' is skipped, since from_chars accepts only '-'. For example, "+12" reads as 12,
    // while " 12", "12x" and "" do not parse.
    if (first != last && *first == '+') ++first;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last) return 0;
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any nonzero integer reads as true. The fallback passes through ReadInteger as 1 or 0.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

// Creates the section if needed. An existing key keeps its original spelling and only its value
// changes; a new key goes at the end of the section.
void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section& target = FindOrAdd(section);
    for (Entry& entry : target.entries) {
        if (EqualsIgnoringCase(entry.key, key)) {
            entry.value.assign(value);
            return;
        }
    }
    target.entries.push_back(Entry{std::string(key), std::string(value)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Writes each section as "[name]" followed by its entries, with a blank line after each section.
std::string IniFile::Text() const {
    std::size_t size = 0;
    for (const Section& section : sections_) {
        // Six characters per section: "[" and "]", the header's CRLF and the blank line's CRLF.
        // Each entry adds 3: "=" and its CRLF. So the reserve below is the exact final length.
        size += section.name.size() + 6;
        for (const Entry& entry : section.entries) size += entry.key.size() + entry.value.size() + 3;
    }
    std::string text;
    text.reserve(size);
    for (const Section& section : sections_) {
        text.append("[").append(section.name).append("]\r\n");
        for (const Entry& entry : section.entries)
            text.append(entry.key).append("=").append(entry.value).append("\r\n");
        text.append("\r\n");
    }
    return text;
}

}  // namespace vantora::update
