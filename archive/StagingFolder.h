// The staging folder of an extraction, "<base>/.~vtmp", and the all-or-nothing
// commit of the files staged in it.
//
// Every entry is written to "<index>.part" in the staging folder. The commit writes
// a journal (one line per staged file: its path relative to the base folder, '/'
// between folders) and flushes it to disk, then for each file in turn moves the old
// file aside to "<index>.old" and the staged one onto the final name. When a step
// fails, every file already placed is put back as it was (old files return, new
// ones are removed), and the failure is raised as EZipError (CannotWrite).
//
// A process that ends in the middle (the launcher's window closed during a
// download) leaves the folder behind; recover() at the start of the next extraction
// into the same base folder puts back every old file whose final file is missing
// (so a file is never lost: it is either the old or the new one), removes the
// folders the interrupted extraction created and left empty (they are noted in the
// staging folder as they are made), and removes the rest. One extraction per base
// folder at a time.
//
// Links are never followed: the staging folder is removed link by link, and an old
// file is put back only through real folders.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace vantora {

class StagingFolder {
public:
    static constexpr const char* kName = ".~vtmp";

    using LinkProbe = std::function<bool(const std::filesystem::path&)>;
    using Rename =
        std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error)>;

    // Puts back what an interrupted extraction moved aside and removes what it left.
    static void recover(const std::filesystem::path& base, const LinkProbe& isLink, const Rename& rename);

    // Creates the folder (which recover() has emptied); throws EZipError (CannotWrite).
    StagingFolder(std::filesystem::path base, LinkProbe isLink, Rename rename);
    // Removes the folder, unless a failed put-back left an old file that only it still holds.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // A fresh staged file for the final path `target`, `relative` to the base ('/' between folders).
    std::filesystem::path add(std::filesystem::path target, std::string relative);

    // Notes a folder the extraction has just created, `relative` to the base.
    void noteCreatedFolder(const std::string& relative);

    // Moves every staged file onto its final name, all or nothing; throws EZipError (CannotWrite).
    void commit();

private:
    struct Staged {
        std::filesystem::path part;
        std::filesystem::path old;
        std::filesystem::path target;
        std::string relative;
        bool movedAside = false;
        bool placed = false;
    };

    void writeJournal() const;
    void putBack(std::size_t last);

    std::filesystem::path base_;
    std::filesystem::path folder_;
    LinkProbe isLink_;
    Rename rename_;
    std::vector<Staged> files_;
    bool keepForRecovery_ = false;
};

}  // namespace vantora
