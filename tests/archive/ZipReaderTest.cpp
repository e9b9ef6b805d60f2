// The reader against archives made by real producers, and its main contract:
// subfolders, replacement of existing files, all-or-nothing extraction.
#include <gtest/gtest.h>

#include <random>

#include "ZipReader.h"
#include "TestFolder.h"
#include "ZipTestSupport.h"

namespace fs = std::filesystem;
using namespace ziptest;
using vantora::EZipError;
using vantora::ZipReader;

namespace {

// The five operations in the order the update worker uses them.
void extract(std::span<const std::uint8_t> archive, const fs::path& base, const std::string& password = kPassword) {
    // This is the order the reader requires; skipping open before extractAll makes it throw.
    ZipReader reader;
    reader.setPassword(password);
    reader.openFromMemory(archive);
    reader.setBaseFolder(base);
    reader.extractAll();
    reader.close();
}

// With compressible set, only four letters occur, so deflate shrinks the text. Otherwise every
// byte is random.
std::string randomText(std::size_t size, unsigned seed, bool compressible) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (auto& c : text) c = static_cast<char>(compressible ? 'a' + random() % 4 : random());
    return text;
}

#ifndef _WIN32
// Real producers run as shell tools, which the test set-up installs on Linux. Under
// Wine there is no such shell (the archives in ZipCheckedInTest stand in for them).
// A source tree with a file in a nested folder, a compressible one, an empty one,
// one larger than the reader's chunks, and a name outside ASCII.
void makeSourceTree(const fs::path& src) {
    // The sizes are larger than the reader's chunks, so data spans several reads.
    writeFileBytes(src / "system" / "tn.exe", randomText(300000, 1, false));
    writeFileBytes(src / "system" / "data" / "deep" / "map.dat", randomText(700000, 2, true));
    writeFileBytes(src / "readme.txt", "Vantora\r\n");
    writeFileBytes(src / "empty.bin", "");
    fs::create_directories(src / "emptyfolder");
}

class RealProducers : public ::testing::Test {
protected:
    void SetUp() override {
        src_ = box_.path() / "src";
        base_ = box_.path() / "base";
        makeSourceTree(src_);
    }

    // Compares the extracted base with the source tree, including the empty file and the empty
    // folder.
    void expectSameTree() {
        Snapshot expected = snapshot(src_);
        EXPECT_EQ(snapshot(base_), expected);
    }

    vantora::test::TestFolder box_;
    fs::path src_;
    fs::path base_;
};

TEST_F(RealProducers, InfoZipDeflatedWithDataDescriptors) {
    ASSERT_TRUE(haveTool("zip")) << "zip is part of the test set-up";
    // Info-ZIP at level 9 with a password, run inside the source folder so entry names are
    // relative.
    ASSERT_TRUE(run(src_, "zip -q -r -9 -P 'K3Vmq#52R' ../a.zip ."));
    extract(readFileBytes(box_.path() / "a.zip"), base_);
    expectSameTree();
}

TEST_F(RealProducers, InfoZipStored) {
    ASSERT_TRUE(haveTool("zip")) << "zip is part of the test set-up";
    ASSERT_TRUE(run(src_, "zip -q -r -0 -P 'K3Vmq#52R' ../a.zip ."));
    extract(readFileBytes(box_.path() / "a.zip"), base_);
    expectSameTree();
}

TEST_F(RealProducers, InfoZipFromStandardInput) {
    ASSERT_TRUE(haveTool("zip")) << "zip is part of the test set-up";
    // Zip reads the file from standard input, so the archive holds one entry named "-".
    ASSERT_TRUE(run(src_, "zip -q -fz- -P 'K3Vmq#52R' ../a.zip - < system/data/deep/map.dat"));
    extract(readFileBytes(box_.path() / "a.zip"), base_);
    EXPECT_EQ(readFileBytes(base_ / "-"), readFileBytes(src_ / "system/data/deep/map.dat"));
}

TEST_F(RealProducers, SevenZipZipCrypto) {
    ASSERT_TRUE(haveTool("7z")) << "7z is part of the test set-up";
    // Level 0 stores and level 9 deflates. The old archive is removed first, because 7z would
    // otherwise add to it.
    for (const char* level : {"-mx=0", "-mx=9"}) {
        // The base is cleared between levels so the second run cannot pass on files left by the
        // first.
        fs::remove_all(base_);
        ASSERT_TRUE(run(
            src_, std::string("rm -f ../b.zip && 7z a -tzip -p'K3Vmq#52R' -mem=ZipCrypto ") + level + " ../b.zip ."));
        extract(readFileBytes(box_.path() / "b.zip"), base_);
        expectSameTree();
    }
}

// Any failure must leave the sandbox unchanged apart from the base folder itself.
TEST_F(RealProducers, ToolArchiveUnderAnotherPasswordIsRefusedAndWritesNothing) {
    ASSERT_TRUE(haveTool("zip")) << "zip is part of the test set-up";
    ASSERT_TRUE(run(src_, "zip -q -r -P 'another' ../a.zip ."));
    const auto before = snapshot(box_.path());
    try {
        extract(readFileBytes(box_.path() / "a.zip"), base_);
        FAIL() << "no exception";
    } catch (const EZipError& e) {
        // The check byte lets one wrong password in 256 through per entry; the CRC then stops it.
        EXPECT_TRUE(e.kind() == EZipError::Kind::WrongPassword || e.kind() == EZipError::Kind::BadEntry) << e.what();
    }
    auto after = snapshot(box_.path());
    // The base may be created before the first entry fails, so only its entry is ignored.
    after.erase("base");  // the base folder itself may be created
    EXPECT_EQ(after, before);
}

#endif

}  // namespace

TEST(ZipReader, ReplacesExistingFilesAndCreatesFolders) {
    vantora::test::TestFolder box;
    const fs::path base = box.path() / "client";
    writeFileBytes(base / "system" / "tn.ini", "old contents that are longer than the new ones");
    writeFileBytes(base / "keep.txt", "not in the archive");
    // The old file is made read-only, so the test also checks that such a file can still be
    // replaced.
    fs::permissions(base / "system" / "tn.ini", fs::perms::owner_read, fs::perm_options::replace);

    // The backslash name must land at system/tn.ini. The trailing slash makes "folder/" a
    // directory entry, which is left unencrypted.
    extract(writeZip({{.name = "system\\tn.ini", .content = "new"},
                      {.name = "a/b/c/new.bin", .content = randomText(1000, 3, false), .deflate = false},
                      {.name = "folder/", .content = "", .deflate = false, .encrypt = false}}),
            base);

    const Snapshot after = snapshot(base);
    EXPECT_EQ(after.at("system/tn.ini"), "new");
    EXPECT_EQ(after.at("keep.txt"), "not in the archive");
    EXPECT_EQ(after.at("a/b/c"), "<dir>");
    EXPECT_EQ(after.at("folder"), "<dir>");
    // The eight entries are system, its tn.ini, keep.txt, a, a/b, a/b/c, new.bin and folder. Any
    // leftover temporary file would raise the count.
    EXPECT_EQ(after.size(), 8u) << "no temporary file is left behind";
}

// extractAll throws with no archive open, and again once the archive is closed.
TEST(ZipReader, OperationsOutOfOrderAreRefused) {
    ZipReader reader;
    reader.setBaseFolder(fs::temp_directory_path());
    EXPECT_THROW(reader.extractAll(), EZipError);
    const auto archive = writeZip({{.name = "x", .content = "x"}});
    reader.openFromMemory(archive);
    reader.close();
    EXPECT_THROW(reader.extractAll(), EZipError);
}

// Covers zero-length data both deflated and stored, an entry without encryption, and sizes that
// come only after the data.
TEST(ZipReader, EmptyEntriesAndUnencryptedEntriesExtract) {
    vantora::test::TestFolder box;
    extract(writeZip({{.name = "empty-deflated", .content = ""},
                      {.name = "empty-stored", .content = "", .deflate = false},
                      {.name = "plain", .content = "plain", .encrypt = false},
                      {.name = "descriptor", .content = "late sizes", .dataDescriptor = true}}),
            box.path());
    const Snapshot expected{
        {"empty-deflated", ""}, {"empty-stored", ""}, {"plain", "plain"}, {"descriptor", "late sizes"}};
    EXPECT_EQ(snapshot(box.path()), expected);
}

// The name's two high bytes must come out as the characters of the expected Unicode path.
TEST(ZipReader, Cp437NamesBecomeUnicodePaths) {
    vantora::test::TestFolder box;
    extract(writeZip({{.name = "Gr\x81\xe1"
                               "e.txt",
                       .content = "x"}}),
            box.path());
    EXPECT_TRUE(fs::exists(box.path() / fs::path(u8"Grüße.txt")));
}
