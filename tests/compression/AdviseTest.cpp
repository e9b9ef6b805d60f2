// Mode advice: the small-input rule, the two samples and their offsets, the
// threshold, and that the input is left as it was found.
#include "CompressionErrors.h"
#include "LZRW1.h"
#include "MemoryStream.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestFolder.h"

namespace vantora {
namespace {

using test::Bytes;
using test::InputKind;
using test::makeInput;

// Noise everywhere except zeros in [32768, 98304): only samples taken at 32768
// and 65536 see the zeros.
Bytes zerosWhereTheSamplesAre(std::size_t size) {
    Bytes data = makeInput(InputKind::Binary, size);
    // Two 32768-byte blocks of zeros, so an input of 98304 bytes has noise only in its first
    // block.
    std::fill(data.begin() + 32768, data.begin() + 98304, 0);
    return data;
}

// One row holds the input bytes, the threshold, and the mode and status text Advise must produce.
struct AdviseCase {
    const char* name;
    Bytes input;
    std::int32_t threshold;
    TCompressMode expected;
    std::string status;
};

class AdviseTable : public ::testing::TestWithParam<AdviseCase> {};

TEST_P(AdviseTable, RecommendsAndExplains) {
    const AdviseCase& c = GetParam();
    MemoryStream input(c.input);
    // Advise samples at fixed offsets wherever the stream stands, and it must put the position
    // back to 1234 afterwards.
    input.seek(1234);
    Tlzrw1 component;
    component.UseStream = true;
    component.InputStream = &input;
    component.Threshold = c.threshold;
    component.CompressMode = TCompressMode::Auto;
    EXPECT_EQ(component.Advise(), c.expected);
    EXPECT_EQ(component.StatusText(), c.status);
    EXPECT_EQ(input.position(), 1234);
    // Below 98304 bytes Advise rewrites CompressMode to Good; larger inputs leave Auto in place.
    const bool small = c.input.size() < 98304;
    EXPECT_EQ(component.CompressMode, small ? TCompressMode::Good : TCompressMode::Auto);
}

// The rows show the rule: Fast exactly when the sampled percentage is below the threshold. Zeros
// give 0%, so a threshold of 40 picks Fast and 0 picks Good; noise gives 100%, so 40 picks Good
// and 101 picks Fast. 98303 bytes is one short of the sampling limit and gets the small-file text.
INSTANTIATE_TEST_SUITE_P(
    Table, AdviseTable,
    ::testing::Values(AdviseCase{"JustBelowTheSampleLimit", Bytes(98303, 0), 40, TCompressMode::Good,
                                 "Lzrw1 recommends GOOD compression :  small file !!"},
                      AdviseCase{"ExactlyThreeBlocksSamplesAtBlocksOneAndTwo", zerosWhereTheSamplesAre(98304), 40,
                                 TCompressMode::Fast, "Lzrw1 recommends FAST compression : 0%."},
                      AdviseCase{"HundredThousandSamplesAtTheSameOffsets", zerosWhereTheSamplesAre(100000), 40,
                                 TCompressMode::Fast, "Lzrw1 recommends FAST compression : 0%."},
                      AdviseCase{"Zeros", Bytes(200000, 0), 40, TCompressMode::Fast,
                                 "Lzrw1 recommends FAST compression : 0%."},
                      AdviseCase{"ZerosWithThresholdZero", Bytes(200000, 0), 0, TCompressMode::Good,
                                 "Lzrw1 recommends GOOD compression : 0%."},
                      AdviseCase{"Noise", makeInput(InputKind::Binary, 200000), 40, TCompressMode::Good,
                                 "Lzrw1 recommends GOOD compression : 100%."},
                      AdviseCase{"NoiseWithThresholdAboveHundred", makeInput(InputKind::Binary, 200000), 101,
                                 TCompressMode::Fast, "Lzrw1 recommends FAST compression : 100%."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Advise, AutoCompressPacksInTheAdvisedModeAndKeepsAuto) {
    MemoryStream input(Bytes(200000, 0)), packed;
    Tlzrw1 component;
    test::useStreams(component, input, packed, TCompressMode::Auto);
    component.Compress();
    // Advise chose Fast for these zeros, so the packed data starts with the Fast format's first
    // tag byte, and the mode is Auto again afterwards.
    EXPECT_EQ(packed.bytes()[0], 0x57);
    EXPECT_EQ(component.CompressMode, TCompressMode::Auto);
}

TEST(Advise, SmallInputTurnsAutoIntoGoodForLaterCalls) {
    MemoryStream input(Bytes(1000, 0)), packed;
    Tlzrw1 component;
    test::useStreams(component, input, packed, TCompressMode::Auto);
    component.Compress();
    // A 1000-byte input counts as a small file: it is packed with the Good format's tag, and
    // CompressMode is left as Good.
    EXPECT_EQ(packed.bytes()[0], 0x21);
    EXPECT_EQ(component.CompressMode, TCompressMode::Good);
}

TEST(Advise, FileModeReportsAMissingFileAndSamplesAnExistingOne) {
    const vantora::test::TestFolder folder;
    const auto& dir = folder.path();
    Tlzrw1 component;
    component.InputFile = (dir / "absent").string();
    try {
        component.Advise();
        ADD_FAILURE() << "Advise succeeded";
    } catch (const ELzrw1Exception& error) {
        // File mode reports a size it cannot read, with the file name appended.
        EXPECT_EQ(std::string(error.what()), "Lzrw1 advise : can not get the size of : " + component.InputFile);
    }
    MemoryStream(Bytes(200000, 0)).saveToFile((dir / "zeros").string());
    component.InputFile = (dir / "zeros").string();
    // The same component samples from the saved file once the file exists.
    EXPECT_EQ(component.Advise(), TCompressMode::Fast);
}

}  // namespace
}  // namespace vantora
