// Writes the archives the launcher downloads: ZIP, deflate, traditional PKWARE
// encryption under the published password, one entry per archive.
//
// Contract: the archive is written to `archive` directly (callers write into a
// folder that is not yet published). Entry names use "/" separators and are
// ASCII. The encryption header is random, so two builds of the same file differ
// in their bytes: an unchanged file keeps its previous archive file instead of
// being archived again. Failures throw HostError naming the archive.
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
