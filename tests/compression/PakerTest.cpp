// The packer's text rules and entry points, as the update engine uses them.
#include "CompressionErrors.h"
#include "FileError.h"
#include "LZRW1.h"
#include "PakerUnit.h"
#include "Limits.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestFolder.h"

namespace vantora {
namespace {

using test::Bytes;
using test::bytesOf;

// One text-rule case: text is what SetText receives, and packedText is both what the codec was fed
// and what RozpakujStrumien returns.
struct TextCase {
    const char* name;
    std::string text;
    std::string packedText;  // the bytes that go into the codec
};

class PakerTextRules : public ::testing::TestWithParam<TextCase> {};

TEST_P(PakerTextRules, LinesComeBackWithCrLfAfterEachLine) {
    const TextCase& c = GetParam();
    MemoryStream packed;
    {
        TPaker paker(packed);
        paker.SetText(c.text);
        paker.Pakuj();
    }
    // What went into the codec, unpacked without the text rules.
    MemoryStream raw;
    // Pakuj leaves packed at its end, so it is rewound before the codec reads it.
    packed.seek(0);
    Tlzrw1 component;
    // No mode is passed, so the raw bytes come straight from Decompress of whatever Pakuj wrote.
    test::useStreams(component, packed, raw);
    component.Decompress();
    EXPECT_EQ(raw.str(), c.packedText);
    // RozpakujStrumien gives the same bytes as the bare codec, so unpacking adds no line
    // conversion and all the rules apply while packing. It is called with packed already read to
    // its end, which works because it unpacks the whole stream whatever its position.
    EXPECT_EQ(RozpakujStrumien(packed), c.packedText);
}

// Each lone LF or CR becomes CRLF, and LF followed by CR counts as two breaks. A last line without
// a break gets one, a NUL ends the text there, and bytes above 0x7F pass unchanged. An empty text
// stays empty instead of becoming a lone CRLF.
INSTANTIATE_TEST_SUITE_P(Table, PakerTextRules,
                         ::testing::Values(TextCase{"Empty", "", ""}, TextCase{"LoneLf", "a\nb", "a\r\nb\r\n"},
                                           TextCase{"LoneCr", "a\rb", "a\r\nb\r\n"},
                                           TextCase{"CrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
                                           TextCase{"LfCrIsTwoBreaks", "a\n\rb", "a\r\n\r\nb\r\n"},
                                           TextCase{"EmptyLinesKept", "a\n\n\nb", "a\r\n\r\n\r\nb\r\n"},
                                           TextCase{"OnlyABreak", "\r\n", "\r\n"},
                                           TextCase{"TrailingCr", "a\r", "a\r\n"},
                                           TextCase{"NulEndsTheText", std::string("a\nb\0c\nd", 7), "a\r\nb\r\n"},
                                           TextCase{"LeadingNulIsEmpty", std::string("\0abc", 4), ""},
                                           TextCase{"EightBitBytesUntouched",
                                                    "\xB3\xF3"
                                                    "d\xBF\n\xFF",
                                                    "\xB3\xF3"
                                                    "d\xBF\r\n\xFF\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

class PakerFiles : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (folder_ / name).string(); }
    vantora::test::TestFolder folder_;
    // dir_ is a reference into folder_, so it must stay declared after folder_: members are
    // initialized in declaration order, and declared earlier it would bind to an object not yet
    // constructed.
    const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(PakerFiles, SavedListReadsBackAndReplacesTheOldFile) {
    // A first file is written so that the second call has something to replace.
    PakujDoPliku("old", path("files"));
    const std::string text = "[0]\nPlik=system\\tn.exe\nSuma=-123\n";
    PakujDoPliku(text, path("files"));
    // The longer list replaces "old" entirely and comes back with CRLF after each line.
    EXPECT_EQ(RozpakujPlik(path("files")), "[0]\r\nPlik=system\\tn.exe\r\nSuma=-123\r\n");
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(PakerFiles, EmptyTextPacksZeroBytes) {
    // Even an empty text writes a full header: the tag and a declared size of zero.
    PakujDoPliku("", path("files"));
    MemoryStream file;
    file.loadFromFile(path("files"));
    ASSERT_GE(file.size(), 8);
    // These tag bytes match the Good stream in KnownBytesTest, so PakujDoPliku packs in Good mode.
    EXPECT_EQ(Bytes(file.bytes().begin(), file.bytes().begin() + 8), bytesOf({0x21, 0x48, 0x5A, 0x4C, 0, 0, 0, 0}));
    EXPECT_EQ(RozpakujPlik(path("files")), "");
}

TEST_F(PakerFiles, FileErrorsPropagate) {
    // Both a missing input file and an unwritable destination throw FileError instead of giving an
    // empty text.
    EXPECT_THROW(RozpakujPlik(path("absent")), FileError);
    EXPECT_THROW(PakujDoPliku("x", (dir_ / "no folder" / "files").string()), FileError);
}

TEST(PakerStreams, UnpacksTheWholeStreamWhateverItsPositionAndEndsAtItsEnd) {
    MemoryStream packed;
    {
        TPaker paker(packed);
        paker.SetText("host=http://example.invalid/\n");
        paker.Pakuj();
    }
    // After Pakuj the stream stands at its end.
    ASSERT_EQ(packed.position(), packed.size());
    EXPECT_EQ(RozpakujStrumien(packed), "host=http://example.invalid/\r\n");
    EXPECT_EQ(packed.position(), packed.size());
    // Starting inside the header still yields the whole text, and afterwards the position is again
    // at the end.
    packed.seek(5);
    EXPECT_EQ(RozpakujStrumien(packed), "host=http://example.invalid/\r\n");
    EXPECT_EQ(packed.position(), packed.size());
}

TEST(PakerStreams, PakujWritesAtTheExternalStreamsPosition) {
    MemoryStream packed(bytesOf("JUNK"));
    packed.seek(4);
    // TPaker writes from the stream's current position, so the four bytes already there stay in
    // front of the packed data.
    TPaker paker(packed);
    paker.SetText("a");
    paker.Pakuj();
    EXPECT_EQ(packed.str().substr(0, 8), std::string("JUNK!HZL"));
}

TEST(PakerStreams, ForeignOrDamagedBytesGiveWhatDecodedNotAnError) {
    MemoryStream foreign(bytesOf("<html>404</html>"));
    // Bytes without a known tag give an empty text, and so does a stream with no bytes at all.
    EXPECT_EQ(RozpakujStrumien(foreign), "");
    MemoryStream empty;
    EXPECT_EQ(RozpakujStrumien(empty), "");

    // A Fast stream of two blocks whose second block is cut off: the first block's lines survive.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\r\n";
    MemoryStream plain(bytesOf(text)), packed;
    Tlzrw1 component;
    test::useStreams(component, plain, packed, TCompressMode::Fast);
    component.Compress();
    // The first block ends at 10 plus the length in bytes 8 and 9; cutting five bytes later leaves
    // the second block unfinished.
    const std::size_t firstBlock = 10 + (packed.bytes()[8] | (packed.bytes()[9] << 8));
    packed.setSize(firstBlock + 5);
    const std::string recovered = RozpakujStrumien(packed);
    EXPECT_FALSE(recovered.empty());
    // The unpacker ends the last recovered line with CRLF even where the cut split it, so the
    // final two characters are left out of the comparison with the original text.
    EXPECT_EQ(text.compare(0, recovered.size() - 2, recovered, 0, recovered.size() - 2), 0);
}

}  // namespace
}  // namespace vantora

namespace vantora {
namespace {

// Builds header bytes alone: the tag, then the low 32 bits of size, each low byte first; no body
// follows.
Bytes headerOnly(std::uint32_t tag, std::int64_t size) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(size) >> (8 * i)));
    return out;
}

// The launcher unpacks "host", "info" and "files" in memory with a bound on the
// declared size; a header above it is refused before anything is decoded.
TEST(PakerLimit, DeclaredSizeAboveTheBoundIsRefusedWithItsOwnMessage) {
    constexpr std::int64_t limit = limits::kMaxUnpackedListBytes;
    // Both tags are checked, so the bound applies whichever codec the header names.
    for (const std::uint32_t tag : {Tlzrw1::FastTag, Tlzrw1::GoodTag}) {
        SCOPED_TRACE(tag);
        // A body that would decode to far more than the bound, were it trusted.
        MemoryStream packed(test::concat(headerOnly(tag, limit + 1), Bytes(4000, 0)));
        try {
            // The second argument is the bound; the exact message shows the exception comes from
            // the size check, not from the zero body.
            RozpakujStrumien(packed, limit);
            ADD_FAILURE() << "no exception";
        } catch (const ELzrw1Exception& error) {
            EXPECT_EQ(std::string(error.what()), "Lzrw1 : unpacked size of " + std::to_string(limit + 1) +
                                                     " bytes is above the limit of " + std::to_string(limit) +
                                                     " bytes !");
        }
    }
    // Foreign bytes are no header: they still give an empty text.
    MemoryStream foreign(test::concat(bytesOf("<htm"), headerOnly(0, limit + 1)));
    // The size field says limit + 1 here too, yet with an unknown tag the result is an empty text,
    // not the exception.
    EXPECT_EQ(RozpakujStrumien(foreign, limit), "");
}

TEST(PakerLimit, AHundredThousandEntryListFits) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        // Each entry has seven lines with growing numbers, and i % 97 spreads the paths over 97
        // folder names.
        text.append("[")
            .append(std::to_string(i))
            .append("]\r\nPlik=system\\data\\textures\\characters\\equipment\\folder")
            .append(std::to_string(i % 97));
        text.append("\\file").append(std::to_string(i)).append(".dat\r\nArchiwum=files/").append(std::to_string(i));
        text.append(".zip\r\nWersja=").append(std::to_string(1700000000 + i)).append("\r\nSuma=-");
        text.append(std::to_string(1234567LL * i)).append("\r\nWymagany=1\r\nChroniony=0\r\n");
    }
    // The text must pass 16 MiB (16 << 20 = 16,777,216 bytes) yet stay below the bound, which
    // shows the bound lies above that size.
    ASSERT_GT(text.size(), 16u << 20);
    ASSERT_LT(static_cast<std::int64_t>(text.size()), limits::kMaxUnpackedListBytes);
    // Packed Fast: the bound concerns the declared size, whatever the codec, and Good
    // packing of 17 MB costs about a minute with the sanitizers.
    MemoryStream plain(bytesOf(text)), packed;
    Tlzrw1 component;
    test::useStreams(component, plain, packed, TCompressMode::Fast);
    component.Compress();
    EXPECT_EQ(RozpakujStrumien(packed, limits::kMaxUnpackedListBytes), text);
}

}  // namespace
}  // namespace vantora
