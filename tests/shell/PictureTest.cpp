/*
 * Builds tiny PNGs in several source formats with libpng's simplified write API, then checks that
 * DecodePng returns 8-bit RGBA for each. The cases cover expanded grey, palette and 16-bit data.
 * The last test feeds empty, foreign, truncated and checksum-broken input and expects a PngError
 * whose message contains PNG.
 */
#include "Picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace vantora::shell {
namespace {

// Writes a 2x1 PNG in the given simplified-API format from the given samples.
std::vector<std::uint8_t> MakePng(png_uint_32 format, const void* samples, const void* colourMap = nullptr,
                                  int colourMapEntries = 0) {
    // The first write, with a null buffer, only reports the needed size. The second fills the
    // buffer, and the resize trims it to the size actually written. A row stride of 0 lets libpng
    // work out each row from the width and the format.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colourMapEntries);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples, 0, colourMap));
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples, 0, colourMap));
    bytes.resize(size);
    return bytes;
}

// Every test image is 2x1, so each expected vector holds eight RGBA bytes.
void ExpectPixels(const Picture& picture, std::vector<std::uint8_t> expected) {
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 1);
    EXPECT_EQ(picture.pixels, expected);
}

TEST(DecodePng, ReadsRgbaUnchanged) {
    const std::uint8_t rgba[] = {1, 2, 3, 4, 250, 251, 252, 253};
    ExpectPixels(DecodePng(MakePng(PNG_FORMAT_RGBA, rgba)), {1, 2, 3, 4, 250, 251, 252, 253});
}

TEST(DecodePng, AddsOpaqueAlphaToRgb) {
    const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    ExpectPixels(DecodePng(MakePng(PNG_FORMAT_RGB, rgb)), {10, 20, 30, 255, 40, 50, 60, 255});
}

TEST(DecodePng, ExpandsGreyAndGreyAlpha) {
    const std::uint8_t grey[] = {0, 200};
    ExpectPixels(DecodePng(MakePng(PNG_FORMAT_GRAY, grey)), {0, 0, 0, 255, 200, 200, 200, 255});
    const std::uint8_t greyAlpha[] = {90, 10, 180, 255};
    ExpectPixels(DecodePng(MakePng(PNG_FORMAT_GA, greyAlpha)), {90, 90, 90, 10, 180, 180, 180, 255});
}

TEST(DecodePng, ExpandsPaletteWithTransparency) {
    // Index 0 is red with alpha 128 and index 1 is opaque blue, so the indices {1, 0} decode to
    // blue and then translucent red.
    const std::uint8_t map[] = {255, 0, 0, 128, 0, 0, 255, 255};  // RGBA entries
    const std::uint8_t indices[] = {1, 0};
    ExpectPixels(DecodePng(MakePng(PNG_FORMAT_RGBA_COLORMAP, indices, map, 2)), {0, 0, 255, 255, 255, 0, 0, 128});
}

TEST(DecodePng, ReducesSixteenBitSamples) {
    // Linear 16-bit input is written as a 16-bit PNG; opaque white and black survive exactly.
    const std::uint16_t rgba[] = {65535, 65535, 65535, 65535, 0, 0, 0, 65535};
    ExpectPixels(DecodePng(MakePng(PNG_FORMAT_LINEAR_RGB_ALPHA, rgba)), {255, 255, 255, 255, 0, 0, 0, 255});
}

TEST(DecodePng, RejectsBrokenInputWithAMessage) {
    const std::uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> good = MakePng(PNG_FORMAT_RGBA, rgba);
    EXPECT_THROW(DecodePng({}), PngError);
    EXPECT_THROW(DecodePng(std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0}), PngError);
    // Every truncation fails cleanly (ASan watches for reads past the end).
    for (std::size_t length = 0; length + 1 < good.size(); ++length) {
        EXPECT_THROW(DecodePng(std::span(good.data(), length)), PngError) << "length " << length;
    }
    std::vector<std::uint8_t> corrupt = good;
    // Either the zero width or the broken checksum may be the error that gets reported, so the
    // check looks only for PNG in the message.
    for (std::size_t i = 16; i < 20; ++i) corrupt[i] = 0;  // IHDR width 0, CRC no longer matches
    try {
        DecodePng(corrupt);
        ADD_FAILURE() << "a corrupt PNG decoded";
    } catch (const PngError& error) {
        EXPECT_NE(std::string(error.what()).find("PNG"), std::string::npos);
    }
}

}  // namespace
}  // namespace vantora::shell
