/*
 * Validates relative paths in two passes. refuseText screens the whole text for rooted forms and
 * forbidden characters. checkClientPath then splits the text on either separator, and
 * refuseSegment screens each segment; the accepted segments are collected into a ClientPath.
 * checkSciezka narrows the result to files. isLauncherOwnedPath and collisionKey compare segments
 * after ASCII upper-casing, so letter case never tells two names apart.
 */
#include "ClientPath.h"

#include <algorithm>
#include <iterator>

namespace vantora {
namespace {

// Returned as a refusal and later compared against it, so checkClientPath can tell a drive-letter
// refusal from the others without a separate flag.
constexpr std::string_view kDriveLetter = "has a drive letter";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Only ASCII letters change; bytes of multi-byte UTF-8 characters pass through untouched and are
// compared exactly.
std::string asciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The first reason the whole text is refused for, before it is split.
std::string refuseText(std::string_view text) {
    if (text.empty()) return "is empty";
    // One leading separator makes the path absolute; two, as in "\\server", make it a UNC path.
    if (isSeparator(text[0]))
        return text.size() > 1 && isSeparator(text[1]) ? "is a network (UNC) path" : "is absolute";
    const auto first = static_cast<unsigned char>(text[0]);
    // Checked before the character loop, so "c:x" gets the drive-letter reason rather than the
    // generic ':' one; OR-ing 0x20 folds an ASCII capital onto its lowercase letter.
    if (text.size() > 1 && text[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z'))
        return std::string(kDriveLetter);
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return "holds a control character";
        if (c == ':') return "holds ':', which Windows reads as a drive or a stream name";
        if (std::string_view("<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return std::string("holds the character '") + static_cast<char>(c) +
                   "', which Windows does not allow in file names";
    }
    return {};
}

std::string refuseSegment(std::string_view segment) {
    if (segment == "..") return "has a \"..\" segment, which leaves the folder";
    // back() needs a non-empty segment, which holds because checkClientPath skips empty segments
    // before calling this.
    if (segment.back() == '.' || segment.back() == ' ')
        return "has a name ending in a dot or blank (\"" + std::string(segment) +
               "\"), which Windows would store under another name";
    if (isWindowsDeviceName(segment)) return "uses the Windows device name \"" + std::string(segment) + "\"";
    return {};
}

}  // namespace

bool isWindowsDeviceName(std::string_view segment) {
    // Windows ignores blanks before the extension ("nul .txt" is NUL) and counts the
    // Latin-1 superscripts 1, 2 and 3 as port digits ("COM\u00B2" is COM2).
    std::string stem = asciiUpper(segment.substr(0, segment.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    // The stem is the segment up to its first dot, upper-cased, with trailing blanks stripped, so
    // "nul .txt" reaches this list as "NUL".
    static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(std::begin(kDevices), std::end(kDevices), stem) != std::end(kDevices)) return true;
    if (!stem.starts_with("COM") && !stem.starts_with("LPT")) return false;
    // The port part is everything after the three letters: a single ASCII digit or one of the
    // three two-byte sequences listed, so "COM10" leaves two characters and is not a device.
    const std::string_view digit = std::string_view(stem).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
           digit == "\xC2\xB3";
}

ClientPathCheck checkClientPath(std::string_view text) {
    ClientPathCheck check;
    check.refusal = refuseText(text);
    if (!check.ok()) {
        // Only rooted and drive-letter refusals count as leaving the folder; a forbidden character
        // does not.
        check.leavesFolder = isSeparator(text[0]) || check.refusal == kDriveLetter;
        return check;
    }
    // A trailing separator marks a folder, even though the empty segment after it is dropped
    // below.
    check.path.directory = isSeparator(text.back());
    std::size_t start = 0;
    // start may equal size(), so the text after the last separator is still visited. For "a//./b",
    // the segments "" and "." are skipped and only a and b are kept.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        const std::string_view segment = text.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        check.refusal = refuseSegment(segment);
        if (!check.ok()) {
            // Among segment refusals, only ".." can point outside the folder.
            check.leavesFolder = segment == "..";
            return check;
        }
        check.path.segments.emplace_back(segment);
    }
    // Text such as "./." passes every check but yields no segment and no trailing separator, so it
    // names nothing. "./" stays accepted as a folder.
    if (check.path.segments.empty() && !check.path.directory) check.refusal = "names no file";
    return check;
}

ClientPathCheck checkSciezka(std::string_view sciezka) {
    ClientPathCheck check = checkClientPath(sciezka);
    // checkClientPath accepts folders, including a segment-less one such as "./"; both kinds are
    // refused here.
    if (check.ok() && (check.path.directory || check.path.segments.empty()))
        check.refusal = "names a folder, not a file";
    return check;
}

bool isLauncherOwnedPath(const ClientPath& path) {
    if (path.segments.empty()) return false;
    static constexpr std::string_view kOwned[] = {"TIRNAVEL VANTORA - STARTER.EXE", "DEL.BAT", "STARTER",
                                                  "STARTER_NOWY", "FILES"};
    // Only the first segment is compared, so "files/x" counts as owned just as "FILES" does.
    const std::string name = asciiUpper(path.segments.front());
    return std::find(std::begin(kOwned), std::end(kOwned), name) != std::end(kOwned);
}

// Each segment is upper-cased and closed with '/', so ["a","B"] gives "A/B/" and neighbouring
// segments never run together.
std::string collisionKey(std::span<const std::string> segments) {
    std::string key;
    for (const std::string& segment : segments) {
        key += asciiUpper(segment);
        key += '/';
    }
    return key;
}

}  // namespace vantora
