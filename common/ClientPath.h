// Client paths: the one rule set that decides whether a relative path names a place the
// launcher may write under its install folder. The archive reader applies it to entry
// names, `starter-host publish` to the client folder's files, `starter-host verify` and
// the update engine to a file list's "Sciezka". Whatever one of them accepts, the
// launcher accepts too.
//
// Both '/' and '\' separate folders (Windows takes either); "." segments and empty
// segments between separators are dropped, as Windows drops them. A path is refused
// when it is empty, absolute, has a drive letter or a UNC prefix, has a ".." segment,
// holds a ':' (drive or NTFS stream), a control character or one of <>"|?*, has a
// segment ending in '.' or ' ' (Windows drops those, so "x." would alias "x" and ".. "
// would alias ".."), or names a Windows device in any segment (CON, NUL, COM0-9,
// LPT0-9, ... also with a blank before the extension, "nul .txt", and with the
// superscript port digits Windows accepts, "COM\u00B2").
//
// Contract: pure functions; text is UTF-8 (or ASCII); refusals are returned, never
// thrown, so each caller raises its own error with its own wording around `refusal`.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantora {

struct ClientPath {
    std::vector<std::string> segments;  // never empty, ".", ".." nor a device name
    bool directory = false;  // the text ended with a separator
};

struct ClientPathCheck {
    ClientPath path;
    std::string refusal;  // why the path is refused, e.g. "has a \"..\" segment"; empty when accepted
    bool leavesFolder = false;  // refused because, joined to the folder, it could point outside it
    bool ok() const { return refusal.empty(); }
};

// Any path under the install folder: a file, or a folder when it ends in a separator.
ClientPathCheck checkClientPath(std::string_view text);

// A file list's "Sciezka": the path of one file, which the launcher appends to its
// install folder. A folder (trailing separator) is refused as well.
ClientPathCheck checkSciezka(std::string_view sciezka);

// True for a segment Windows opens as a device, whatever follows its first dot.
bool isWindowsDeviceName(std::string_view segment);

// True for the files the launcher keeps in its own folder, which is also the install
// folder after an installation: its executable, the restart script, the self-update's
// new launcher under both of its names, and the local file list. A folder of one of
// these names at the root blocks the file as well, so the first segment decides; any case.
bool isLauncherOwnedPath(const ClientPath& path);

// The key two paths collide under on a case-insensitive file system.
std::string collisionKey(std::span<const std::string> segments);

}  // namespace vantora
