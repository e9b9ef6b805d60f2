#pragma once
// Skin pictures stored in the program as RT_RCDATA resources.
#include <windows.h>

#include <string>

#include "Picture.h"

namespace vantora::win32 {

inline constexpr const char* kPictureMissingMessage = "The png image could not be loaded from the resource ID.";

// Loads and decodes the PNG resource `name` (looked up without regard to case) of
// `module`. Throws std::runtime_error with kPictureMissingMessage when there is no such
// resource, and the decoder's error when its bytes are not a usable PNG.
shell::Picture LoadPictureResource(HMODULE module, const std::string& name);

// The raw bytes of an RT_RCDATA resource; empty when missing. The memory belongs to
// the module and lives as long as it does.
std::string_view RawResource(HMODULE module, const std::string& name);

}  // namespace vantora::win32
