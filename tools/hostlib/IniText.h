// A read-only INI document as a plain INI reader sees it: "[name]" opens a
// section, "key=value" lines follow, keys and values are trimmed, keys and
// section names are matched without regard to case, ';' starts a comment line.
//
// Contract: lines before the first section and lines without '=' are ignored; a
// repeated section name continues the first section of that name; for a
// repeated key the first value wins.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantora::host {

class IniText {
public:
    explicit IniText(const std::string& text);

    std::size_t sectionCount() const { return sections_.size(); }
    bool hasSection(const std::string& name) const { return find(name) != nullptr; }
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

private:
    struct Section {
        std::string foldedName;
        std::vector<std::pair<std::string, std::string>> keys;  // folded key, value
    };
    const Section* find(const std::string& name) const;
    Section* find(const std::string& name) { return const_cast<Section*>(std::as_const(*this).find(name)); }

    std::vector<Section> sections_;
};

}  // namespace vantora::host
