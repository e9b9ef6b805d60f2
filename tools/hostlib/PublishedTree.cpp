#include "PublishedTree.h"

#include "ArchiveWriter.h"
#include "HostLayout.h"
#include "PakerUnit.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantora::host {
namespace fs = std::filesystem;
namespace {

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// An archive name from a list is used as a file name in the tree: it must not
// reach outside it.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The entries of a tree's packed list; a list that holds none was not written by
// publish, so the folder is not taken for a tree.
FileList ReadTreeList(const fs::path& listFile) {
    std::string text;
    try {
        text = RozpakujPlik(listFile.string());
    } catch (const std::exception& e) {
        throw HostError("cannot read the previous file list " + Quoted(listFile) + ": " + e.what());
    }
    FileList list = ReadFileListText(text);
    if (list.entries.empty())
        throw HostError("the previous file list " + Quoted(listFile) +
                        " is empty or damaged; remove it or give another --previous");
    return list;
}

}  // namespace

PublishedTree PublishedTree::Previous(const fs::path& out, const std::optional<fs::path>& previous) {
    PublishedTree tree;
    std::error_code error;
    const fs::path listName(std::string{kFileList});
    // The commit replaces `out` whatever the tree is compared with, so a folder
    // that publish did not write is refused with or without --previous.
    bool outHoldsTree = false;
    if (fs::exists(out, error)) {
        if (!fs::is_directory(out, error)) throw HostError("--out " + Quoted(out) + " exists and is not a folder");
        outHoldsTree = fs::is_regular_file(out / listName, error);
        if (!outHoldsTree && !fs::is_empty(out, error))
            throw HostError("--out " + Quoted(out) +
                            " is not empty and holds no published tree (no \"files\"); refusing to replace it");
    }
    if (previous && outHoldsTree) ReadTreeList(out / listName);
    if (previous) {
        if (!fs::is_directory(*previous, error))
            throw HostError("--previous " + Quoted(*previous) + " is not a folder");
        if (!fs::is_regular_file(*previous / listName, error))
            throw HostError("--previous " + Quoted(*previous) + " holds no file list \"files\"");
        tree.folder_ = *previous;
    } else if (outHoldsTree) {
        tree.folder_ = out;
    }
    if (tree.folder_.empty()) return tree;

    const FileList list = ReadTreeList(tree.folder_ / listName);
    for (const FileListEntry& entry : list.entries) {
        tree.entries_.emplace(entry.sciezka, entry);
        tree.highestBuild_ = std::max(tree.highestBuild_, entry.konstrukcja);
    }
    return tree;
}

const FileListEntry* PublishedTree::entry(const std::string& sciezka) const {
    const auto found = entries_.find(sciezka);
    return found == entries_.end() ? nullptr : &found->second;
}

bool PublishedTree::hasLauncherArchive() const {
    std::error_code error;
    return !folder_.empty() && fs::is_regular_file(folder_ / std::string(kLauncherArchive), error);
}

std::set<std::string> PublishedTree::foldedArchiveNames() const {
    std::set<std::string> names;
    for (const auto& [sciezka, entry] : entries_)
        if (!entry.nazwa.empty()) names.insert(FoldCase(entry.nazwa));
    return names;
}

bool PublishedTree::archiveMatches(const FileListEntry& entry, const std::string& entryName, std::uint64_t size,
                                   std::uint32_t crc32) const {
    if (folder_.empty() || !IsPlainFileName(entry.nazwa)) return false;
    const std::optional<ArchiveEntryInfo> info = ReadArchiveEntryInfo(folder_ / entry.nazwa, entryName);
    return info && info->size == size && info->crc32 == crc32;
}

StagingFolder::StagingFolder(const fs::path& target) : target_(fs::absolute(target).lexically_normal()) {
    if (target_.filename().empty()) target_ = target_.parent_path();
    std::error_code error;
    fs::create_directories(target_.parent_path(), error);
    if (error)
        throw HostError("cannot create the folder " + Quoted(target_.parent_path()) + " for --out: " + error.message());
    std::string pattern = target_.string() + ".tmp-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw HostError("cannot write beside --out " + Quoted(target_) + ": " + std::strerror(errno));
    path_ = pattern;
    // mkdtemp makes the folder private; the web server must be able to read the tree.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path_.c_str(), 0777 & ~mask);
}

StagingFolder::~StagingFolder() {
    if (committed_) return;
    std::error_code error;
    fs::remove_all(path_, error);
}

void StagingFolder::commit() {
    std::error_code error;
    if (!fs::exists(target_, error)) {
        if (rename(path_.c_str(), target_.c_str()) != 0)
            throw HostError("cannot move the new tree to " + Quoted(target_) + ": " + std::strerror(errno));
        committed_ = true;
        return;
    }
    // Swap both names in one step, so the web root never goes missing; the
    // staging name then holds the old tree, which goes with the destructor.
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) return;
    const fs::path old = target_.string() + ".old-" + path_.string().substr(path_.string().size() - 6);
    if (rename(target_.c_str(), old.c_str()) != 0)
        throw HostError("cannot replace " + Quoted(target_) + ": " + std::strerror(errno));
    if (rename(path_.c_str(), target_.c_str()) != 0) {
        const int saved = errno;
        rename(old.c_str(), target_.c_str());
        throw HostError("cannot replace " + Quoted(target_) + ": " + std::strerror(saved));
    }
    path_ = old;  // removed by the destructor
}

}  // namespace vantora::host
