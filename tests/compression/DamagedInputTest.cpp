// Damaged, truncated and foreign packed data: stream mode returns what decoded,
// file mode reports the error and leaves no output file; nothing is trusted.
#include "CompressionErrors.h"
#include "LZRW1.h"
#include "MemoryStream.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include "TestFolder.h"

namespace vantora {
namespace {

using test::Bytes;
using test::bytesOf;
using test::InputKind;
using test::makeInput;

// The exact texts of the Fast and Good decoders' size-mismatch errors.
const char* const FastSizeMessage = "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !";
const char* const GoodSizeMessage = "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !";

// Packs original in stream mode and returns the packed bytes, header included.
Bytes pack(const Bytes& original, TCompressMode mode) {
    MemoryStream input(original), packed;
    Tlzrw1 component;
    test::useStreams(component, input, packed, mode);
    component.Compress();
    return packed.release();
}

// Eight bytes: the tag, then the size, each little-endian; a negative size is written as its two's
// complement, so -1 becomes four 0xFF bytes.
Bytes header(std::uint32_t tag, std::int32_t size) {
    Bytes out(8);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(tag >> (8 * i));
        out[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(size) >> (8 * i));
    }
    return out;
}

// Each test gets its own scratch folder, and dir_ is bound only after folder_ is built.
class DamagedInput : public ::testing::Test {
protected:
    vantora::test::TestFolder folder_;
    const std::filesystem::path& dir_ = folder_.path();

    // Stream mode: never throws; returns the bytes that came out.
    static Bytes unpackStream(const Bytes& packed, std::int32_t* result = nullptr) {
        MemoryStream input(packed), output;
        Tlzrw1 component;
        test::useStreams(component, input, output);
        const std::int32_t produced = component.Decompress();
        // The return value must equal the number of bytes actually written, whatever the input.
        EXPECT_EQ(produced, output.size());
        if (result) *result = produced;
        return output.release();
    }

    // File mode: the error message, or "" when it succeeded (then `out` holds the bytes).
    // Only the compression units' own exceptions count; `raisedBy` names the unit's
    // class ("Lzrw1", "LZRW1KH" or "LZH").
    std::string unpackFile(const Bytes& packed, Bytes* out = nullptr, std::string* raisedBy = nullptr) {
        // The same two names in the test's folder are used on every call, so each call overwrites
        // the previous input.
        const auto in = dir_ / "in";
        const auto target = dir_ / "out";
        MemoryStream(packed).saveToFile(in.string());
        Tlzrw1 component;
        component.InputFile = in.string();
        component.OutputFile = target.string();
        // Every caught error first checks that no partial output file was left, then records which
        // unit raised it.
        auto failed = [&](const char* unit, const std::exception& error) {
            EXPECT_FALSE(std::filesystem::exists(target)) << "output left behind after: " << error.what();
            if (raisedBy) *raisedBy = unit;
            return std::string(error.what());
        };
        // Any other exception type escapes and fails the test.
        try {
            component.Decompress();
        } catch (const ELzrw1Exception& error) {
            return failed("Lzrw1", error);
        } catch (const ELzrw1KHCompressor& error) {
            return failed("LZRW1KH", error);
        } catch (const ElzhException& error) {
            return failed("LZH", error);
        }
        // On success the output file is read back into out.
        MemoryStream back;
        back.loadFromFile(target.string());
        if (out) *out = back.release();
        return "";
    }
};

// Cuts the packed data at every length from 0 up to one short of full, for Fast and for Good data,
// and decodes each cut in both stream and file mode.
TEST_F(DamagedInput, TruncationAtEverySplitPointIsReportedOrHarmless) {
    const Bytes original = makeInput(InputKind::Text, 300);
    for (const TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good}) {
        const Bytes packed = pack(original, mode);
        for (std::size_t cut = 0; cut < packed.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " cut " << cut);
            const Bytes truncated(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
            const Bytes streamed = unpackStream(truncated);
            if (mode == TCompressMode::Fast) {
                // Whole blocks or nothing: never bytes that were not in the input.
                EXPECT_TRUE(streamed.empty() || streamed == original);
            }
            Bytes fromFile;
            std::string raisedBy;
            const std::string error = unpackFile(truncated, &fromFile, &raisedBy);
            if (error.empty()) {
                // Only a cut through the zero padding of the final byte can decode fully.
                EXPECT_EQ(fromFile, original);
                continue;
            }
            // A cut header or Fast block is a short read; a cut Good body runs dry before its size.
            const std::string expected = cut < 8 || mode == TCompressMode::Fast
                                             ? "Lzrw1 : Error reading from input file : " + (dir_ / "in").string()
                                             : std::string(GoodSizeMessage);
            // Whatever the cut, the only exception expected is the component's own, never one from
            // the block decoders.
            EXPECT_EQ(raisedBy, "Lzrw1");
            EXPECT_EQ(error, expected);
        }
    }
}

// Bytes 8 onward are the body; each one is changed in turn by flipping its low bit, its high bit
// and then all its bits.
TEST_F(DamagedInput, FlippedBytesNeverEscapeTheBuffers) {
    const Bytes original = makeInput(InputKind::Text, 2000);
    for (const TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good}) {
        const Bytes packed = pack(original, mode);
        for (std::size_t at = 8; at < packed.size(); ++at) {
            for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
                Bytes damaged = packed;
                damaged[at] ^= mask;
                const Bytes out = unpackStream(damaged);
                // The size field was left alone, so no output may pass it.
                const std::size_t limit = original.size();
                EXPECT_LE(out.size(), limit) << "flipped " << int(mask) << " at " << at;
            }
        }
    }
}

// One damaged stream: what file mode must report (empty for success) and how many bytes stream
// mode must still return.
struct BadStream {
    const char* name;
    Bytes packed;
    std::string fileError;  // with "@" standing for the input file name
    std::size_t streamBytes;
};

// Uses the DamagedInput fixture's folder and helpers, with a table row as the parameter.
class DamagedStreamTable : public DamagedInput, public ::testing::WithParamInterface<BadStream> {};

TEST_P(DamagedStreamTable, StreamModeKeepsWhatDecodedAndFileModeReports) {
    const BadStream& c = GetParam();
    EXPECT_EQ(unpackStream(c.packed).size(), c.streamBytes);
    std::string expected = c.fileError;
    // Only the first @ is replaced, and no row holds more than one.
    if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, (dir_ / "in").string());
    EXPECT_EQ(unpackFile(c.packed), expected);
}

Bytes fastWithWrongSize() {
    Bytes packed = pack(bytesOf("hello"), TCompressMode::Fast);
    // Byte 4 is the low byte of the size field, so 5 becomes 6. Stream mode still yields the 5
    // decoded bytes, and file mode reports the mismatch.
    packed[4] = 6;
    return packed;
}

Bytes goodWithTrailingBytes() { return test::concat(pack(bytesOf("hello"), TCompressMode::Good), bytesOf("garbage")); }

Bytes fastWithNegativeSize() {
    Bytes packed = pack(bytesOf("hello"), TCompressMode::Fast);
    // All four size bytes set to 0xFF declare -1, so nothing may come out.
    packed[4] = packed[5] = packed[6] = packed[7] = 0xFF;
    return packed;
}

// 100,000 zeros in four blocks, the size field set to `size`, the last block cut
// short: the output must stop where the size is passed, long before the cut.
Bytes fastDeclaringLessThanItsBlocks(std::int32_t size) {
    // 100000 zeros fill three blocks of 32768 bytes and a fourth of 1696.
    Bytes packed = pack(Bytes(100000, 0), TCompressMode::Fast);
    const Bytes field = header(0, size);
    // Only bytes 4 to 7 are copied, so the tag stays as packed and only the declared size changes.
    std::copy(field.begin() + 4, field.end(), packed.begin() + 4);
    // Dropping two bytes cuts the last block short. Size 40000 must stop after the first block's
    // 32768 bytes, and size 0 before any output.
    packed.resize(packed.size() - 2);
    return packed;
}

// A Good stream of one long match, the size field one byte short of it: the decoder
// ends inside the match, and nothing past the size may come out.
Bytes goodEndingInsideAMatch() {
    Bytes packed = pack(Bytes(1000, 'a'), TCompressMode::Good);
    // 999 is 0x03E7: the low byte goes to byte 4 and the high byte to byte 5; bytes 6 and 7 are
    // already zero because 1000 fits in two bytes.
    packed[4] = static_cast<std::uint8_t>(999 & 0xFF);
    packed[5] = static_cast<std::uint8_t>(999 >> 8);
    return packed;
}

Bytes fastWithOverlongBlock() {
    // A Fast header declaring 40000 bytes, then three block bytes and 32768 zero bytes; the row
    // expects this to be rejected as a damaged block with no output.
    Bytes packed = test::concat(header(Tlzrw1::FastTag, 40000), bytesOf({0x42, 0x80, 0x80}));
    packed.resize(packed.size() + 32768);
    return packed;
}

Bytes fastWithCopyBeforeTheStart() {
    // A back-reference of offset 5 as the first item.
    return test::concat(header(Tlzrw1::FastTag, 8), bytesOf({0x05, 0x00, 0x40, 0x80, 0x00, 0x00, 0x55}));
}

Bytes fastWithTooLongRuns() {
    // Nine runs of 4111 bytes pass 32768.
    Bytes block = bytesOf({0x40, 0xFF, 0x80});
    for (int i = 0; i < 9; ++i) {
        // Nine of these four-byte groups claim 9 x 4111 = 36999 bytes, past 32768.
        const Bytes run = bytesOf({0x00, 0x0F, 0xFF, 0x41});
        block.insert(block.end(), run.begin(), run.end());
    }
    Bytes packed = header(Tlzrw1::FastTag, 40000);
    // The block length is written as two little-endian bytes: 3 + 9 x 4 = 39 fits in the low byte,
    // and the high byte is 0.
    packed.push_back(static_cast<std::uint8_t>(block.size()));
    packed.push_back(0);
    return test::concat(packed, block);
}

// Each row pairs a damage with its file-mode message and the byte count stream mode keeps. A Good
// stream with garbage after a complete body still succeeds, because the trailing bytes are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedStreamTable,
    ::testing::Values(
        BadStream{"ForeignTag", bytesOf("PK\x03\x04 not packed at all"),
                  "@ : Lzrw1 decompression : this file has no valid header !", 0},
        BadStream{"ShortTag", bytesOf({0x57, 0x52}), "Lzrw1 : Error reading from input file : @", 0},
        BadStream{"MissingSize", bytesOf({0x21, 0x48, 0x5A, 0x4C, 0x01}), "Lzrw1 : Error reading from input file : @",
                  0},
        BadStream{"FastSizeFieldDisagrees", fastWithWrongSize(), FastSizeMessage, 5},
        BadStream{"FastNegativeSizeAlone", header(Tlzrw1::FastTag, -1), FastSizeMessage, 0},
        BadStream{"FastNegativeSize", fastWithNegativeSize(), FastSizeMessage, 0},
        BadStream{"FastSizeZeroBeforeManyBlocks", fastDeclaringLessThanItsBlocks(0), FastSizeMessage, 0},
        BadStream{"FastSizeBetweenTwoBlocks", fastDeclaringLessThanItsBlocks(40000), FastSizeMessage, 32768},
        BadStream{"GoodEndingInsideAMatch", goodEndingInsideAMatch(), GoodSizeMessage, 999},
        BadStream{"FastOverlongBlockLength", fastWithOverlongBlock(), "LZRW1KH : damaged block", 0},
        BadStream{"FastCopyBeforeTheStart", fastWithCopyBeforeTheStart(), "LZRW1KH : damaged block", 0},
        BadStream{"FastTooMuchOutput", fastWithTooLongRuns(), "LZRW1KH : damaged block", 0},
        BadStream{"GoodHugeSize", test::concat(header(Tlzrw1::GoodTag, 0x7FFFFFFF), bytesOf({0x04, 0xCC})),
                  GoodSizeMessage, 0},
        BadStream{"GoodSizeBeyondWhatTheBodyCanHold",
                  test::concat(header(Tlzrw1::GoodTag, 48 * 3 + 1), bytesOf({0, 0, 0})), GoodSizeMessage, 0},
        BadStream{"GoodNegativeSize", test::concat(header(Tlzrw1::GoodTag, -5), bytesOf({0x04, 0xCC, 0xE5, 0x80})),
                  GoodSizeMessage, 0},
        BadStream{"GoodTrailingBytesIgnored", goodWithTrailingBytes(), "", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DamagedInput, GoodBodyEndingEarlyStopsInsteadOfInventingBytes) {
    // The size field promises far more than the (valid) body holds.
    Bytes packed = pack(makeInput(InputKind::Binary, 4000), TCompressMode::Good);
    // Byte 5 holds bits 8 to 15 of the size field, so this declares more than the 4000 bytes the
    // valid body decodes to.
    packed[5] = 0x10;  // 4000 -> 4000 + 4096
    std::int32_t produced = 0;
    unpackStream(packed, &produced);
    // Stream mode stops soon after the real data ends: at least the 4000 genuine bytes come out,
    // and fewer than 64 extra.
    EXPECT_GE(produced, 4000);
    EXPECT_LT(produced, 4000 + 64);
    // File mode turns the same shortfall into the size error.
    EXPECT_EQ(unpackFile(packed), GoodSizeMessage);
}

// Both directions must notice the missing input before creating the output, so out never appears.
TEST_F(DamagedInput, MissingInputFilesAreReportedBeforeAnyOutputExists) {
    Tlzrw1 component;
    component.InputFile = (dir_ / "absent").string();
    component.OutputFile = (dir_ / "out").string();
    try {
        component.Compress();
        ADD_FAILURE() << "Compress succeeded";
    } catch (const ELzrw1Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Lzrw1 compression : Failed to obtain the size of : " + component.InputFile);
    }
    try {
        component.Decompress();
        ADD_FAILURE() << "Decompress succeeded";
    } catch (const ELzrw1Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Lzrw1 (de)compression : Failed to open input file : " + component.InputFile);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out"));
}

TEST_F(DamagedInput, UncreatableOutputFileIsReported) {
    MemoryStream(bytesOf("data")).saveToFile((dir_ / "in").string());
    Tlzrw1 component;
    component.InputFile = (dir_ / "in").string();
    // The output's parent folder does not exist, and Compress does not create it.
    component.OutputFile = (dir_ / "no such folder" / "out").string();
    try {
        component.Compress();
        ADD_FAILURE() << "Compress succeeded";
    } catch (const ELzrw1Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Lzrw1 (de)compression : Failed to open output file : " + component.OutputFile);
    }
}

TEST_F(DamagedInput, StreamModeWithoutStreamsIsReported) {
    Tlzrw1 component;
    component.UseStream = true;
    // The inner handler checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        {
            try {
                component.Decompress();
            } catch (const ELzrw1Exception& error) {
                EXPECT_STREQ(error.what(), "Lzrw1 (de)compression : Failed to initialize input stream !");
                throw;
            }
        },
        ELzrw1Exception);
    // Compress fails the same way when it has no streams.
    EXPECT_THROW(component.Compress(), ELzrw1Exception);
}

// A stream whose writes stop after a few bytes, like a full disk.
class ShortWriteStream final : public Stream {
public:
    // Reads and seeks pass straight to an in-memory stream; only writes are limited, so the stream
    // never grows past room bytes.
    explicit ShortWriteStream(std::int64_t room) : room_(room) {}
    std::int64_t size() const override { return inner_.size(); }
    std::int64_t position() const override { return inner_.position(); }
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override { return inner_.seek(offset, origin); }
    std::int64_t read(void* buffer, std::int64_t count) override { return inner_.read(buffer, count); }
    std::int64_t write(const void* buffer, std::int64_t count) override {
        // The room is counted against the total size, not the position. Once the stream is full, n
        // is negative and clamped to 0, so a write returns fewer bytes than asked and eventually
        // 0.
        const std::int64_t n = std::min(count, room_ - inner_.size());
        return inner_.write(buffer, std::max<std::int64_t>(n, 0));
    }
    MemoryStream inner_;
    std::int64_t room_;
};

TEST(StreamModeErrors, FailedWriteIsDroppedAndTheCountSoFarReturned) {
    MemoryStream input(makeInput(InputKind::Binary, 100000));
    ShortWriteStream output(6);
    Tlzrw1 component;
    test::useStreams(component, input, output, TCompressMode::Fast);
    // With room for 6 bytes the count is 4: the write that came up short is not added, and
    // compression still ends with its success status.
    EXPECT_EQ(component.Compress(), 4);
    EXPECT_NE(component.StatusText().find("Lzrw1 : inputstream successfully compressed at"), std::string::npos);
}

}  // namespace
}  // namespace vantora
