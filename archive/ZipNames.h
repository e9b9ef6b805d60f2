// Entry names: decoding, and the client-path rules that keep every entry under the
// base folder (ClientPath.h, shared with the host tools and the update engine).
//
// Names are stored in the OEM code page (CP437 is assumed, whatever the machine's
// own OEM page is) unless the entry's UTF-8 flag is set. A name the client-path rules
// refuse raises EZipError::Kind::UnsafeName.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ClientPath.h"

namespace vantora {

// Decodes stored name bytes to UTF-8; with the UTF-8 flag the bytes are checked, not changed.
std::string decodeEntryName(std::span<const std::uint8_t> stored, bool utf8Flag);

using EntryPath = ClientPath;  // segments in UTF-8, never empty for a file

// Splits a decoded name into safe relative segments or throws UnsafeName.
EntryPath resolveEntryName(std::string_view name);

}  // namespace vantora
