// The memory and file streams that packed data and downloads go through.
#include "FileError.h"
#include "FileStream.h"
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestFolder.h"

namespace vantora {
namespace {

// Writing at an offset overwrites in place. Seeking 2 past the end of 6 bytes gives 8, and the
// write there fills bytes 6 and 7 with zeros.
TEST(MemoryStream, WritesGrowOverwriteAndFillGapsWithZeros) {
    MemoryStream stream;
    EXPECT_EQ(stream.write("abcdef", 6), 6);
    EXPECT_EQ(stream.seek(2), 2);
    EXPECT_EQ(stream.write("XY", 2), 2);
    EXPECT_EQ(stream.str(), "abXYef");
    EXPECT_EQ(stream.seek(2, SeekOrigin::End), 8);
    EXPECT_EQ(stream.write("!", 1), 1);
    EXPECT_EQ(stream.str(), std::string("abXYef\0\0!", 9));
    EXPECT_EQ(stream.position(), 9);
}

TEST(MemoryStream, ReadsStopAtTheEndAndBadSeeksChangeNothing) {
    MemoryStream stream("hello", 5);
    char buffer[8] = {};
    EXPECT_EQ(stream.seek(3), 3);
    EXPECT_EQ(stream.read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    EXPECT_EQ(stream.read(buffer, 8), 0);
    // Negative targets return -1 and leave the position at 5, where the reads stopped; seeking
    // past the end is accepted, but reads there return 0 and the size stays 5.
    EXPECT_EQ(stream.seek(-1), -1);
    EXPECT_EQ(stream.seek(-6, SeekOrigin::Current), -1);
    EXPECT_EQ(stream.position(), 5);
    EXPECT_EQ(stream.seek(100), 100);
    EXPECT_EQ(stream.read(buffer, 8), 0);
    EXPECT_EQ(stream.size(), 5);
}

TEST(MemoryStream, ReleaseHandsOverTheBytesAndEmpties) {
    MemoryStream stream("abc", 3);
    const auto bytes = stream.release();
    EXPECT_EQ(bytes.size(), 3u);
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.position(), 0);
}

class StreamFiles : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (folder_ / name).string(); }
    vantora::test::TestFolder folder_;
    // Initialised after folder_ because members are set up in declaration order; placed above
    // folder_, it would bind to a path not yet created.
    const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(StreamFiles, SaveAndLoadRoundTripAndReplace) {
    MemoryStream("first version", 13).saveToFile(path("f"));
    MemoryStream("second", 6).saveToFile(path("f"));
    MemoryStream loaded;
    loaded.loadFromFile(path("f"));
    EXPECT_EQ(loaded.str(), "second");
    EXPECT_EQ(loaded.position(), 0);
    // Exactly one entry is in the folder, so replacing a file leaves no temporary or backup file
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(StreamFiles, MissingFilesAndFoldersAreFileErrors) {
    MemoryStream stream;
    EXPECT_THROW(stream.loadFromFile(path("absent")), FileError);
    // Saving into a missing folder fails instead of creating the folder.
    EXPECT_THROW(MemoryStream("x", 1).saveToFile((dir_ / "absent" / "f").string()), FileError);
    EXPECT_THROW(FileStream(path("absent"), FileStream::Mode::Read), FileError);
}

TEST_F(StreamFiles, FileStreamWritesSeeksAndReads) {
    FileStream file(path("f"), FileStream::Mode::Create);
    EXPECT_EQ(file.write("0123456789", 10), 10);
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.position(), 10);
    EXPECT_EQ(file.seek(4), 4);
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, 16), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // Reading to the end left the position at 10, so this write appends and grows the file to 12.
    EXPECT_EQ(file.write("ab", 2), 2);
    EXPECT_EQ(file.seek(0), 0);
    EXPECT_EQ(file.read(buffer, 3), 3);
    // The read of 3 left the position at 3, so this write overwrites byte 3 without changing the
    // size.
    EXPECT_EQ(file.write("Z", 1), 1);
    EXPECT_EQ(file.size(), 12);
    EXPECT_EQ(file.seek(0), 0);
    EXPECT_EQ(file.read(buffer, 16), 12);
    EXPECT_EQ(std::string(buffer, 12), "012Z456789ab");
    EXPECT_TRUE(file.close());
    // A closed stream reports -1 from read.
    EXPECT_EQ(file.read(buffer, 1), -1);
}

}  // namespace
}  // namespace vantora
