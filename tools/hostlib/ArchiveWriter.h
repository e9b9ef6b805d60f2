// Writes the archives the launcher downloads: ZIP, deflate, traditional PKWARE
// encryption under the published password, one entry per archive.
//
// Contract: the archive is written to `archive` directly (callers write into a
// folder that is not yet published). Entry names use "/" separators and are
// ASCII. Every entry gets the same fixed timestamp, so an archive's layout does
// not depend on when or where it was built (the encryption header itself is
// random, so two builds of the same file still differ in their bytes; unchanged
// files therefore keep their previous archive file). Failures throw HostError
// naming the archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vantora::host {

void WriteSingleEntryArchive(const std::filesystem::path& archive, const std::string& entryName,
                             const std::filesystem::path& source);

struct ArchiveEntryInfo {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

// What the archive's central directory records for the entry, or nothing when
// the archive cannot be opened or lacks the entry. Reads only the unencrypted
// directory, so no password is needed.
std::optional<ArchiveEntryInfo> ReadArchiveEntryInfo(const std::filesystem::path& archive,
                                                     const std::string& entryName);

}  // namespace vantora::host
