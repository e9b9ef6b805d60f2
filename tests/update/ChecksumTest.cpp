/*
 * Checks the checksum functions against a one-byte-at-a-time reference built on KrokSumy, which
 * folds each byte into a state that starts at kSumaStart and XORs kSumaStart back in at the end.
 * Fixed answers pin SumaDanych and KrokSumy. Random and patterned inputs check that KrokiSumy's
 * block path and SumaPliku's file reading agree with the reference at every length, alignment and
 * split. A fixture writes each input to a fresh file for the file cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "CRCUnit.h"
#include "TestFolder.h"

namespace fs = std::filesystem;
using vantora::KrokiSumy;
using vantora::KrokSumy;
using vantora::kSumaStart;
using vantora::SumaDanych;
using vantora::SumaPliku;

namespace {

// The definition itself: one table step per byte.
std::uint32_t referenceSteps(std::uint32_t state, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) state = KrokSumy(b, state);
    return state;
}

// Returns the final state XOR kSumaStart, reinterpreted as signed; for empty input that is
// kSumaStart ^ kSumaStart = 0, which matches SumaDanych({}) below.
std::int32_t referenceSum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::int32_t>(referenceSteps(kSumaStart, bytes) ^ kSumaStart);
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Uses a seeded mt19937, so a given seed produces the same bytes on every run; each draw is
// truncated to its low byte.
std::vector<std::uint8_t> randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Produces deterministic bytes with no generator: byte i is (7i + 3) mod 256, giving 3, 10, 17 and
// so on, wrapping at 256.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

class ChecksumFile : public ::testing::Test {
protected:
    fs::path write(const std::vector<std::uint8_t>& bytes) {
        // Names the files f0, f1 and so on from count_, so each call within a test writes a new
        // file.
        const fs::path path = dir_ / fs::path("f").concat(std::to_string(count_++));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    vantora::test::TestFolder scratch_;
    // Declared after scratch_ so it binds to an already constructed folder.
    const fs::path& dir_ = scratch_.path();
    int count_ = 0;
};

}  // namespace

TEST(Checksum, KnownAnswers) {
    EXPECT_EQ(SumaDanych({}), 0);
    EXPECT_EQ(SumaDanych(bytesOf("abc")), -313504377);
    // The same sum viewed as unsigned: -313504377 + 2^32 = 3981462919 = 0xED504D87.
    EXPECT_EQ(static_cast<std::uint32_t>(SumaDanych(bytesOf("abc"))), 0xED504D87u);
    EXPECT_EQ(SumaDanych(bytesOf("The quick brown fox jumps over the lazy dog")), -1713977016);
    EXPECT_EQ(SumaDanych(std::vector<std::uint8_t>{0x00}), 201516108);
    EXPECT_EQ(SumaDanych(std::vector<std::uint8_t>{0xFF}), -270800813);
    EXPECT_EQ(SumaDanych(pattern(102400)), -619528243);
}

TEST(Checksum, StepFollowsTheTableNotCrc32) {
    // The first table word is not CRC-32's 0; a "fixed" table would break every published sum.
    EXPECT_EQ(KrokSumy(0x00, 0), 0xB69A8ED0u);
    // These expectations encode the step rule: the low byte of state XOR byte picks a table word,
    // and state >> 8 is XORed into it. Here 0x100 with byte 0x01 picks index 1 and leaves 0x1; in
    // the next case, 0x12 with 0x12 picks index 0 and leaves 0x00ABCDEF.
    EXPECT_EQ(KrokSumy(0x01, 0x100), 0x41308E15u ^ 0x1u);
    EXPECT_EQ(KrokSumy(0x12, 0xABCDEF12u), vantora::kTablicaSumy[0] ^ 0x00ABCDEFu);
}

// The two-byte path must equal the one-byte definition at every length and
// alignment, from arbitrary states, and however the input is split.
TEST(Checksum, BlockStepsEqualSingleStepsAtEveryLengthAndAlignment) {
    const auto data = randomBytes(600, 1);
    std::mt19937 random(2);
    for (std::size_t align = 0; align < 8; ++align) {
        // Length stops at 520 - align, so every span stays inside the 600-byte buffer, and each
        // case starts from a new random state.
        for (std::size_t length = 0; length + align <= 520; ++length) {
            const std::uint32_t state = random();
            const std::span<const std::uint8_t> part(data.data() + align, length);
            ASSERT_EQ(KrokiSumy(state, part), referenceSteps(state, part)) << "align " << align << " length " << length;
        }
    }
    const std::span<const std::uint8_t> all(data.data(), 301);
    // Continuing from the head state over the rest must equal one pass over all 301 bytes, for
    // every split point from 0 to 301.
    for (std::size_t split = 0; split <= all.size(); ++split) {
        const std::uint32_t head = KrokiSumy(kSumaStart, all.first(split));
        ASSERT_EQ(KrokiSumy(head, all.subspan(split)), referenceSteps(kSumaStart, all)) << split;
    }
}

TEST_F(ChecksumFile, EmptyFileIsZero) { EXPECT_EQ(SumaPliku(write({})), 0); }

TEST_F(ChecksumFile, SizesAroundTheReadBlockMatchTheDefinition) {
    // Covers sizes one short of, equal to and one past kSumaBlok, plus multiples of it, where an
    // error at a read-block boundary would show.
    for (std::size_t size : {std::size_t{3}, vantora::kSumaBlok - 1, vantora::kSumaBlok, vantora::kSumaBlok + 1,
                             2 * vantora::kSumaBlok, 3 * vantora::kSumaBlok + 7}) {
        const auto bytes = randomBytes(size, static_cast<unsigned>(size));
        EXPECT_EQ(SumaPliku(write(bytes)), referenceSum(bytes)) << size;
    }
    // Uses the same 102400-byte pattern as KnownAnswers, so the file sum and the in-memory sum
    // must agree.
    EXPECT_EQ(SumaPliku(write(pattern(102400))), -619528243);
}

TEST_F(ChecksumFile, LargeFileMatchesTheDefinition) {
    const auto bytes = randomBytes(5 * 1024 * 1024 + 13, 7);
    EXPECT_EQ(SumaPliku(write(bytes)), referenceSum(bytes));
}

TEST_F(ChecksumFile, MissingFileRaisesTheOpenError) {
    try {
        SumaPliku(dir_ / "absent");
        FAIL() << "no exception";
    } catch (const fs::filesystem_error& e) {
        // The error must carry ENOENT and the exact path that was requested.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(e.path1(), dir_ / "absent");
    }
}

TEST_F(ChecksumFile, FileOpenForWritingElsewhereCanBeSummed) {
    const fs::path path = write(bytesOf("abc"));
    // A second handle stays open for appending while the sum is taken; nothing is written, so the
    // sum is still that of abc.
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open());
    EXPECT_EQ(SumaPliku(path), -313504377);
}
