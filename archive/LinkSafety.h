// Links on the way to an extracted file, and the one file attribute the extractor
// clears.
//
// A link among the folders between the base folder and an entry, or at the entry's
// own path, would carry the write somewhere else. On Windows a link is any reparse
// point (a junction, a mount point, a symbolic link): the C++ library of MinGW never
// reports one through symlink_status (a junction reads as a plain folder), so there
// the file attributes decide. Elsewhere a link is a symbolic link.
//
// Contract:
// - isLink(path): true when the path exists and is a link itself; the link is never
//   followed. A missing path is no link.
// - allowDeleting(path): lets the extractor delete a file it moved aside: Windows
//   refuses to delete a read-only file, so the attribute is cleared, on the path
//   itself and never through a link (false, and nothing changed, when the path is
//   a link or the attribute cannot be cleared). Elsewhere a file's own mode does not
//   stop its deletion: always true.
// - The Windows forms take a stand-in for GetFileAttributesW (INVALID_FILE_ATTRIBUTES,
//   0xFFFFFFFF, for a missing path), so that tests can report a reparse point that the
//   test system cannot create.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace vantora {

bool isLink(const std::filesystem::path& path);
bool allowDeleting(const std::filesystem::path& path);

#ifdef _WIN32
using FileAttributesQuery = std::function<std::uint32_t(const std::filesystem::path&)>;
bool isLink(const std::filesystem::path& path, const FileAttributesQuery& attributes);
bool allowDeleting(const std::filesystem::path& path, const FileAttributesQuery& attributes);
#endif

}  // namespace vantora
