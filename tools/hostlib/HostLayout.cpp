#include "HostLayout.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "ClientPath.h"

namespace vantora::host {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && FoldCase(text.substr(0, prefix.size())) == FoldCase(prefix);
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

bool IsHttpUrl(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(url, scheme)) {
            const std::string_view rest = url.substr(scheme.size());
            return !rest.empty() && rest.front() != '/';
        }
    }
    return false;
}

void RequireBaseUrl(std::string_view url, std::string_view what) {
    const std::string shown = "\"" + std::string(url) + "\"";
    if (url.empty()) throw HostError(std::string(what) + " is empty");
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7F)
            throw HostError(std::string(what) + " " + shown +
                            " holds a blank, control or non-ASCII character; write it percent-encoded");
    }
    if (!IsHttpUrl(url)) throw HostError(std::string(what) + " " + shown + " is not an http:// or https:// address");
    if (url.back() != '/')
        throw HostError(std::string(what) + " " + shown +
                        " must end in \"/\": the launcher appends file names to it directly");
}

std::string LauncherPath(std::string_view relativePath) {
    const std::string shown = "client path \"" + std::string(relativePath) + "\"";
    // What the launcher refuses, publish refuses; the rules below only add what a
    // publish from a POSIX folder needs on top.
    const ClientPathCheck check = checkClientPath(relativePath);
    if (!check.ok()) throw HostError(shown + " " + check.refusal + "; the launcher refuses it");
    if (check.path.directory) throw HostError(shown + " names a folder, not a file");
    std::string result;
    std::size_t start = 0;
    while (start <= relativePath.size()) {
        std::size_t end = relativePath.find('/', start);
        if (end == std::string_view::npos) end = relativePath.size();
        const std::string_view component = relativePath.substr(start, end - start);
        if (component.empty() || component == ".") throw HostError(shown + " has an empty or \".\" component");
        for (char c : component) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x7F)
                throw HostError(shown +
                                " holds a non-ASCII character; the launcher reads paths in its ANSI code page and "
                                "the archives carry OEM names, so only ASCII names arrive unchanged");
            if (c == '\\')
                throw HostError(shown + " holds the character '\\', which Windows does not allow in file names");
        }
        // The launcher's list reader trims blanks around a value, so a leading blank
        // of the first name is lost; on deeper names it is refused alike.
        if (component.front() == ' ') throw HostError(shown + " has a name that begins with a blank");
        if (!result.empty()) result += '\\';
        result += component;
        start = end + 1;
    }
    if (isLauncherOwnedPath(check.path))
        throw HostError(shown + " clashes with the launcher's own file \"" + check.path.segments.front() +
                        "\" in its folder, which is also the install folder");
    return result;
}

std::string ArchiveStem(std::string_view relativePath) {
    // Long enough to recognise the file, short enough for a 255-byte name limit
    // with the build number, a collision suffix and ".zip" added.
    constexpr std::size_t kMaxStem = 180;
    std::string stem;
    for (char c : relativePath) {
        const bool safe = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        stem += safe ? c : '_';
    }
    if (stem.size() > kMaxStem) stem.erase(0, stem.size() - kMaxStem);  // the file's own name is at the end
    if (stem.empty() || stem.front() == '.') stem.insert(stem.begin(), '_');
    return stem;
}

std::string ArchiveName(std::string_view stem, int build) {
    return std::string(stem) + "." + std::to_string(build) + ".zip";
}

}  // namespace vantora::host
