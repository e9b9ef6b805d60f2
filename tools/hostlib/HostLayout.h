// The names and rules of a published update host: which files the launcher
// fetches from it, how client paths are written for a Windows launcher, and how
// each client file's archive is named.
//
// Contract: every function here is pure; the validators throw HostError with a
// message an operator can act on, naming the offending value.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "LauncherVersion.h"

namespace vantora::host {

// A bad input or an unusable published tree; the message is shown as it is.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Names of the files the launcher fetches from the update host address.
inline constexpr std::string_view kFileList = "files";
inline constexpr std::string_view kVersionFile = "info";
inline constexpr std::string_view kLauncherArchive = "starter";
// The launcher's own name for the entry inside the launcher archive.
inline constexpr std::string_view kLauncherEntry = "starter";
// The bootstrap file; the launcher finds it at a fixed address ending in this path.
inline constexpr std::string_view kBootstrapFile = "host";
inline constexpr std::string_view kBootstrapSuffix = "starter/host";

// The password of every published archive.
inline constexpr std::string_view kArchivePassword = "K3Vmq#52R";

// The version the current launcher build compares "info" line 0 with.
inline constexpr std::string_view kBuiltInLauncherVersion = kLauncherVersion;

// True for "http://" or "https://" followed by a host part (case-insensitive scheme).
bool IsHttpUrl(std::string_view url);

// Checks an address that published names are appended to: an http(s) URL that
// ends in "/" and holds no blanks or control characters. `what` names the option.
void RequireBaseUrl(std::string_view url, std::string_view what);

// Checks a client path relative to the client folder, with "/" separators, and
// returns it as the launcher joins it to its install folder (backslashes).
// Refuses every path the launcher refuses (ClientPath.h), and on top what would
// not arrive under the same name: non-ASCII characters, '\\' inside a name, a name
// that begins with a blank, and names at the root that clash with the launcher's
// own files ("Tirnavel Vantora - Starter.exe", "del.bat", "starter",
// "starter_nowy", "files").
std::string LauncherPath(std::string_view relativePath);

// Case-folded form used to find paths that collide on a Windows file system.
std::string FoldCase(std::string_view text);

// The archive name stem for a client path: one URL-safe file name
// (letters, digits, '.', '-', '_'), the path's separators and any other
// character turned into '_', kept short enough for any file system.
std::string ArchiveStem(std::string_view relativePath);

// The archive file name for a stem and a build number, e.g. "system_tn.exe.3.zip".
// The build number is part of the name so that a changed file always has a new
// URL and no web cache on the way can hand out the old archive.
std::string ArchiveName(std::string_view stem, int build);

}  // namespace vantora::host
