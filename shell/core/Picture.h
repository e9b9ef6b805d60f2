// A decoded skin picture and the PNG decoder that produces it.
//
// Contract:
// - Pixels are straight (not premultiplied) alpha, 8 bits per channel, in the byte order
//   red, green, blue, alpha; rows top-down with no padding: pixels.size() == width*height*4.
// - DecodePng reads a PNG from memory. Palette, grey and 16-bit images, images without
//   alpha and tRNS transparency are all expanded to that layout. Any malformed or
//   truncated input throws PngError with a message saying what went wrong; nothing is
//   read past the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantora::shell {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, straight alpha

    bool Empty() const { return width == 0 || height == 0; }
    const std::uint8_t* At(int x, int y) const {
        return pixels.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
    std::uint8_t* At(int x, int y) {
        return pixels.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
};

class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pictures larger than this in either direction are refused before any allocation.
inline constexpr int kMaxPictureSide = 8192;

Picture DecodePng(std::span<const std::uint8_t> png);

}  // namespace vantora::shell
