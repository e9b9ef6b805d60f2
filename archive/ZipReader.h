// The update archive reader: password-protected ZIP archives (traditional PKWARE
// encryption; stored and deflated entries) read from the caller's memory and
// extracted under a base folder.
//
// Used in this order for one archive: setPassword, openFromMemory, setBaseFolder,
// extractAll, close. Every failure is raised as EZipError.
//
// Contract of extractAll:
// - Every name, header and password check byte is verified before anything is
//   written; a name that would leave the base folder fails the whole archive.
// - Each file is inflated into a temporary file beside its final path, never past
//   its declared size, checked against its CRC, flushed to disk, and only when every
//   entry has passed are the temporary files moved over their final names (an
//   existing file is replaced). A failure removes the temporary files, so a failed
//   archive replaces nothing; folders it created stay.
// - No path through an existing symbolic link is written, and no link is created.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "ZipDirectory.h"
#include "ZipError.h"

namespace vantora {

class ZipReader {
public:
    void setPassword(std::string password) { password_ = std::move(password); }

    // Reads the archive's directory. The bytes are the caller's and must stay alive
    // until close(); nothing of them is kept afterwards.
    void openFromMemory(std::span<const std::uint8_t> archive);

    void setBaseFolder(std::filesystem::path folder) { baseFolder_ = std::move(folder); }

    // Extracts every entry (the mask "*.*" with every attribute), replacing existing files.
    void extractAll();

    void close();

    // On by default; a fuzzer or a benchmark of the reader alone may turn it off.
    void setFlushToDisk(bool flush) { flushToDisk_ = flush; }

    const std::vector<ZipEntry>& entries() const { return entries_; }

private:
    void checkPassword() const;
    void refuseLinkedFolders(const std::filesystem::path& base) const;
    void inflateEntry(const ZipEntry& entry, const std::filesystem::path& target) const;

    std::string password_;
    std::filesystem::path baseFolder_;
    std::span<const std::uint8_t> archive_;
    std::vector<ZipEntry> entries_;
    bool open_ = false;
    bool flushToDisk_ = true;
};

}  // namespace vantora
