// Entry names: decoding and the rules that keep every entry under the base folder.
//
// Names are stored in the OEM code page (CP437 is assumed, whatever the machine's
// own OEM page is) unless the entry's UTF-8 flag is set. Both '/' and '\' separate
// folders. A name is refused (EZipError::Kind::UnsafeName) when it is absolute, has
// a drive letter or a UNC prefix, has a ".." segment, holds a ':' (drive or NTFS
// stream), a control character or one of <>"|?*, has a segment ending in '.' or ' '
// (Windows drops those, so "x." would alias "x" and ".. " would alias ".."), or
// names a Windows device (CON, NUL, COM1, ...). "." segments and empty segments are
// dropped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantora {

// Decodes stored name bytes to UTF-8; with the UTF-8 flag the bytes are checked, not changed.
std::string decodeEntryName(std::span<const std::uint8_t> stored, bool utf8Flag);

struct EntryPath {
    std::vector<std::string> segments;  // UTF-8, never empty for a file
    bool directory = false;  // the name ended with a separator
};

// Splits a decoded name into safe relative segments or throws UnsafeName.
EntryPath resolveEntryName(std::string_view name);

// The key two names collide under on a case-insensitive file system.
std::string collisionKey(std::span<const std::string> segments);

}  // namespace vantora
