// The layered window's composition: turns the frame picture, the rendered lower bar and
// the three free-standing buttons into the one premultiplied bitmap that
// UpdateLayeredWindow shows.
//
// Contract:
// - Output: width*height*4 bytes of the frame's size, rows top-down, bytes blue, green,
//   red, alpha with premultiplied alpha (a top-down 32-bit DIB section's bits).
// - Frame: every channel becomes round(channel*alpha/255) (Windows MulDiv rounding).
// - Bar: the panel's own 32-bit rendering (top-down rows, bytes blue, green, red, unused)
//   is copied at its window position with alpha 255, so the bar is fully opaque.
// - Blended pictures, in the order given: with c/s the picture's alpha/colour, d the
//   frame's alpha at the destination and base the destination's colour when d == 255,
//   otherwise the frame's own (straight) colour there:
//     colour = floor(c*s/255 + (255-c)*d*base/65025),  alpha = floor(c + (255-c)*d/255),
//   computed in exact integer arithmetic.
// - Anything that falls outside the frame is clipped; nothing is written outside `out`.
// - Compose is const and keeps no state between calls, so one Composer may be shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Picture.h"

namespace vantora::shell {

// A 32-bit BGRX rendering of a panel, positioned in window coordinates.
struct BarRendering {
    const std::uint8_t* pixels = nullptr;  // top-down rows
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next, >= width*4
    int left = 0;
    int top = 0;
};

struct PlacedPicture {
    const Picture* picture = nullptr;
    int left = 0;  // window coordinates
    int top = 0;
};

class Composer {
public:
    // Throws std::invalid_argument for an empty frame.
    explicit Composer(Picture frame);

    int Width() const { return frame_.width; }
    int Height() const { return frame_.height; }
    std::size_t OutputSize() const { return premultipliedFrame_.size(); }
    const Picture& Frame() const { return frame_; }

    // `out` must hold OutputSize() bytes (std::invalid_argument otherwise).
    void Compose(std::span<std::uint8_t> out, const BarRendering& bar, std::span<const PlacedPicture> blended) const;
    std::vector<std::uint8_t> Compose(const BarRendering& bar, std::span<const PlacedPicture> blended) const;

private:
    void Blend(std::span<std::uint8_t> out, const PlacedPicture& placed) const;

    Picture frame_;
    // The frame never changes, so its premultiplied form is made once.
    std::vector<std::uint8_t> premultipliedFrame_;
};

// Blends a picture into a panel's own rendering (an opaque BGRX surface of `width` x
// `height`, top-down rows `stride` bytes apart) at the picture's place in that panel, by
// the rule of Compose for an opaque destination (d = 255). At most `visibleWidth` x
// `visibleHeight` of the picture's top-left part shows (a gauge narrower than its
// picture shows its fill only). Clipped to the surface; alpha becomes 255. Throws
// std::invalid_argument when the surface is smaller than its size says.
void BlendOntoOpaque(std::span<std::uint8_t> surface, int width, int height, std::ptrdiff_t stride,
                     const PlacedPicture& placed, int visibleWidth, int visibleHeight);

// The per-pixel rules, exposed for tests and for callers blending single pixels.
std::uint8_t PremultiplyChannel(std::uint8_t channel, std::uint8_t alpha);
std::uint8_t BlendChannel(std::uint8_t c, std::uint8_t s, std::uint8_t d, std::uint8_t base);
std::uint8_t BlendAlpha(std::uint8_t c, std::uint8_t d);

}  // namespace vantora::shell
