// Systems other than Windows: a link is a symbolic link, and a file's own mode never
// stops its deletion.
#include "LinkSafety.h"

#include <system_error>

namespace vantora {

bool isLink(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
}

bool allowDeleting(const std::filesystem::path&) { return true; }

}  // namespace vantora
