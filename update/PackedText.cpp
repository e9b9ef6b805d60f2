/*
 * Unpacks and packs texts stored as Tlzrw1 streams. UnpackText first reads an 8-byte header
 * through ByteReader (a u32 tag, then an i32 declared size) and rejects an unknown tag or an
 * out-of-range size before it reserves anything. It then runs a Tlzrw1 codec from one MemoryStream
 * into another, grades the result and cuts the text at its first NUL. PackText hands the text to a
 * TPaker writing into a MemoryStream and returns that stream's bytes.
 */
#include "PackedText.h"

#include <exception>

#include "ByteReader.h"
#include "Limits.h"
#include "MemoryStream.h"
#include "PakerUnit.h"

namespace vantora::update {

UnpackedText UnpackText(std::span<const std::uint8_t> packed) {
    UnpackedText result;
    if (packed.empty()) {
        result.outcome = UnpackedText::Outcome::Complete;
        return result;
    }
    ByteReader header(packed);
    std::uint32_t tag = 0;
    std::int32_t declared = 0;
    try {
        tag = header.u32();
        declared = header.i32();
    } catch (const ByteReader::OutOfData&) {
        // A header shorter than 8 bytes leaves the default outcome, Damaged.
        return result;
    }
    if (tag != Tlzrw1::FastTag && tag != Tlzrw1::GoodTag) return result;
    if (declared < 0 || declared > limits::kMaxUnpackedListBytes) {
        result.outcome = UnpackedText::Outcome::TooLarge;
        return result;
    }

    // The codec gets the whole span, header included, not just the body.
    MemoryStream input(packed.data(), packed.size());
    MemoryStream output;
    // Safe to reserve only because the check above bounds declared to 0..kMaxUnpackedListBytes.
    output.reserve(static_cast<std::size_t>(declared));
    Tlzrw1 codec;
    codec.UseStream = true;
    codec.InputStream = &input;
    codec.OutputStream = &output;
    std::int64_t decoded = -1;
    try {
        decoded = codec.Decompress();
    } catch (const std::exception&) {
        // Any std::exception counts as a failed decode, but the bytes written before it stay in
        // output.
        decoded = -1;
    }
    std::string_view bytes(reinterpret_cast<const char*>(output.data()), output.bytes().size());
    // Both counts must match: declared 100 with Decompress returning 100 but only 90 bytes written
    // stays Damaged.
    if (decoded == declared && output.size() == declared) result.outcome = UnpackedText::Outcome::Complete;
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    result.text.assign(bytes);
    return result;
}

std::vector<std::uint8_t> PackText(const std::string& text) {
    MemoryStream packed;
    TPaker paker(packed);
    paker.SetText(text);
    paker.Pakuj();
    return packed.release();
}

}  // namespace vantora::update
