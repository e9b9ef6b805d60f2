// The skin's own 5x7 capital letter font, drawn smoothly at any scale.
//
// Contract:
// - Glyphs exist for A-Z, 0-9, space and . , - ! ? : ' / ( ) %; other characters draw as a
//   hollow box so a missing glyph is obvious in a preview.
// - Text is laid out with one empty column between glyphs; a scaled glyph's outline is
//   the half-level contour of its bilinearly interpolated cells, sampled 4x4 per pixel,
//   so large text comes out with softened corners instead of blocks.
#pragma once

#include <string_view>

#include "Canvas.h"

namespace vantora::skin {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Width in pixels of `text` at `scale` (advance of 6 cells per glyph, no trailing gap).
double TextWidth(std::string_view text, double scale);

// Coverage (0..1) of the text at a point, with the text's top-left corner at (left, top).
double TextCoverage(std::string_view text, double scale, double left, double top, double x, double y);

// Draws text with its box centred on (centreX, centreY), painted by paint(x, y).
template <class Paint>
void DrawTextCentred(Canvas& canvas, std::string_view text, double scale, double centreX, double centreY, Paint paint) {
    const double left = centreX - TextWidth(text, scale) / 2;
    const double top = centreY - kGlyphHeight * scale / 2;
    const int x0 = static_cast<int>(left) - 2;
    const int y0 = static_cast<int>(top) - 2;
    const int x1 = static_cast<int>(left + TextWidth(text, scale)) + 3;
    const int y1 = static_cast<int>(top + kGlyphHeight * scale) + 3;
    canvas.FillCoverage(
        x0, y0, x1, y1, [&](double x, double y) { return TextCoverage(text, scale, left, top, x, y); }, paint);
}

}  // namespace vantora::skin
