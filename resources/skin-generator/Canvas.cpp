/*
 * Provides the generator's colour helpers, signed-distance shapes, hashed value noise and the
 * premultiplied canvas. Shapes return distances, and Coverage turns each one into a per-pixel
 * alpha. Over composites a straight colour into the premultiplied store, and Draw composites one
 * canvas onto another. ToPicture converts back to straight 8-bit RGBA through At.
 */
#include "Canvas.h"

#include <cmath>

namespace vantora::skin {

// Channels become 0..1 by dividing by 255; alpha passes through unclamped.
Colour Rgb(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// Linear interpolation of all four channels with t clamped, so any t outside 0..1 yields an end
// colour.
Colour Mix(const Colour& from, const Colour& to, double t) {
    t = Clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Colour Scale(const Colour& colour, double factor) {
    return {Clamp01(colour.r * factor), Clamp01(colour.g * factor), Clamp01(colour.b * factor), colour.a};
}

Colour WithAlpha(const Colour& colour, double alpha) { return {colour.r, colour.g, colour.b, alpha}; }

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Hermite step: 0 at or below edge0, 1 at or above edge1. A quarter of the way gives t = 0.25 and
// 0.0625 * 2.5 = 0.15625.
double SmoothStep(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Distance 0 (pixel centre on the edge) gives 0.5; -0.5 or less gives full coverage, and 0.5 or
// more none.
double Coverage(double signedDistance) { return Clamp01(0.5 - signedDistance); }

// q is the point's offset beyond the box shrunk by radius on every side. Outside the box, the
// Euclidean length of the positive parts plus radius gives the rounded corners; inside, the larger
// component is used. For box 0..10 with radius 2 at (5,5): q = (-3,-3), result -3 - 2 = -5.
double RoundedBox(double x, double y, double left, double top, double right, double bottom, double radius) {
    const double cx = (left + right) / 2;
    const double cy = (top + bottom) / 2;
    const double qx = std::abs(x - cx) - ((right - left) / 2 - radius);
    const double qy = std::abs(y - cy) - ((bottom - top) / 2 - radius);
    const double ox = std::max(qx, 0.0);
    const double oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

double Circle(double x, double y, double cx, double cy, double radius) {
    const double dx = x - cx;
    const double dy = y - cy;
    return std::sqrt(dx * dx + dy * dy) - radius;
}

// Projects the point onto AB with t clamped to the ends, giving a capsule of half-width halfWidth;
// A and B must differ for the projection to be defined.
double Segment(double x, double y, double ax, double ay, double bx, double by, double halfWidth) {
    const double px = x - ax;
    const double py = y - ay;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double t = Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    const double ex = px - dx * t;
    const double ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey) - halfWidth;
}

// Mixes the seed and coordinates with multiply and xor-shift rounds; the top 24 bits of h divided
// by 16777216 give a value from 0 up to just below 1.
double Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h =
        seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return (h >> 8) / 16777216.0;
}

// Bilinear blend of the hashes at the four surrounding lattice points, with smoothstepped weights
// so no creases run along lattice lines; at integer points it equals Hash exactly.
double ValueNoise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = SmoothStep(0, 1, x - fx);
    const double ty = SmoothStep(0, 1, y - fy);
    const double top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * tx;
    const double bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Each octave doubles the frequency, halves the weight and offsets the seed; dividing by the
// weight total keeps the result in 0..1. Three octaves weigh 0.5, 0.25 and 0.125 and are divided
// by 0.875.
double Fbm(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0;
    double amplitude = 0.5;
    double total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u) * amplitude;
        total += amplitude;
        x *= 2;
        y *= 2;
        amplitude *= 0.5;
    }
    return sum / total;
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0) {}

// Pixels off the canvas are ignored. The effective alpha is colour alpha times coverage, and each
// stored premultiplied channel becomes colour * a plus the old value times 1 - a.
void Canvas::Over(int x, int y, const Colour& colour, double coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const double a = Clamp01(colour.a * coverage);
    double* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const double keep = 1 - a;
    p[0] = Clamp01(colour.r) * a + p[0] * keep;
    p[1] = Clamp01(colour.g) * a + p[1] * keep;
    p[2] = Clamp01(colour.b) * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

// Scaling all four premultiplied channels by keep fades alpha while leaving the straight colour
// unchanged.
void Canvas::Mask(int x, int y, double keep) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    double* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    keep = Clamp01(keep);
    for (int i = 0; i < 4; ++i) p[i] *= keep;
}

// The source is already premultiplied, so it is added as is over the destination, scaled by the
// source's remaining transparency; target pixels outside this canvas are skipped.
void Canvas::Draw(const Canvas& source, int left, int top) {
    for (int y = 0; y < source.height_; ++y) {
        for (int x = 0; x < source.width_; ++x) {
            const int tx = left + x;
            const int ty = top + y;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const double* s = &source.pixels_[(static_cast<std::size_t>(y) * source.width_ + x) * 4];
            double* p = &pixels_[(static_cast<std::size_t>(ty) * width_ + tx) * 4];
            const double keep = 1 - s[3];
            for (int i = 0; i < 4; ++i) p[i] = s[i] + p[i] * keep;
        }
    }
}

// Undoes premultiplication; a fully transparent pixel reports all zeros. The coordinates must lie
// inside the canvas.
Colour Canvas::At(int x, int y) const {
    const double* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    if (p[3] <= 0) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

shell::Picture Canvas::ToPicture() const {
    shell::Picture picture;
    picture.width = width_;
    picture.height = height_;
    picture.pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
    // Rounds half up: 0.5 * 255 + 0.5 = 128.0, giving 128.
    auto toByte = [](double v) { return static_cast<std::uint8_t>(std::floor(Clamp01(v) * 255 + 0.5)); };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Colour c = At(x, y);
            std::uint8_t* out = picture.At(x, y);
            const std::uint8_t alpha = toByte(c.a);
            // Fully transparent pixels carry zero colour bytes, so the same visible content always
            // encodes to the same bytes.
            out[0] = alpha == 0 ? 0 : toByte(c.r);
            out[1] = alpha == 0 ? 0 : toByte(c.g);
            out[2] = alpha == 0 ? 0 : toByte(c.b);
            out[3] = alpha;
        }
    }
    return picture;
}

}  // namespace vantora::skin
