// Every size around the codecs' boundaries (look-ahead, block, advice limit) comes
// back unchanged in both modes, and the header records the size.
#include "LZRW1.h"
#include "MemoryStream.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include "TestFolder.h"

namespace vantora {
namespace {

using test::Bytes;
using test::InputKind;
using test::makeInput;

using RoundTripParam = std::tuple<TCompressMode, InputKind, std::size_t>;

// Each parameter is a mode, an input kind and a size; every combination is packed, its header
// checked, and then unpacked by the same component.
class PackedStreamRoundTrip : public ::testing::TestWithParam<RoundTripParam> {};

TEST_P(PackedStreamRoundTrip, UnpacksToTheSameBytes) {
    const auto [mode, kind, size] = GetParam();
    const Bytes original = makeInput(kind, size);
    MemoryStream input(original), packed, unpacked;
    Tlzrw1 component;
    test::useStreams(component, input, packed, mode);
    const std::int32_t written = component.Compress();
    // Compress returns the count of bytes it wrote, so that count equals the whole packed stream's
    // size.
    ASSERT_EQ(written, packed.size());
    ASSERT_GE(packed.size(), 8);
    const auto header = packed.bytes();
    // Byte 0 differs between the Fast and Good tags.
    EXPECT_EQ(header[0], mode == TCompressMode::Fast ? 0x57 : 0x21);
    // Bytes 4 to 7 hold the input size, low byte first.
    EXPECT_EQ(static_cast<std::size_t>(header[4] | (header[5] << 8) | (header[6] << 16) | (header[7] << 24)), size);

    // Writing left packed at its end, so it is rewound before it serves as input.
    packed.seek(0);
    component.InputStream = &packed;
    component.OutputStream = &unpacked;
    EXPECT_EQ(component.Decompress(), static_cast<std::int32_t>(size));
    EXPECT_TRUE(unpacked.bytes().size() == original.size() &&
                std::equal(original.begin(), original.end(), unpacked.bytes().begin()));
}

// Gives each input kind a word for the generated test names; "?" is reached only for a value
// outside the three named kinds.
std::string kindName(InputKind kind) {
    switch (kind) {
        case InputKind::Text: return "Text";
        case InputKind::Binary: return "Binary";
        case InputKind::Runs: return "Runs";
    }
    return "?";
}

// 32767 to 32769 straddle one 32768-byte block, and 98303 and 98304 end just before or exactly at
// three whole blocks (3 × 32768 = 98304).
INSTANTIATE_TEST_SUITE_P(Sizes, PackedStreamRoundTrip,
                         ::testing::Combine(::testing::Values(TCompressMode::Good, TCompressMode::Fast),
                                            ::testing::Values(InputKind::Text, InputKind::Binary, InputKind::Runs),
                                            ::testing::Values(0, 1, 2, 3, 118, 119, 4095, 4096, 32767, 32768, 32769,
                                                              98303, 98304, 1000003)),
                         [](const auto& info) {
                             // Names join mode, kind and size, for example FastText32768.
                             return std::string(std::get<0>(info.param) == TCompressMode::Fast ? "Fast" : "Good") +
                                    kindName(std::get<1>(info.param)) + std::to_string(std::get<2>(info.param));
                         });

TEST(PackedStreamRoundTrip, FileModeRoundTripAndOneComponentForManyCalls) {
    const vantora::test::TestFolder folder;
    const auto& dir = folder.path();
    const Bytes original = makeInput(InputKind::Text, 70000);
    MemoryStream(original).saveToFile((dir / "plain").string());
    Tlzrw1 component;
    // The same component is reused across a mode change and back, so nothing left from one call
    // may disturb the next.
    for (const TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good, TCompressMode::Fast}) {
        component.CompressMode = mode;
        component.InputFile = (dir / "plain").string();
        component.OutputFile = (dir / "packed").string();
        const std::int32_t written = component.Compress();
        // In file mode Compress still returns the written count, which equals the packed file's
        // size.
        EXPECT_EQ(static_cast<std::uintmax_t>(written), std::filesystem::file_size(dir / "packed"));
        component.InputFile = (dir / "packed").string();
        component.OutputFile = (dir / "unpacked").string();
        EXPECT_EQ(component.Decompress(), static_cast<std::int32_t>(original.size()));
        MemoryStream back;
        back.loadFromFile((dir / "unpacked").string());
        EXPECT_TRUE(std::equal(original.begin(), original.end(), back.bytes().begin(), back.bytes().end()));
    }
    // StatusText reflects the last call, which is a decompression.
    EXPECT_NE(component.StatusText().find("successfully decompressed at"), std::string::npos);
}

TEST(PackedStreamRoundTrip, CompressReadsFromThePositionButRecordsTheTotalSize) {
    // Callers rewind first; a stream left in its middle gives a header whose size
    // disagrees with the body, which the decoder then reports.
    const Bytes original = makeInput(InputKind::Text, 1000);
    MemoryStream input(original), packed, unpacked;
    // Compress reads from here, 600 bytes, while the header records the size of the whole stream.
    input.seek(400);
    Tlzrw1 component;
    test::useStreams(component, input, packed, TCompressMode::Fast);
    component.Compress();
    // 1000 fits in the two low bytes, so bytes 6 and 7 are not read.
    EXPECT_EQ(packed.bytes()[4] | (packed.bytes()[5] << 8), 1000);
    packed.seek(0);
    component.InputStream = &packed;
    component.OutputStream = &unpacked;
    // Decompress returns the 600 bytes the body actually held, not the header's 1000.
    EXPECT_EQ(component.Decompress(), 600);
}

TEST(PackedStreamRoundTrip, DecompressWritesAtTheOutputPosition) {
    const Bytes original = makeInput(InputKind::Text, 300);
    MemoryStream input(original), packed;
    Tlzrw1 component;
    // No mode is given, so the component's default mode is used.
    test::useStreams(component, input, packed);
    component.Compress();
    packed.seek(0);
    MemoryStream unpacked(test::bytesOf("prefix:"));
    // The output stream stands after "prefix:", and the decoded bytes are appended there rather
    // than written over the start.
    unpacked.seek(0, SeekOrigin::End);
    component.InputStream = &packed;
    component.OutputStream = &unpacked;
    component.Decompress();
    std::string expected = "prefix:";
    expected.append(original.begin(), original.end());
    EXPECT_EQ(unpacked.str(), expected);
}

}  // namespace
}  // namespace vantora
