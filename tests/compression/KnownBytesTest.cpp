// The exchanged format byte for byte: what the update hosts publish and read.
#include "LZRW1.h"
#include "LZRW1KH.h"
#include "Lzh.h"
#include "MemoryStream.h"
#include "PakerUnit.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include "TestFolder.h"

namespace vantora {
namespace {

using test::Bytes;
using test::bytesOf;
using test::repeated;

// One row of the block table: input is what CompressBlock receives, and block is the exact bytes
// it must produce and that DecompressBlock must turn back into input.
struct BlockCase {
    const char* name;
    Bytes input;
    Bytes block;
};

class LzrwBlockKnownBytes : public ::testing::TestWithParam<BlockCase> {};

TEST_P(LzrwBlockKnownBytes, CompressesToTheExchangedBlockAndBack) {
    const BlockCase& c = GetParam();
    TLZR codec;
    // The buffer gets CompressSlack extra bytes because a block can come out longer than its
    // input: the stored cases turn three input bytes into four.
    Bytes packed(c.input.size() + TLZR::CompressSlack);
    const std::uint16_t length = codec.CompressBlock(c.input.data(), c.input.size(), packed.data());
    // CompressBlock returns how many bytes it wrote, so trimming to that count lets the whole
    // vector be compared with the expected block.
    packed.resize(length);
    EXPECT_EQ(packed, c.block);

    // The destination is sized for a full BlockSize and then trimmed to the count DecompressBlock
    // returns.
    Bytes unpacked(TLZR::BlockSize);
    unpacked.resize(codec.DecompressBlock(c.block.data(), c.block.size(), unpacked.data()));
    EXPECT_EQ(unpacked, c.input);
}

// Every case that is not coded is the flag byte 0x80 followed by the input unchanged, so the empty
// input becomes the single byte 0x80.
INSTANTIATE_TEST_SUITE_P(
    Table, LzrwBlockKnownBytes,
    ::testing::Values(BlockCase{"Empty", {}, bytesOf({0x80})},
                      BlockCase{"OneByteStored", bytesOf({0x41}), bytesOf({0x80, 0x41})},
                      BlockCase{"ThreeBytesStored", bytesOf({0x78, 0x0D, 0x0A}), bytesOf({0x80, 0x78, 0x0D, 0x0A})},
                      BlockCase{"ThreeEqualBytesStored", repeated(3, 0x78), bytesOf({0x80, 0x78, 0x78, 0x78})},
                      BlockCase{"SixteenEqualBytesAreOneRun", repeated(16, 0x78),
                                bytesOf({0x40, 0x80, 0x00, 0x00, 0x00, 0x00, 0x78})},
                      BlockCase{"FifteenEqualBytesAreLiteralAndCopy", repeated(15, 0x78),
                                bytesOf({0x40, 0x40, 0x00, 0x78, 0x00, 0x1B})},
                      BlockCase{"FiveThousandEqualBytesAreTwoRuns", repeated(5000, 0x78),
                                bytesOf({0x40, 0xC0, 0x00, 0x00, 0x0F, 0xEF, 0x78, 0x00, 0x03, 0x79, 0x78})},
                      BlockCase{"RepeatedTripleIsLiteralsAndCopy",
                                bytesOf({0x61, 0x62, 0x63, 0x61, 0x62, 0x63, 0x61, 0x62, 0x63}),
                                bytesOf({0x40, 0x10, 0x00, 0x61, 0x62, 0x63, 0x00, 0x33})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzrwBlockDecoding, StoredBlockGivesItsBytesAndLengthOneGivesNothing) {
    TLZR codec;
    Bytes out(TLZR::BlockSize);
    const Bytes stored = bytesOf({0x80, 1, 2, 3, 4, 5});
    // The flag 0x80 marks a stored block, so the five bytes after it are copied as they are and
    // the returned length is the block size minus one.
    ASSERT_EQ(codec.DecompressBlock(stored.data(), stored.size(), out.data()), 5);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), bytesOf({1, 2, 3, 4, 5}));
    const Bytes flagOnly = bytesOf({0x40});
    // A block that holds only a coded flag, with no control word or items, decodes to zero bytes.
    EXPECT_EQ(codec.DecompressBlock(flagOnly.data(), flagOnly.size(), out.data()), 0);
}

TEST(LzrwBlockDecoding, OverlappingCopyRepeatsThePreviousByte) {
    TLZR codec;
    Bytes out(TLZR::BlockSize);
    // Literal 'z', then offset 1 length 18 (key 0x001F); any flag but 0x80 means coded.
    const Bytes block = bytesOf({0x17, 0x40, 0x00, 0x7A, 0x00, 0x1F});
    // The copy reaches back one byte while it writes, so each new byte repeats the one just
    // written: one literal plus 18 copied bytes give 19 equal bytes.
    ASSERT_EQ(codec.DecompressBlock(block.data(), block.size(), out.data()), 19);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 19), repeated(19, 0x7A));
}

TEST(LzrwBlockCoding, FullGroupOfSixteenItemsEndsWithoutAnotherControlWord) {
    // Fifteen distinct literals and one run: exactly sixteen items.
    Bytes input;
    // Letters A to O are all different, so none of the first fifteen items can be coded as a copy
    // or run.
    for (int i = 0; i < 15; ++i) input.push_back(static_cast<std::uint8_t>('A' + i));
    const Bytes run = repeated(40, 0x2E);
    input.insert(input.end(), run.begin(), run.end());
    TLZR codec;
    Bytes packed(input.size() + TLZR::CompressSlack);
    const std::uint16_t length = codec.CompressBlock(input.data(), input.size(), packed.data());
    // The expected 22 bytes are one flag byte, a two-byte control word, fifteen literal bytes and
    // four bytes for the run; a second control word after the sixteenth item would add two more.
    ASSERT_EQ(length, 1 + 2 + 15 + 4);
    // Only one bit of the control word is set, for the single coded item.
    EXPECT_EQ(packed[1], 0x00);
    EXPECT_EQ(packed[2], 0x01);
}

// One row of the stream table: packed is the whole stream Tlzrw1 writes in the given mode, header
// included.
struct StreamCase {
    const char* name;
    TCompressMode mode;
    Bytes input;
    Bytes packed;
};

class PackedStreamKnownBytes : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PackedStreamKnownBytes, PacksToTheExchangedStreamAndBack) {
    const StreamCase& c = GetParam();
    MemoryStream input(c.input), packed;
    Tlzrw1 component;
    test::useStreams(component, input, packed, c.mode);
    // Compress returns the number of bytes it wrote, header included, so that number must equal
    // the full expected stream's size.
    EXPECT_EQ(component.Compress(), static_cast<std::int32_t>(c.packed.size()));
    EXPECT_EQ(Bytes(packed.bytes().begin(), packed.bytes().end()), c.packed);

    // Decompression starts from a fresh stream of the expected bytes rather than from packed, so
    // this half of the check does not depend on what Compress produced.
    MemoryStream source(c.packed), unpacked;
    component.InputStream = &source;
    component.OutputStream = &unpacked;
    // Decompress returns the number of unpacked bytes.
    EXPECT_EQ(component.Decompress(), static_cast<std::int32_t>(c.input.size()));
    EXPECT_EQ(Bytes(unpacked.bytes().begin(), unpacked.bytes().end()), c.input);
}

// The first eight bytes are the mode's four-byte tag and the input size, low byte first. In Fast
// mode a two-byte block length follows, then a block as in the block table. The Good body is the
// same four bytes as the LetterAndLineBreak case of LzhKnownBytes.
INSTANTIATE_TEST_SUITE_P(
    Table, PackedStreamKnownBytes,
    ::testing::Values(StreamCase{"FastEmpty",
                                 TCompressMode::Fast,
                                 {},
                                 bytesOf({0x57, 0x52, 0x5A, 0x4C, 0, 0, 0, 0, 0x01, 0x00, 0x80})},
                      StreamCase{"FastLineOfText", TCompressMode::Fast, bytesOf({0x78, 0x0D, 0x0A}),
                                 bytesOf({0x57, 0x52, 0x5A, 0x4C, 3, 0, 0, 0, 0x04, 0x00, 0x80, 0x78, 0x0D, 0x0A})},
                      StreamCase{"GoodLineOfText", TCompressMode::Good, bytesOf({0x78, 0x0D, 0x0A}),
                                 bytesOf({0x21, 0x48, 0x5A, 0x4C, 3, 0, 0, 0, 0x04, 0xCC, 0xE5, 0x80})}),
    [](const auto& info) { return std::string(info.param.name); });

struct LzhCase {
    const char* name;
    Bytes input;
    Bytes coded;
};

class LzhKnownBytes : public ::testing::TestWithParam<LzhCase> {};

TEST_P(LzhKnownBytes, EncodesToTheExchangedBitsAndBack) {
    const LzhCase& c = GetParam();
    TLZH codec;
    Bytes coded;
    MemorySource source(c.input);
    VectorSink sink(coded);
    // EncodeStream returns the number of input bytes it consumed.
    EXPECT_EQ(codec.EncodeStream(source, sink), static_cast<std::int64_t>(c.input.size()));
    EXPECT_EQ(sink.flushed(), c.coded);

    Bytes decoded;
    MemorySource codedSource(c.coded);
    VectorSink decodedSink(decoded);
    // DecodeStream is given the number of bytes it must produce.
    codec.DecodeStream(static_cast<std::int64_t>(c.input.size()), codedSource, decodedSink);
    EXPECT_EQ(decodedSink.flushed(), c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LzhKnownBytes,
    ::testing::Values(LzhCase{"LetterAndLineBreak", bytesOf({0x78, 0x0D, 0x0A}), bytesOf({0x04, 0xCC, 0xE5, 0x80})},
                      LzhCase{"TwoLetters", bytesOf({0x61, 0x62}), bytesOf({0xF6, 0xFB, 0x80})},
                      LzhCase{"TenEqualLetters", repeated(10, 0x61), bytesOf({0xF6, 0xC9, 0x00, 0x00})},
                      LzhCase{"TenSpacesMatchTheWindow", repeated(10, 0x20), bytesOf({0x93, 0x00, 0x00})}),
    [](const auto& info) { return std::string(info.param.name); });

// Even with nothing to code, the encoder emits output; the test accepts one or two flushed bytes
// rather than pinning the exact bits.
TEST(LzhCoding, EmptyInputStillCodesOneSymbol) {
    TLZH codec;
    Bytes coded;
    MemorySource source({});
    VectorSink sink(coded);
    EXPECT_EQ(codec.EncodeStream(source, sink), 0);
    const std::size_t size = sink.flushed().size();
    EXPECT_TRUE(size == 1 || size == 2) << size;
}

TEST(LzrwStreamLayout, BlockBoundariesEndWithTheEmptyOrShortBlock) {
    for (const std::size_t size : {std::size_t{32768}, std::size_t{32769}}) {
        Bytes data(size);
        // The bytes follow a pattern of their index, so the content is not one long run.
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 7919u) >> 3);
        MemoryStream input(data), packed;
        Tlzrw1 component;
        test::useStreams(component, input, packed, TCompressMode::Fast);
        component.Compress();
        const auto bytes = packed.bytes();
        // Bytes 8 and 9, right after the eight header bytes, hold the first block's length, low
        // byte first.
        const std::size_t first = bytes[8] | (bytes[9] << 8);
        const Bytes tail(bytes.begin() + 10 + static_cast<std::ptrdiff_t>(first), bytes.end());
        // 32768 bytes fill the first block exactly, so the stream ends with an empty block: length
        // 1 and the stored flag alone.
        if (size == 32768) {
            EXPECT_EQ(tail, bytesOf({0x01, 0x00, 0x80}));
        } else {
            // With one more byte, the last block is stored: length 2, the flag and the final input
            // byte.
            EXPECT_EQ(tail, bytesOf({0x02, 0x00, 0x80, data.back()}));
        }
    }
}

TEST(PackerKnownBytes, OneLetterTextMakesTheTwelveByteFile) {
    const vantora::test::TestFolder folder;
    const auto file = folder / "files";
    // The text "x" gets a line break appended, so the file holds the Good packing of x, CR and LF,
    // the same twelve bytes as the GoodLineOfText stream case.
    PakujDoPliku("x", file.string());
    Bytes content;
    {
        std::ifstream in(file, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(content, bytesOf({0x21, 0x48, 0x5A, 0x4C, 0x03, 0, 0, 0, 0x04, 0xCC, 0xE5, 0x80}));
    // Unpacking the file gives the text back with its CRLF.
    EXPECT_EQ(RozpakujPlik(file.string()), "x\r\n");
}

}  // namespace
}  // namespace vantora
