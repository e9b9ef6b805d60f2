#pragma once
// The installation's shell shortcuts, made on the UI thread (COM's shell link).
//
// Contract of UtworzSkrot(target, kind):
// - The folder comes from HKEY_CURRENT_USER's "Shell Folders" key: the value "Desktop" for
//   kind 0, "Programs" followed by "\\Tirnavel Orvandale" for kind 3 (that folder is made,
//   one level; an existing one is fine). The link is saved as the folder followed by
//   "\\Tirnavel Orvandale.lnk", replacing a shortcut of that name; it points at `target`
//   and starts in the target's folder.
// - A missing target raises update::ELackOfFile ("File \"<target>\" not found!") before
//   anything is saved.
// - Returns false, saving nothing, when the key cannot be opened, when the kind's value is
//   missing or empty (a shortcut would otherwise land in the root of the current drive),
//   for any other kind, or when the shell refuses the link.
// - COM is initialised for the call's duration when the thread does not have it yet.
// - `shellFoldersKey` is the key under HKEY_CURRENT_USER; only tests pass another one.
#include <string>

namespace vantora::win32 {

inline constexpr const char* kShellFoldersKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kShortcutName = "Tirnavel Orvandale";

bool UtworzSkrot(const std::string& target, int kind, const std::string& shellFoldersKey = kShellFoldersKey);

// The folder a shortcut of `kind` goes to (without a trailing backslash); "" when the key,
// the value or the kind is not there.
std::string ShortcutFolder(int kind, const std::string& shellFoldersKey = kShellFoldersKey);

}  // namespace vantora::win32
