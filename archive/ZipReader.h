// The update archive reader: password-protected ZIP archives (traditional PKWARE
// encryption; stored and deflated entries) read from the caller's memory and
// extracted under a base folder.
//
// Used in this order for one archive: setPassword, openFromMemory, setBaseFolder,
// extractAll, close. Every failure is raised as EZipError.
//
// Contract of extractAll:
// - Every name, header and password check byte is verified before anything is
//   written; a name that would leave the base folder fails the whole archive, and
//   so does a name that would land in the staging folder (StagingFolder.h).
// - No path through an existing link is written, and no link is created: every
//   existing folder between the base folder and an entry, and the entry's own path,
//   must not be a link (on Windows: not a reparse point of any kind, LinkSafety.h).
// - Each file is inflated into the staging folder under the base folder, never past
//   its declared size, checked against its CRC and flushed to disk; only when every
//   entry has passed are the files committed, all or nothing: the old files are
//   moved aside and put back if a later step fails. A failed archive replaces
//   nothing, and the folders it created are removed again.
// - What an interrupted extraction left in the staging folder is cleaned up by the
//   next extraction into the same base folder (an old file whose final file is
//   missing is put back first).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "StagingFolder.h"
#include "ZipDirectory.h"
#include "ZipError.h"

namespace vantora {

class ZipReader {
public:
    ZipReader();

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

    // Stand-ins for the file system's link test and rename, so that tests can report a
    // link the test system cannot create, or make one step of the commit fail.
    void setLinkProbe(StagingFolder::LinkProbe probe) { isLink_ = std::move(probe); }
    void setRename(StagingFolder::Rename rename) { rename_ = std::move(rename); }

private:
    void checkPassword() const;
    void refuseStagingName() const;
    void refuseLinkedFolders(const std::filesystem::path& base) const;
    void inflateEntry(const ZipEntry& entry, const std::filesystem::path& target) const;

    std::string password_;
    std::filesystem::path baseFolder_;
    std::span<const std::uint8_t> archive_;
    std::vector<ZipEntry> entries_;
    bool open_ = false;
    bool flushToDisk_ = true;
    StagingFolder::LinkProbe isLink_;
    StagingFolder::Rename rename_;
};

}  // namespace vantora
