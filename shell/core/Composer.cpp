/*
 * Builds the layered window's bitmap. The constructor checks the frame and premultiplies it into
 * BGRA once through a lookup table. Compose copies that premultiplied frame, overwrites the bar's
 * rectangle with opaque pixels, then blends each placed picture in order against the frame's alpha
 * underneath. BlendOntoOpaque applies the same per-channel rule to an opaque panel surface. The
 * free functions are the per-pixel arithmetic they share.
 */
#include "Composer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace vantora::shell {
namespace {

// round(channel*alpha/255) for every pair: MulDiv rounds halves away from zero, and
// channel*alpha/255 is never exactly a half because 255 is odd.
const std::array<std::uint8_t, 256 * 256>& PremultiplyTable() {
    // Built once on first use, because a function-local static is initialised only once. Index is
    // alpha*256+channel; e.g. channel 200, alpha 128: (25600+127)/255 = 100.
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> values{};
        for (unsigned alpha = 0; alpha < 256; ++alpha) {
            for (unsigned channel = 0; channel < 256; ++channel) {
                values[alpha * 256 + channel] = static_cast<std::uint8_t>((channel * alpha + 127) / 255);
            }
        }
        return values;
    }();
    return table;
}

}  // namespace

std::uint8_t PremultiplyChannel(std::uint8_t channel, std::uint8_t alpha) {
    // Same formula as the table, computed directly for a single pixel.
    return static_cast<std::uint8_t>((unsigned{channel} * alpha + 127) / 255);
}

// c*s/255 + (255-c)*d*base/65025 == (c*s*255 + (255-c)*d*base) / 65025 exactly, so one
// integer division gives the floor of the exact sum; the numerator stays below 2^25.
std::uint8_t BlendChannel(std::uint8_t c, std::uint8_t s, std::uint8_t d, std::uint8_t base) {
    // Worked example: c=128, s=200, d=255, base=100 gives 6528000 + 3238500 = 9766500, and
    // 9766500/65025 = 150 after flooring.
    const std::uint32_t numerator = std::uint32_t{c} * s * 255u + (255u - c) * std::uint32_t{d} * base;
    return static_cast<std::uint8_t>(numerator / 65025u);
}

std::uint8_t BlendAlpha(std::uint8_t c, std::uint8_t d) {
    // Floors through integer division; c=255 gives 255 and c=0 gives d, so the result never
    // exceeds 255.
    return static_cast<std::uint8_t>(c + (255u - c) * std::uint32_t{d} / 255u);
}

Composer::Composer(Picture frame) : frame_(std::move(frame)) {
    // An exact width*height*4 size keeps the premultiply loop and every later At() on the frame in
    // range.
    if (frame_.Empty() || frame_.pixels.size() != static_cast<std::size_t>(frame_.width) * frame_.height * 4) {
        throw std::invalid_argument("the frame picture is empty or malformed");
    }
    const auto& table = PremultiplyTable();
    premultipliedFrame_.resize(frame_.pixels.size());
    const std::uint8_t* in = frame_.pixels.data();
    std::uint8_t* out = premultipliedFrame_.data();
    // The picture is stored RGBA and the output is BGRA, so red and blue swap while each is
    // premultiplied; alpha is copied unchanged.
    for (std::size_t i = 0; i < frame_.pixels.size(); i += 4) {
        const std::uint8_t* row = &table[std::size_t{in[i + 3]} * 256];
        out[i + 0] = row[in[i + 2]];
        out[i + 1] = row[in[i + 1]];
        out[i + 2] = row[in[i + 0]];
        out[i + 3] = in[i + 3];
    }
}

std::vector<std::uint8_t> Composer::Compose(const BarRendering& bar, std::span<const PlacedPicture> blended) const {
    std::vector<std::uint8_t> out(OutputSize());
    Compose(out, bar, blended);
    return out;
}

void Composer::Compose(std::span<std::uint8_t> out, const BarRendering& bar,
                       std::span<const PlacedPicture> blended) const {
    if (out.size() != OutputSize()) {
        throw std::invalid_argument("the composition buffer does not match the frame's size");
    }
    // Starting from the premultiplied frame means anything not covered below keeps the frame's
    // look.
    std::memcpy(out.data(), premultipliedFrame_.data(), out.size());

    // A null or zero-sized bar is skipped entirely, and its stride is checked only when it is
    // drawn.
    if (bar.pixels != nullptr && bar.width > 0 && bar.height > 0) {
        if (bar.stride < static_cast<std::ptrdiff_t>(bar.width) * 4) {
            throw std::invalid_argument("the bar's row stride is shorter than its width");
        }
        // Clipped to the frame; a bar wholly outside makes x1 <= x0 or y1 <= y0, so nothing is
        // copied.
        const int x0 = std::max(bar.left, 0);
        const int y0 = std::max(bar.top, 0);
        const int x1 = std::min(bar.left + bar.width, Width());
        const int y1 = std::min(bar.top + bar.height, Height());
        for (int y = y0; y < y1; ++y) {
            // Offsets from the bar's own origin, so a negative left or top skips its leading
            // columns or rows.
            const std::uint8_t* src = bar.pixels + (y - bar.top) * bar.stride + (x0 - bar.left) * 4;
            std::uint8_t* dst = out.data() + (static_cast<std::size_t>(y) * Width() + x0) * 4;
            for (int x = x0; x < x1; ++x, src += 4, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                // The bar's fourth byte is ignored; alpha is forced to 255, so the bar is opaque.
                dst[3] = 255;
            }
        }
    }

    // Order matters: later pictures land on top of earlier ones.
    for (const PlacedPicture& placed : blended) Blend(out, placed);
}

void Composer::Blend(std::span<std::uint8_t> out, const PlacedPicture& placed) const {
    if (placed.picture == nullptr || placed.picture->Empty()) return;
    const Picture& picture = *placed.picture;
    const int x0 = std::max(placed.left, 0);
    const int y0 = std::max(placed.top, 0);
    const int x1 = std::min(placed.left + picture.width, Width());
    const int y1 = std::min(placed.top + picture.height, Height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* src = picture.At(x - placed.left, y - placed.top);
            const std::uint8_t* underneath = frame_.At(x, y);
            std::uint8_t* dst = out.data() + (static_cast<std::size_t>(y) * Width() + x) * 4;
            const std::uint8_t c = src[3];
            const std::uint8_t d = underneath[3];
            // Bitmap order is blue, green, red; the picture's is red, green, blue.
            for (int channel = 0; channel < 3; ++channel) {
                // Where the frame is opaque, the base is what out already holds (bar or earlier
                // pictures); elsewhere it is the frame's straight colour, so earlier writes there
                // do not feed the blend. 2-channel maps the picture's RGB onto BGR.
                const std::uint8_t base = d == 255 ? dst[channel] : underneath[2 - channel];
                dst[channel] = BlendChannel(c, src[2 - channel], d, base);
            }
            // Uses the frame's alpha d, not the alpha already in out.
            dst[3] = BlendAlpha(c, d);
        }
    }
}

void BlendOntoOpaque(std::span<std::uint8_t> surface, int width, int height, std::ptrdiff_t stride,
                     const PlacedPicture& placed, int visibleWidth, int visibleHeight) {
    // The surface is validated before the null-picture return, so a bad size throws even when
    // there is nothing to blend; the last row needs only width*4 bytes, not a full stride.
    if (width < 0 || height < 0 || stride < static_cast<std::ptrdiff_t>(width) * 4 ||
        (height > 0 && surface.size() < static_cast<std::size_t>(stride) * (height - 1) + std::size_t(width) * 4)) {
        throw std::invalid_argument("the surface is smaller than its size says");
    }
    if (placed.picture == nullptr || placed.picture->Empty()) return;
    const Picture& picture = *placed.picture;
    const int x0 = std::max(placed.left, 0);
    const int y0 = std::max(placed.top, 0);
    // E.g. picture 200 wide, visibleWidth 80, left 10: x1 = min(90, width).
    const int x1 = std::min({placed.left + std::min(picture.width, visibleWidth), width});
    const int y1 = std::min({placed.top + std::min(picture.height, visibleHeight), height});
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* dst =
            surface.data() + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x0) * 4;
        for (int x = x0; x < x1; ++x, dst += 4) {
            const std::uint8_t* src = picture.At(x - placed.left, y - placed.top);
            for (int channel = 0; channel < 3; ++channel)
                dst[channel] = BlendChannel(src[3], src[2 - channel], 255, dst[channel]);
            dst[3] = 255;
        }
    }
}

}  // namespace vantora::shell
