#include "HostLayout.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vantora::host {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && FoldCase(text.substr(0, prefix.size())) == FoldCase(prefix);
}

bool IsReservedDeviceName(std::string_view component) {
    // Windows maps these names to devices whatever the extension.
    const std::string stem = FoldCase(component.substr(0, component.find('.')));
    static constexpr std::array<std::string_view, 6> fixed{"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (std::find(fixed.begin(), fixed.end(), stem) != fixed.end()) return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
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
    const std::string shown = "\"" + std::string(relativePath) + "\"";
    if (relativePath.empty()) throw HostError("empty client path");
    std::string result;
    std::size_t start = 0;
    while (start <= relativePath.size()) {
        std::size_t end = relativePath.find('/', start);
        if (end == std::string_view::npos) end = relativePath.size();
        const std::string_view component = relativePath.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            throw HostError("client path " + shown + " has an empty, \".\" or \"..\" component");
        for (char c : component) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F)
                throw HostError("client path " + shown +
                                " holds a control or non-ASCII character; the launcher reads paths in "
                                "its ANSI code page and the archives carry OEM names, so only ASCII "
                                "names arrive unchanged");
            if (std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos)
                throw HostError("client path " + shown + " holds the character '" + std::string(1, c) +
                                "', which Windows does not allow in file names");
        }
        if (component.back() == '.' || component.back() == ' ' || component.front() == ' ')
            throw HostError("client path " + shown +
                            " has a name that begins with a blank or ends in a dot or blank; "
                            "Windows would store it under another name");
        if (IsReservedDeviceName(component)) throw HostError("client path " + shown + " uses a Windows device name");
        if (!result.empty()) result += '\\';
        result += component;
        start = end + 1;
    }
    if (FoldCase(result) == kFileList)
        throw HostError("client path " + shown +
                        " would overwrite the launcher's own file list \"files\" in the install folder");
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
