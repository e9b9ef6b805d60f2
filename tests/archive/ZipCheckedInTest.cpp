// Small archives made once by Info-ZIP and 7-Zip and kept beside the fuzz corpus, so
// that the Windows build (where those tools are absent) reads real producers' output too.
#include <gtest/gtest.h>

#include "ZipReader.h"
#include "TestFolder.h"
#include "ZipTestSupport.h"

namespace fs = std::filesystem;
using namespace ziptest;

namespace {

// The sample archives' folder comes from a build-time definition, so the test finds them wherever
// the build places the tree.
const fs::path kArchives = VANTORA_ARCHIVE_SAMPLES;

std::string numbers() {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += std::to_string(i) + "\n";
    return text;
}

// Extracts one sample into a fresh folder and snapshots it. The noise file's content is replaced
// by its length, so expectations compare only its size.
Snapshot extracted(const char* file) {
    vantora::test::TestFolder box;
    vantora::ZipReader reader;
    reader.setPassword(kPassword);
    const auto archive = readFileBytes(kArchives / file);
    reader.openFromMemory(archive);
    reader.setBaseFolder(box.path());
    reader.extractAll();
    reader.close();
    Snapshot files = snapshot(box.path());
    if (files.count("sub/noise.bin") != 0) files["sub/noise.bin"] = std::to_string(files["sub/noise.bin"].size());
    return files;
}

}  // namespace

TEST(CheckedInArchives, ExtractTheSameTree) {
    const Snapshot expected{{"readme.txt", "Vantora\r\nline two\r\n"},
                            {"empty", ""},
                            {"sub", "<dir>"},
                            {"sub/numbers.txt", numbers()},
                            {"sub/noise.bin", "300"}};
    // Four producers and methods must give the same tree, including the empty file and the
    // subfolder.
    for (const char* file : {"infozip-deflate.zip", "infozip-stored.zip", "7z-zipcrypto.zip", "plain.zip"})
        EXPECT_EQ(extracted(file), expected) << file;
    // An archive made from standard input holds one entry named "-".
    EXPECT_EQ(extracted("infozip-stdin.zip"), (Snapshot{{"-", numbers()}}));
}

TEST(CheckedInArchives, AnotherPasswordIsRefused) {
    try {
        // The archive is protected by another password, so extraction must stop with
        // WrongPassword, not with a CRC or damage error.
        extracted("wrong-password.zip");
        FAIL() << "no exception";
    } catch (const vantora::EZipError& e) {
        EXPECT_EQ(e.kind(), vantora::EZipError::Kind::WrongPassword) << e.what();
    }
}
