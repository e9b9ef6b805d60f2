/*
 * Decodes a PNG held in memory into an 8-bit RGBA Picture with libpng. DecodePng checks the
 * signature, builds a ReadStruct that owns libpng's read and info structs, and runs DecodeInto,
 * where libpng pulls bytes through MemoryReader and reports errors by longjmp back to DecodeInto's
 * setjmp. OnError stores the message in the ErrorSlot first, so DecodePng can turn a false return
 * into a PngError carrying that text.
 */
#include "Picture.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

namespace vantora::shell {
namespace {

// Cursor over the input bytes; offset only advances by whole reads that fit, so it never passes
// data.size().
struct MemoryReader {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
};

struct ErrorSlot {
    std::string message;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compared against the remaining bytes rather than as offset + length, so a huge length cannot
    // wrap; a short input ends in png_error, and so in OnError's longjmp, instead of a read past
    // the end.
    if (length > reader->data.size() - reader->offset) {
        png_error(png, "the PNG data ends early");
    }
    std::memcpy(out, reader->data.data() + reader->offset, length);
    reader->offset += length;
}

// libpng reports errors by longjmp; keep the text and unwind through setjmp below.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* slot = static_cast<ErrorSlot*>(png_get_error_ptr(png));
    slot->message = message != nullptr ? message : "unknown error";
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding.
void OnWarning(png_structp, png_const_charp) {}

class ReadStruct {
public:
    explicit ReadStruct(ErrorSlot& slot) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &slot, OnError, OnWarning);
        if (png_ == nullptr) throw PngError("PNG decoder could not be created");
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) {
            // The info struct was not made, so only the read struct is released here.
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw PngError("PNG decoder could not be created");
        }
    }
    ~ReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Everything that may longjmp lives here, with only trivially destructible locals, so
// the jump skips no destructor.
bool DecodeInto(const ReadStruct& decoder, MemoryReader& reader, Picture& picture, std::vector<png_bytep>& rows) {
    png_structp png = decoder.png();
    png_infop info = decoder.info();
    // setjmp returns non-zero when OnError jumps back from any later libpng call in this function.
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &reader, ReadFromMemory);
    // Sides above kMaxPictureSide make png_read_info fail before width*height*4 bytes are
    // reserved.
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);

    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // An image with neither an alpha channel nor tRNS gets an opaque alpha byte after RGB; a tRNS
    // image already gains alpha from png_set_tRNS_to_alpha.
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms each row must hold exactly 4 bytes per pixel (a 10-pixel-wide image
    // needs 40), or the row pointers set below would not match the buffer.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        png_error(png, "the PNG could not be converted to 8-bit RGBA");
    }

    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = picture.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

Picture DecodePng(std::span<const std::uint8_t> png) {
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) {
        throw PngError("not a PNG picture (bad signature)");
    }
    ErrorSlot slot;
    ReadStruct decoder(slot);
    MemoryReader reader{png, 0};
    Picture picture;
    // Declared here rather than in DecodeInto, so its destructor runs in this frame and not in the
    // one a longjmp leaves.
    std::vector<png_bytep> rows;
    if (!DecodeInto(decoder, reader, picture, rows)) {
        throw PngError("PNG picture could not be decoded: " + slot.message);
    }
    return picture;
}

}  // namespace vantora::shell
