// Hostile and damaged archives: each must fail as a whole with the right kind of
// error, and nothing anywhere in the sandbox may change (not even the good entry
// that comes first in the archive).
#include <gtest/gtest.h>

#include <functional>

#include "ZipNames.h"
#include "ZipReader.h"
#include "TestFolder.h"
#include "ZipTestSupport.h"

namespace fs = std::filesystem;
using namespace ziptest;
using vantora::EZipError;
using Kind = EZipError::Kind;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The archive is built by a function only when its case runs, so one broken builder cannot stop
// the table from loading.
struct HostileCase {
    const char* label;
    std::function<Bytes()> archive;
    Kind expected;
};

// Every bad archive starts with this valid entry, so the test also proves that an earlier good
// entry is never written.
TestEntry good() { return {.name = "good.txt", .content = "fine"}; }

Bytes withBad(TestEntry bad) { return writeZip({good(), std::move(bad)}); }

// The bad entry carries the content "escaped", so any write outside the base would show up in the
// snapshot.
Bytes named(const std::string& name) { return withBad({.name = name, .content = "escaped"}); }

// Offsets of the end record's fields.
std::size_t endRecord(const Bytes& zip) { return zip.size() - 22; }

// Each case lists the error kind it expects. UnsafeName covers names that could leave the base,
// alias another entry or open a device. Damaged covers local headers that disagree with the
// central directory. BadEntry covers data that fails its CRC or size check. NotZip covers input
// without a readable end record.
const HostileCase kCases[] = {
    {"dotdot_slash", [] { return named("../x"); }, Kind::UnsafeName},
    {"dotdot_backslash", [] { return named("..\\x"); }, Kind::UnsafeName},
    {"dotdot_inner", [] { return named("a/../../x"); }, Kind::UnsafeName},
    {"dotdot_inside_base_too", [] { return named("a/../x"); }, Kind::UnsafeName},
    {"absolute", [] { return named("/abs"); }, Kind::UnsafeName},
    {"drive_absolute", [] { return named("C:\\x"); }, Kind::UnsafeName},
    {"drive_relative", [] { return named("C:x"); }, Kind::UnsafeName},
    {"unc", [] { return named("\\\\srv\\share\\x"); }, Kind::UnsafeName},
    {"stream_name", [] { return named("good.txt:hidden"); }, Kind::UnsafeName},
    {"trailing_dot_alias", [] { return named("sub/.. "); }, Kind::UnsafeName},
    {"device_name", [] { return named("sub/nul.txt"); }, Kind::UnsafeName},
    {"device_name_space_before_dot", [] { return named("sub/nul .txt"); }, Kind::UnsafeName},
    {"device_name_oem_superscript", [] { return named("COM\xFD"); }, Kind::UnsafeName},  // CP437 0xFD is U+00B2
    {"symlink",
     [] {
         // Per the ZIP format, the made-by high byte 3 marks a Unix host, and the top 16 bits of
         // the external attributes hold a Unix mode whose file type is symbolic link.
         return withBad({.name = "link", .content = "/etc", .madeBy = 3 << 8, .externalAttributes = 0120777u << 16});
     },
     Kind::UnsafeName},
    {"duplicate", [] { return withBad(good()); }, Kind::UnsafeName},
    {"duplicate_other_case", [] { return named("GOOD.TXT"); }, Kind::UnsafeName},
    {"file_and_folder_clash", [] { return named("good.txt/inner"); }, Kind::UnsafeName},
    {"local_name_differs",
     [] { return withBad({.name = "inside.txt", .content = "x", .localName = "../outside.txt"}); }, Kind::Damaged},
    {"local_method_differs",
     [] {
         // The search starts at offset 4 so it skips the first local header's own signature and
         // lands on the second local header. Clearing the method byte there makes the local header
         // disagree with the central directory.
         Bytes zip = writeZip({good(), {.name = "m.txt", .content = "x"}});
         // Second local header: signature at the start of its entry; method at +8.
         const std::size_t second = std::search(zip.begin() + 4, zip.end(), zip.begin(), zip.begin() + 4) - zip.begin();
         zip[second + 8] = 0;
         return zip;
     },
     Kind::Damaged},
    {"crc_mismatch", [] { return withBad({.name = "bad.txt", .content = "data", .declaredCrc = 0x12345678}); },
     Kind::BadEntry},
    {"crc_mismatch_stored",
     [] { return withBad({.name = "bad.txt", .content = "data", .deflate = false, .declaredCrc = 0x12345678}); },
     Kind::BadEntry},
    {"declared_size_smaller",
     [] { return withBad({.name = "big.bin", .content = std::string(100000, 'z'), .declaredSize = 99999}); },
     Kind::BadEntry},
    {"declared_size_larger",
     [] { return withBad({.name = "big.bin", .content = std::string(1000, 'z'), .declaredSize = 1001}); },
     Kind::BadEntry},
    {"stored_sizes_differ",
     [] { return withBad({.name = "s.bin", .content = "abc", .deflate = false, .declaredSize = 2}); }, Kind::Damaged},
    {"truncated_central_directory",
     [] {
         // Removes ten bytes just before the 22-byte end record, so the central directory ends
         // short of what the end record promises.
         Bytes zip = writeZip({good(), {.name = "second.txt", .content = "x"}});
         zip.erase(zip.end() - 22 - 10, zip.end() - 22);
         return zip;
     },
     Kind::Damaged},
    {"entry_count_too_large",
     [] {
         // The entry counts on this disk (+8) and in total (+10) get low byte 2, while only one
         // central entry exists.
         Bytes zip = writeZip({good()});
         zip[endRecord(zip) + 8] = zip[endRecord(zip) + 10] = 2;
         return zip;
     },
     Kind::Damaged},
    {"unsupported_method", [] { return withBad({.name = "b.bz2", .content = "x", .method = 12}); }, Kind::Unsupported},
    {"wrong_password", [] { return withBad({.name = "p.txt", .content = "secret", .password = "K3Vmq#52r"}); },
     Kind::WrongPassword},
    {"wrong_password_descriptor",
     [] { return withBad({.name = "p.txt", .content = "x", .dataDescriptor = true, .password = "wrong"}); },
     Kind::WrongPassword},
    {"staging_folder_name", [] { return named(".~VTMP/x"); }, Kind::UnsafeName},
    {"bad_entry_in_new_subfolder",
     [] { return withBad({.name = "new/sub/bad.txt", .content = "data", .declaredCrc = 0x12345678}); }, Kind::BadEntry},
    {"file_where_a_folder_is", [] { return named("system"); }, Kind::CannotWrite},
    {"folder_where_a_file_is", [] { return named("system/tn.exe/inner.txt"); }, Kind::CannotWrite},
    {"not_a_zip", [] { return Bytes{'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0}; }, Kind::NotZip},
    {"empty_input", [] { return Bytes{}; }, Kind::NotZip},
    {"cut_in_half",
     [] {
         // Halving the archive also removes the end record, so the reader never finds a directory
         // and reports NotZip rather than Damaged.
         Bytes zip = writeZip({good(), {.name = "second.txt", .content = std::string(5000, 'q')}});
         zip.resize(zip.size() / 2);
         return zip;
     },
     Kind::NotZip},
};

// The table is parameterised, so each case runs in its own sandbox with its label as the test
// name.
class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

}  // namespace

// The base lies two levels down, with outside.txt one level above it. Names that escape by one
// ".." would hit a real file there.
TEST_P(HostileArchive, FailsWholeAndChangesNothing) {
    vantora::test::TestFolder box;
    const fs::path base = box.path() / "game" / "client";
    writeFileBytes(base / "good.txt", "old");
    writeFileBytes(base / "system" / "tn.exe", "exe");
    writeFileBytes(box.path() / "game" / "outside.txt", "outside");
    const Snapshot before = snapshot(box.path());

    // The archive is built before the try, so any failure in the builder itself is not counted as
    // an expected extraction error.
    const Bytes archive = GetParam().archive();
    vantora::ZipReader reader;
    reader.setPassword(kPassword);
    // The open call sits inside the try because NotZip cases fail at open, before any base folder
    // is set.
    try {
        reader.openFromMemory(archive);
        reader.setBaseFolder(base);
        reader.extractAll();
        FAIL() << "extraction succeeded";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.kind(), GetParam().expected) << e.what();
    }
    // Close runs after both outcomes, so the reader is released even when extraction threw.
    reader.close();
    // The snapshot covers the whole sandbox, not just the base, so writes through escaping names
    // are caught too.
    EXPECT_EQ(snapshot(box.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileArchive, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

#ifndef _WIN32
// A folder of the base that is a link to elsewhere must not carry a write outside.
TEST(HostileArchive, ExistingLinkInsideTheBaseIsNotFollowed) {
    // The base's "system" is a real directory symlink to a sibling folder. Following it would put
    // the payload outside the base.
    vantora::test::TestFolder box;
    const fs::path base = box.path() / "base";
    fs::create_directories(base);
    fs::create_directories(box.path() / "elsewhere");
    fs::create_directory_symlink(box.path() / "elsewhere", base / "system");
    const Snapshot before = snapshot(box.path());

    vantora::ZipReader reader;
    reader.setPassword(kPassword);
    const Bytes archive = writeZip({{.name = "system/tn.exe", .content = "payload"}});
    reader.openFromMemory(archive);
    reader.setBaseFolder(base);
    try {
        reader.extractAll();
        FAIL() << "extraction succeeded";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.kind(), Kind::UnsafeName) << e.what();
    }
    EXPECT_EQ(snapshot(box.path()), before);
}
#endif

// Names that stay inside the base folder and how they resolve.
TEST(EntryNames, SafeNamesResolveToTheirSegments) {
    // Segments are the pieces the name resolves to. The directory flag records whether the name
    // ended in a separator.
    struct Case {
        const char* name;
        std::vector<std::string> segments;
        bool directory;
    };
    // Backslashes split like slashes, "." and empty segments drop out, and dots inside a segment
    // are allowed. Names that only begin like device names stay ordinary files.
    const Case cases[] = {
        {"system\\tn.exe", {"system", "tn.exe"}, false},
        {"a/./b//c", {"a", "b", "c"}, false},
        {"data/", {"data"}, true},
        {"..data/x..y", {"..data", "x..y"}, false},
        {"console.txt", {"console.txt"}, false},
        {"com10", {"com10"}, false},
    };
    for (const Case& c : cases) {
        const vantora::EntryPath path = vantora::resolveEntryName(c.name);
        EXPECT_EQ(path.segments, c.segments) << c.name;
        EXPECT_EQ(path.directory, c.directory) << c.name;
    }
}

// Windows reads the Latin-1 superscripts as port numbers: each of these opens a device.
TEST(EntryNames, SuperscriptPortNumbersAreDevices) {
    for (const char* name : {"lpt\xC2\xB9.log", "COM\xC2\xB2", "data/Com\xC2\xB3 .txt"})
        EXPECT_THROW(vantora::resolveEntryName(name), EZipError) << name;
    // Two superscripts after the prefix make the name longer than a device name, so it resolves to
    // one ordinary segment.
    EXPECT_EQ(vantora::resolveEntryName("com\xC2\xB2\xC2\xB2").segments.size(), 1u);
}

TEST(EntryNames, OemNamesDecodeAndBadUtf8IsRefused) {
    // With the flag false, the bytes are read in the OEM code page, so each high byte becomes a
    // two-byte UTF-8 sequence in the result.
    const std::uint8_t oem[] = {'M', 0x84, 'p', 0xFF};
    EXPECT_EQ(vantora::decodeEntryName(oem, false), "M\xC3\xA4p\xC2\xA0");
    const std::uint8_t overlong[] = {0xC0, 0xAF};  // an overlong '/'
    EXPECT_THROW(vantora::decodeEntryName(overlong, true), EZipError);
}
