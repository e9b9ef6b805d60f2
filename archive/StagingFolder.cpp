#include "StagingFolder.h"

#include <fstream>
#include <string_view>

#include "LinkSafety.h"
#include "OutputFile.h"
#include "ZipError.h"

namespace fs = std::filesystem;

namespace vantora {
namespace {

constexpr const char* kJournal = "journal";
constexpr const char* kFolders = "folders";

std::string display(const fs::path& path) { return reinterpret_cast<const char*>(path.u8string().c_str()); }

[[noreturn]] void cannotWrite(const fs::path& path, const std::error_code& error) {
    throw EZipError(EZipError::Kind::CannotWrite, "cannot write \"" + display(path) + "\": " + error.message());
}

bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// Removes a file or a folder with everything in it, never descending into a link
// (on Windows a junction reads as a folder: removing it must not empty its target).
void removeTree(const fs::path& path, const StagingFolder::LinkProbe& isLink) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::exists(status)) return;
    const bool link = fs::is_symlink(status) || isLink(path);
    if (!link && fs::is_directory(status)) {
        std::vector<fs::path> children;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            children.push_back(it->path());
        for (const fs::path& child : children) removeTree(child, isLink);
    } else if (!link) {
        allowDeleting(path);
    }
    fs::remove(path, error);
}

// A journal line back to the final path, through real folders only; empty when the
// line is not one this extractor could have written or a folder on the way is gone.
fs::path finalPathOf(const fs::path& base, std::string_view relative, const StagingFolder::LinkProbe& isLink) {
    fs::path path = base;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos)
            return {};
        if (path != base) {
            std::error_code error;
            if (!fs::is_directory(fs::symlink_status(path, error)) || isLink(path)) return {};
        }
        path /= fs::path(std::u8string(segment.begin(), segment.end()));
        start = end + 1;
    }
    return path;
}

}  // namespace

void StagingFolder::recover(const fs::path& base, const LinkProbe& isLink, const Rename& rename) {
    const fs::path folder = base / kName;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (!fs::exists(status)) return;
    if (fs::is_directory(status) && !isLink(folder)) {
        std::ifstream journal(folder / kJournal, std::ios::binary);
        std::string relative;
        for (std::size_t index = 0; std::getline(journal, relative); ++index) {
            const fs::path old = folder / (std::to_string(index) + ".old");
            if (!present(old)) continue;
            const fs::path target = finalPathOf(base, relative, isLink);
            if (target.empty() || present(target)) continue;
            rename(old, target, error);
        }
        std::ifstream notes(folder / kFolders, std::ios::binary);
        std::vector<fs::path> created;
        for (std::string relative; std::getline(notes, relative);)
            if (fs::path path = finalPathOf(base, relative, isLink); !path.empty()) created.push_back(path);
        // Deepest first; a folder that holds anything stays.
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            if (fs::is_directory(fs::symlink_status(*it, error)) && !isLink(*it)) fs::remove(*it, error);
    }
    removeTree(folder, isLink);
}

StagingFolder::StagingFolder(fs::path base, LinkProbe isLink, Rename rename)
    : base_(std::move(base)), folder_(base_ / kName), isLink_(std::move(isLink)), rename_(std::move(rename)) {
    std::error_code error;
    fs::create_directory(folder_, error);
    if (error) cannotWrite(folder_, error);
}

StagingFolder::~StagingFolder() {
    if (keepForRecovery_) return;
    std::error_code ignored;
    // Without the journal a later recover() leaves every final file as it is.
    fs::remove(folder_ / kJournal, ignored);
    removeTree(folder_, isLink_);
}

fs::path StagingFolder::add(fs::path target, std::string relative) {
    const std::string index = std::to_string(files_.size());
    files_.push_back({.part = folder_ / (index + ".part"),
                      .old = folder_ / (index + ".old"),
                      .target = std::move(target),
                      .relative = std::move(relative)});
    return files_.back().part;
}

void StagingFolder::noteCreatedFolder(const std::string& relative) {
    // Not flushed: were the note lost, only an empty folder would stay behind.
    std::ofstream(folder_ / kFolders, std::ios::binary | std::ios::app) << relative << '\n';
}

void StagingFolder::writeJournal() const {
    std::string text;
    for (const Staged& file : files_) text.append(file.relative).append("\n");
    OutputFile journal(folder_ / kJournal);
    journal.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    journal.finish(true);
}

void StagingFolder::commit() {
    writeJournal();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        Staged& file = files_[i];
        std::error_code error;
        if (present(file.target)) {
            rename_(file.target, file.old, error);
            if (error) {
                putBack(i);
                cannotWrite(file.target, error);
            }
            file.movedAside = true;
        }
        rename_(file.part, file.target, error);
        if (error) {
            putBack(i);
            cannotWrite(file.target, error);
        }
        file.placed = true;
    }
}

// Undoes the commit's steps up to and including file `last`, newest first.
void StagingFolder::putBack(std::size_t last) {
    for (std::size_t i = last + 1; i-- > 0;) {
        const Staged& file = files_[i];
        std::error_code error;
        if (file.movedAside) {
            rename_(file.old, file.target, error);
            if (error && file.placed) {
                // Some systems will not rename over a file: make room first.
                fs::remove(file.target, error);
                if (!error) rename_(file.old, file.target, error);
            }
        } else if (file.placed)
            fs::remove(file.target, error);
        if (error && file.movedAside) keepForRecovery_ = true;
    }
}

}  // namespace vantora
