// The options of one starter-host subcommand: "--name value", "--name=value",
// flags, and positional arguments; "--" ends the options.
//
// Contract: an option that the subcommand does not declare, a missing value, or
// a single-valued option given twice throws HostError with a message naming it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantora::host {

class CommandLine {
public:
    CommandLine(const std::vector<std::string>& args, std::set<std::string> valued, std::set<std::string> flags);

    const std::vector<std::string>& positional() const { return positional_; }
    bool flag(const std::string& name) const;
    std::optional<std::string> single(const std::string& name) const;
    std::vector<std::string> all(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
    std::set<std::string> flagsGiven_;
    std::vector<std::string> positional_;
};

// Lines of a list file: blank lines and lines starting with '#' are skipped.
std::vector<std::string> ReadListFile(const std::string& path);

}  // namespace vantora::host
