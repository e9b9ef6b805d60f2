/*
 * Parses INI text into sections in the order they appear, each holding key/value pairs. Section
 * and key names are case-folded when stored, and find() and value() fold their queries the same
 * way, so lookups ignore case. A repeated section header adds to the first section of that name.
 * Duplicate keys are all kept, and value() returns the first.
 */
#include "IniText.h"

#include "HostLayout.h"

#include <string_view>

namespace vantora::host {
namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

IniText::IniText(const std::string& text) {
    Section* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        // CR, LF and CR LF each end one line. After a CR the code skips one following LF, so
        // "a\r\nb" is two lines, while "\n\r" gives an empty line that is then skipped.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;

        // Only ';' starts a comment. A line beginning with '#' that contains '=' is stored as a
        // key.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            // Blanks inside the brackets are trimmed, so "[ 0 ]" names section "0".
            const std::string name = FoldCase(Trim(line.substr(1, line.size() - 2)));
            current = find(name);
            // current is set again after each emplace_back, so it always points at a live element
            // while key lines are added to it.
            if (current == nullptr) current = &sections_.emplace_back(Section{name, {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        // Key lines that come before any header, or that have no '=', are dropped. "k=" stores an
        // empty value, and "=v" stores the key "".
        if (current == nullptr || equals == std::string_view::npos) continue;
        current->keys.emplace_back(FoldCase(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1))));
    }
}

const IniText::Section* IniText::find(const std::string& name) const {
    const std::string folded = FoldCase(name);
    for (const Section& section : sections_)
        if (section.foldedName == folded) return &section;
    return nullptr;
}

std::optional<std::string> IniText::value(const std::string& section, const std::string& key) const {
    const Section* found = find(section);
    if (found == nullptr) return std::nullopt;
    const std::string folded = FoldCase(key);
    // The first matching key wins, so a later duplicate never overrides it.
    for (const auto& [name, value] : found->keys)
        if (name == folded) return value;
    return std::nullopt;
}

}  // namespace vantora::host
