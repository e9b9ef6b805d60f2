// A floating-point drawing surface for the skin generator.
//
// Contract:
// - Pixels are premultiplied RGBA doubles in 0..1; painting is source-over.
// - Only +, -, *, /, sqrt, floor and comparisons are used anywhere in the generator, all
//   exactly rounded under IEEE 754, so every build (debug, release, sanitizers) draws the
//   same bits and the committed pictures can be checked byte for byte.
// - Shapes are signed distance functions (negative inside, in pixels); a pixel's
//   coverage is its centre's distance clamped to a one-pixel ramp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Picture.h"

namespace vantora::skin {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // straight alpha
};

Colour Rgb(int r, int g, int b, double a = 1.0);
Colour Mix(const Colour& from, const Colour& to, double t);
Colour Scale(const Colour& colour, double factor);  // brightens or darkens, keeps alpha
Colour WithAlpha(const Colour& colour, double alpha);

double Clamp01(double v);
double SmoothStep(double edge0, double edge1, double v);
double Coverage(double signedDistance);

// Signed distances.
double RoundedBox(double x, double y, double left, double top, double right, double bottom, double radius);
double Circle(double x, double y, double cx, double cy, double radius);
double Segment(double x, double y, double ax, double ay, double bx, double by, double halfWidth);

// Deterministic noise in 0..1.
double Hash(int x, int y, std::uint32_t seed);
double ValueNoise(double x, double y, std::uint32_t seed);
double Fbm(double x, double y, int octaves, std::uint32_t seed);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Source-over of a straight colour with extra coverage at one pixel.
    void Over(int x, int y, const Colour& colour, double coverage = 1.0);
    // Multiplies the alpha (and colour) already at a pixel, for cut-outs.
    void Mask(int x, int y, double keep);

    // Paints every pixel of the clipped box: shape(x, y) gives the signed distance at the
    // pixel centre, paint(x, y) its straight colour.
    template <class Shape, class Paint>
    void Fill(int left, int top, int right, int bottom, Shape shape, Paint paint) {
        FillCoverage(
            left, top, right, bottom, [&](double x, double y) { return Coverage(shape(x, y)); }, paint);
    }
    // Same, with a coverage function instead of a distance.
    template <class Cover, class Paint>
    void FillCoverage(int left, int top, int right, int bottom, Cover cover, Paint paint) {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, width_);
        bottom = std::min(bottom, height_);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                const double c = cover(cx, cy);
                if (c > 0) Over(x, y, paint(cx, cy), c);
            }
        }
    }

    void Draw(const Canvas& source, int left, int top);
    Colour At(int x, int y) const;  // straight

    // 8-bit straight RGBA, rounded to nearest.
    shell::Picture ToPicture() const;

private:
    int width_;
    int height_;
    std::vector<double> pixels_;  // premultiplied r, g, b, a
};

}  // namespace vantora::skin
