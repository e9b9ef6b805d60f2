// An INI document held in memory, as the launcher reads and rewrites its file lists.
//
// Contract:
// - Reading: "[name]" opens a section; "key=value" lines follow it; keys, values and
//   section names are trimmed of blanks and tabs; lines before the first section, lines
//   without '=' and lines starting with ';' are ignored. Section names and keys are matched
//   without regard to (ASCII) case. A repeated section name continues the first section of
//   that name; for a repeated key the first value is read and written.
// - Sections keep the order in which they first appear; a written section that did not
//   exist is added at the end, a written key that did not exist at its section's end.
// - Finding a section costs O(1) (a hash of its folded name); a section's keys are few and
//   scanned in place. Loading and writing back a 10,000-section list is linear in its size.
// - Integers read as 32-bit signed decimals (an optional '+' or '-'); anything else reads as
//   0, a missing key as the caller's default. Booleans are integers: non-zero is true; they
//   are written as "1" or "0".
// - Text() gives every section as "[name]" and its "key=value" lines, each line ending in
//   CR LF, sections separated by an empty line: a standard INI reader reads back the same
//   sections, keys and values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantora::update {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    std::size_t SectionCount() const { return sections_.size(); }
    bool HasSection(std::string_view section) const { return Find(section) != nullptr; }

    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    std::string Text() const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    const Section* Find(std::string_view section) const;
    Section& FindOrAdd(std::string_view section);

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> index_;  // folded name -> position in sections_
};

}  // namespace vantora::update
