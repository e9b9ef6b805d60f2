// The extractor's promises around the file system: links are refused even when only
// the platform's attributes reveal them, an archive lands whole or replaces nothing
// when a rename fails partway, and an interrupted extraction leaves nothing behind
// once the next one into the same folder has run.
#include <gtest/gtest.h>

#include <set>

#include "LinkSafety.h"
#include "StagingFolder.h"
#include "TestFolder.h"
#include "ZipReader.h"
#include "ZipTestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace ziptest;
using vantora::EZipError;
using vantora::StagingFolder;
using vantora::ZipReader;
using Kind = EZipError::Kind;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A client folder with two old files and one the archive does not touch.
class ClientFolder : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = box_.path() / "client";
        writeFileBytes(base_ / "a.txt", "old a");
        writeFileBytes(base_ / "system" / "b.txt", "old b");
        writeFileBytes(base_ / "keep.txt", "untouched");
        before_ = snapshot(box_.path());
    }

    // The archive's three files: two replace old ones, one is new in a new folder.
    static Bytes archive() {
        return writeZip({{.name = "a.txt", .content = "new a"},
                         {.name = "system/b.txt", .content = "new b"},
                         {.name = "fresh/c.txt", .content = "new c"}});
    }

    // Extracts `zip`; the kind of the error, or nothing when it succeeded.
    std::optional<Kind> extract(ZipReader& reader, const Bytes& zip) {
        reader.setPassword(kPassword);
        reader.openFromMemory(zip);
        reader.setBaseFolder(base_);
        try {
            reader.extractAll();
        } catch (const EZipError& e) {
            reader.close();
            return e.kind();
        }
        reader.close();
        return std::nullopt;
    }

    Snapshot extracted() const {
        Snapshot after = before_;
        after["client/a.txt"] = "new a";
        after["client/system/b.txt"] = "new b";
        after["client/fresh"] = "<dir>";
        after["client/fresh/c.txt"] = "new c";
        return after;
    }

    vantora::test::TestFolder box_;
    fs::path base_;
    Snapshot before_;
};

// --- Links ---------------------------------------------------------------------

// Junctions and symbolic links cannot be made under Wine, and a real junction reads
// as a plain folder to MinGW's library: the probe stands in for the platform here.
TEST_F(ClientFolder, AFolderOrTargetTheProbeCallsALinkIsNeverWrittenThrough) {
    for (const char* linked : {"system", "a.txt", "system/b.txt"}) {
        SCOPED_TRACE(linked);
        ZipReader reader;
        const fs::path link = base_ / linked;
        reader.setLinkProbe([&](const fs::path& path) { return path == link; });
        EXPECT_EQ(extract(reader, archive()), Kind::UnsafeName);
        EXPECT_EQ(snapshot(box_.path()), before_);
    }
}

#ifdef _WIN32
// The Windows probe itself: a reparse point in the attributes is a link, whatever
// else the attributes say, and the read-only attribute is never cleared through one.
TEST_F(ClientFolder, ReparsePointAttributesMakeALinkOnWindows) {
    const fs::path junction = base_ / "system";
    const vantora::FileAttributesQuery attributes = [&](const fs::path& path) -> std::uint32_t {
        const DWORD real = GetFileAttributesW(path.c_str());
        return path == junction ? real | FILE_ATTRIBUTE_REPARSE_POINT : real;
    };
    EXPECT_TRUE(vantora::isLink(junction, attributes));
    EXPECT_FALSE(vantora::isLink(base_ / "a.txt", attributes));
    EXPECT_FALSE(vantora::isLink(base_ / "absent", attributes));
    EXPECT_FALSE(vantora::isLink(junction)) << "Wine has no reparse points of its own";

    ZipReader reader;
    reader.setLinkProbe([&](const fs::path& path) { return vantora::isLink(path, attributes); });
    EXPECT_EQ(extract(reader, archive()), Kind::UnsafeName);
    EXPECT_EQ(snapshot(box_.path()), before_);
}

TEST_F(ClientFolder, ReadOnlyIsClearedOnTheFileButNeverThroughALink) {
    const fs::path file = base_ / "a.txt";
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const vantora::FileAttributesQuery asLink = [](const fs::path& path) -> std::uint32_t {
        return GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_REPARSE_POINT;
    };
    EXPECT_FALSE(vantora::allowDeleting(file, asLink));
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(vantora::allowDeleting(file));
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}
#endif

// --- All or nothing --------------------------------------------------------------

struct FailingStep {
    const char* label;
    const char* from;  // the rename that fails, relative to the base ("" = any)
    const char* to;
};

class RenameFailure : public ClientFolder, public ::testing::WithParamInterface<FailingStep> {};

// A rename that fails partway (on Windows: a file the running game holds open) puts
// every file already replaced back as it was.
TEST_P(RenameFailure, PutsBackEveryFileAlreadyReplaced) {
    const FailingStep& step = GetParam();
    auto relative = [&](const fs::path& path) {
        const fs::path inside = path.lexically_relative(base_);
        return inside.generic_string();
    };
    ZipReader reader;
    bool failed = false;
    reader.setRename([&](const fs::path& from, const fs::path& to, std::error_code& error) {
        const bool fromMatches = std::string(step.from).empty() || relative(from) == step.from;
        const bool toMatches = std::string(step.to).empty() || relative(to) == step.to;
        if (!failed && fromMatches && toMatches) {
            failed = true;  // once: putting the old file back must work
            error = std::make_error_code(std::errc::permission_denied);
            return;
        }
        fs::rename(from, to, error);
    });
    EXPECT_EQ(extract(reader, archive()), Kind::CannotWrite);
    EXPECT_EQ(snapshot(box_.path()), before_);
}

INSTANTIATE_TEST_SUITE_P(Table, RenameFailure,
                         ::testing::Values(FailingStep{"MovingTheSecondOldFileAside", "system/b.txt", ""},
                                           FailingStep{"PlacingTheSecondFile", "", "system/b.txt"},
                                           FailingStep{"PlacingTheLastFileInANewFolder", "", "fresh/c.txt"}),
                         [](const auto& info) { return std::string(info.param.label); });

#ifdef _WIN32
// The real case: the game holds a file open without delete sharing, so it cannot be
// renamed away. Nothing else may change either.
TEST_F(ClientFolder, AFileHeldOpenByAnotherProgramReplacesNothing) {
    const fs::path held = base_ / "system" / "b.txt";
    HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ZipReader reader;
    const auto result = extract(reader, archive());
    CloseHandle(handle);
    EXPECT_EQ(result, Kind::CannotWrite);
    EXPECT_EQ(snapshot(box_.path()), before_);

    // Once the file is free, the same archive lands whole.
    ZipReader again;
    EXPECT_EQ(extract(again, archive()), std::nullopt);
    EXPECT_EQ(snapshot(box_.path()), extracted());
}
#endif

// --- Interrupted extractions ------------------------------------------------------

// What a process killed in the middle of its commit leaves: the journal, an old file
// moved aside whose new file never arrived, an old file whose new one did, and a
// staged file never placed. A hostile journal line must not put anything outside.
TEST_F(ClientFolder, NextExtractionPutsBackOldFilesWhoseFinalFileIsMissingAndRemovesTheRest) {
    const fs::path staging = base_ / StagingFolder::kName;
    fs::remove(base_ / "system" / "b.txt");
    writeFileBytes(staging / "1.old", "old b");  // moved aside, its new file not yet placed
    writeFileBytes(staging / "0.old", "older a");  // a.txt was already replaced
    writeFileBytes(staging / "2.part", "staged c");
    writeFileBytes(staging / "3.old", "escaped");
    writeFileBytes(staging / "journal", "a.txt\nsystem/b.txt\nfresh/c.txt\n../outside.txt\n");

    ZipReader reader;
    EXPECT_EQ(extract(reader, writeZip({{.name = "keep.txt", .content = "untouched"}})), std::nullopt);
    EXPECT_EQ(snapshot(box_.path()), before_);
}

#ifndef _WIN32
// A child process is killed in the middle of its commit, as closing the launcher's
// window ends it: the first file is already replaced, the second one's old copy is
// moved aside and its new copy not yet placed, the third is still staged and its new
// folder empty. The next extraction into the folder (of another archive) loses no
// file and leaves nothing.
TEST_F(ClientFolder, AProcessKilledMidCommitLosesNoFileOnceTheNextExtractionHasRun) {
    const Bytes zip = archive();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        ZipReader reader;
        reader.setRename([&](const fs::path& from, const fs::path& to, std::error_code& error) {
            if (to == base_ / "system" / "b.txt") {
                const char byte = 1;
                if (write(ready[1], &byte, 1) == 1)
                    for (;;) pause();  // until the parent kills it
                _exit(3);
            }
            fs::rename(from, to, error);
        });
        extract(reader, zip);
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    const bool reached = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(reached) << "the child never reached its commit";
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(fs::exists(base_ / "system" / "b.txt"));
    ASSERT_TRUE(fs::exists(base_ / StagingFolder::kName));
    ASSERT_TRUE(fs::exists(base_ / "fresh"));

    ZipReader next;
    EXPECT_EQ(extract(next, writeZip({{.name = "keep.txt", .content = "untouched"}})), std::nullopt);
    Snapshot expected = before_;
    expected["client/a.txt"] = "new a";  // replaced before the kill: a whole new file
    EXPECT_EQ(snapshot(box_.path()), expected);

    // And the archive itself still lands whole afterwards.
    EXPECT_EQ(extract(next, zip), std::nullopt);
    EXPECT_EQ(snapshot(box_.path()), extracted());
}
#endif

}  // namespace
