/*
 * Finds a named RT_RCDATA resource in a module and returns a view of its bytes in the module's own
 * memory. LoadPictureResource decodes that view as a PNG, and turns an empty view into the
 * missing-picture error.
 */
#include "PictureResources.h"

#include <span>
#include <stdexcept>
#include <string_view>

namespace vantora::win32 {

std::string_view RawResource(HMODULE module, const std::string& name) {
    HRSRC found = FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(10));
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    // A resource that is found but holds no bytes gives the same empty view as one that was never
    // found.
    if (bytes == nullptr || size == 0) return {};
    return {static_cast<const char*>(bytes), size};
}

shell::Picture LoadPictureResource(HMODULE module, const std::string& name) {
    const std::string_view bytes = RawResource(module, name);
    if (bytes.empty()) throw std::runtime_error(kPictureMissingMessage);
    return shell::DecodePng(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace vantora::win32
