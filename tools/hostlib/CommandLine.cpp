/*
 * Splits one subcommand's arguments into positional arguments, flags that were given, and valued
 * options kept as name/value pairs in command-line order. The constructor does all the checking
 * against the declared names, so it must run before any query. The accessors only read what it
 * stored: single() refuses a repeated option only when it is asked for, and all() returns every
 * value in the order given.
 */
#include "CommandLine.h"

#include "HostLayout.h"

#include <fstream>

namespace vantora::host {

// An argument that starts with "--" is looked up first among the flags and then among the valued
// names, so a name declared in both acts as a flag. Single-dash arguments such as "-x" or "-" stay
// positional, and so does everything after a bare "--".
CommandLine::CommandLine(const std::vector<std::string>& args, std::set<std::string> valued,
                         std::set<std::string> flags) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !arg.starts_with("--")) {
            positional_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        // The name stops at the first '='. For example, "--out=a=b" has equals at 5, so the name
        // is substr(2, 3) = "out" and the value is "a=b". "--out=" stores an empty value.
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (flags.contains(name)) {
            if (equals != std::string::npos) throw HostError("option --" + name + " takes no value");
            flagsGiven_.insert(name);
        } else if (valued.contains(name)) {
            if (equals != std::string::npos) {
                values_.emplace_back(name, arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                // The next argument becomes the value even when it begins with "--". The ++i also
                // keeps that argument from being parsed as an option.
                values_.emplace_back(name, args[++i]);
            } else {
                throw HostError("option --" + name + " needs a value");
            }
        } else {
            throw HostError("unknown option --" + name + " (see --help)");
        }
    }
}

bool CommandLine::flag(const std::string& name) const { return flagsGiven_.contains(name); }

std::optional<std::string> CommandLine::single(const std::string& name) const {
    // Built on all(), so a repeated option throws here even when every value is the same.
    const std::vector<std::string> given = all(name);
    if (given.size() > 1) throw HostError("option --" + name + " is given more than once");
    if (given.empty()) return std::nullopt;
    return given.front();
}

std::vector<std::string> CommandLine::all(const std::string& name) const {
    std::vector<std::string> given;
    for (const auto& [key, value] : values_)
        if (key == name) given.push_back(value);
    return given;
}

std::vector<std::string> ReadListFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw HostError("cannot read the list file \"" + path + "\"");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        // A line counts as a comment only when '#' is its first non-blank character. A '#' later
        // in the line is kept as part of the entry.
        if (start == std::string::npos || line[start] == '#') continue;
        lines.push_back(line.substr(start));
    }
    return lines;
}

}  // namespace vantora::host
