// Reads an archive's central directory and checks every entry's local header
// against it. Nothing here trusts a stored size or offset: every one is checked
// against the archive's bounds before use, and an archive whose two copies of an
// entry's description disagree is refused as damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantora {

struct ZipEntry {
    static constexpr std::uint16_t kEncrypted = 0x0001;
    static constexpr std::uint16_t kDataDescriptor = 0x0008;
    static constexpr std::uint16_t kStrongEncryption = 0x0040;
    static constexpr std::uint16_t kUtf8Name = 0x0800;
    static constexpr std::uint16_t kStored = 0;
    static constexpr std::uint16_t kDeflated = 8;

    std::string name;  // decoded to UTF-8, as stored
    std::vector<std::string> segments;  // the safe relative path (see ZipNames.h)
    bool directory = false;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t localModTime = 0;  // the cipher's check byte when a data descriptor follows
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;  // including the 12-byte cipher header
    std::uint32_t size = 0;
    std::size_t dataOffset = 0;  // first byte after the local header

    bool encrypted() const { return (flags & kEncrypted) != 0; }
    std::uint8_t checkByte() const {
        return static_cast<std::uint8_t>((flags & kDataDescriptor) ? localModTime >> 8 : crc >> 24);
    }
};

// Throws EZipError: NotZip, Damaged, Unsupported or UnsafeName (names, duplicates, links).
std::vector<ZipEntry> readZipDirectory(std::span<const std::uint8_t> archive);

}  // namespace vantora
