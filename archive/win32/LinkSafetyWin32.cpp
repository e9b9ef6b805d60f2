// Windows: every reparse point is a link, whatever symlink_status says, and the
// read-only attribute is cleared on the path itself, never through a link.
#include <windows.h>

#include "LinkSafety.h"

namespace vantora {
namespace {

std::uint32_t systemAttributes(const std::filesystem::path& path) { return GetFileAttributesW(path.c_str()); }

// The attributes SetFileAttributesW accepts; the rest (folder, reparse point,
// compression, ...) are the file system's own.
constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                            FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

}  // namespace

bool isLink(const std::filesystem::path& path, const FileAttributesQuery& attributes) {
    const DWORD found = attributes(path);
    return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isLink(const std::filesystem::path& path) { return isLink(path, systemAttributes); }

bool allowDeleting(const std::filesystem::path& path, const FileAttributesQuery& attributes) {
    const DWORD found = attributes(path);
    if (found == INVALID_FILE_ATTRIBUTES) return true;
    if ((found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    if ((found & FILE_ATTRIBUTE_READONLY) == 0) return true;
    const DWORD kept = found & kSettable;
    return SetFileAttributesW(path.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool allowDeleting(const std::filesystem::path& path) { return allowDeleting(path, systemAttributes); }

}  // namespace vantora
