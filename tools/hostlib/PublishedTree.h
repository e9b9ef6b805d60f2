// A previously published host tree as the base of an incremental publish, and
// the staging folder in which the next tree is built.
//
// Contract: PublishedTree::Previous refuses (HostError) a folder that exists but
// is not a published tree, so publishing never replaces a folder it did not
// write. StagingFolder is created beside its target, on the same file system;
// commit() puts it in the target's place with renames (an atomic exchange where
// the system offers one) and removes the old tree; a staging folder that is
// never committed is removed with everything in it.
#pragma once

#include "FileList.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace vantora::host {

class PublishedTree {
public:
    // The tree to compare with: `previous` when given, else `out` when it holds a
    // tree, else none (empty).
    static PublishedTree Previous(const std::filesystem::path& out,
                                  const std::optional<std::filesystem::path>& previous);

    const std::filesystem::path& folder() const { return folder_; }
    const FileListEntry* entry(const std::string& sciezka) const;
    std::int32_t highestBuild() const { return highestBuild_; }
    bool hasLauncherArchive() const;
    // Every archive name of the list, case-folded.
    std::set<std::string> foldedArchiveNames() const;
    // True when the entry's archive lies in the tree and records exactly this
    // client file (same entry name, size and CRC-32).
    bool archiveMatches(const FileListEntry& entry, const std::string& entryName, std::uint64_t size,
                        std::uint32_t crc32) const;

private:
    std::filesystem::path folder_;
    std::map<std::string, FileListEntry> entries_;
    std::int32_t highestBuild_ = 0;
};

class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& target);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void commit();

private:
    std::filesystem::path target_, path_;
    bool committed_ = false;
};

}  // namespace vantora::host
