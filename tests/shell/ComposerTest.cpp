/*
 * Checks the composer's pixel arithmetic against double-precision references, then its whole-frame
 * output on small hand-built pictures. Frames and placed pictures are straight RGBA. The composed
 * output is premultiplied and read as BGRA, with blue at byte 0 and red at byte 2, four bytes per
 * pixel in row-major order. A BarRendering's pixels are copied in with alpha 255, and
 * PlacedPicture entries are blended on top in order. BlendOntoOpaque must give the same bytes as a
 * composition wherever the frame under the picture is opaque.
 */
#include "Composer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace vantora::shell {
namespace {

// Independent references in double precision. Exact results are multiples of 1/65025,
// so a nudge far below that step lands a double that fell short back on its integer.
int ReferenceChannel(int c, int s, int d, int base) {
    // c is the picture's alpha, s its channel, d the frame's alpha and base the straight colour
    // underneath. For example c=102, s=255, d=0 gives exactly 102.
    return static_cast<int>(std::floor(c * s / 255.0 + (255.0 - c) * d * base / 65025.0 + 1e-9));
}
// The new alpha is c plus the share (255-c)/255 of the existing alpha d. For example c=102, d=128
// gives 102 + 153·128/255 = 178.8, floored to 178.
int ReferenceAlpha(int c, int d) { return static_cast<int>(std::floor(c + (255.0 - c) * d / 255.0 + 1e-9)); }

TEST(BlendRule, ChannelMatchesTheExactFormula) {
    // c and d take all 256 values. s and base take 0, 15, …, 255 plus five values near the ends
    // and the middle, 23 samples each, for 34,668,544 comparisons. ASSERT_EQ stops at the first
    // mismatch so that a wrong rule does not print millions of failures.
    std::vector<int> samples;
    for (int v = 0; v < 256; v += 15) samples.push_back(v);
    samples.insert(samples.end(), {1, 2, 127, 128, 254});
    for (int c = 0; c < 256; ++c) {
        for (int d = 0; d < 256; ++d) {
            for (int s : samples) {
                for (int base : samples) {
                    ASSERT_EQ(BlendChannel(c, s, d, base), ReferenceChannel(c, s, d, base))
                        << "c=" << c << " s=" << s << " d=" << d << " base=" << base;
                }
            }
        }
    }
}

TEST(BlendRule, AlphaMatchesTheExactFormulaEverywhere) {
    for (int c = 0; c < 256; ++c) {
        for (int d = 0; d < 256; ++d) ASSERT_EQ(BlendAlpha(c, d), ReferenceAlpha(c, d));
    }
}

// lround rounds halves away from zero. For example 200·128/255 = 100.39 gives 100, which the
// fixture's translucent pixel also expects.
TEST(BlendRule, PremultiplyRoundsLikeMulDiv) {
    for (int a = 0; a < 256; ++a) {
        for (int ch = 0; ch < 256; ++ch) {
            ASSERT_EQ(PremultiplyChannel(ch, a), std::lround(ch * a / 255.0)) << ch << "*" << a;
        }
    }
}

// Fills every pixel with the same four bytes, so rgba must hold at least four values.
Picture Solid(int width, int height, std::vector<std::uint8_t> rgba) {
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = rgba[i % 4];
    return picture;
}

// Returns the address of pixel (x, y) in a tightly packed buffer of the given width.
const std::uint8_t* Pixel(const std::vector<std::uint8_t>& bgra, int width, int x, int y) {
    return &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
}

// A 4x3 frame: left half transparent, right half half-transparent red, bottom row opaque
// grey; a 1x1 bar at (3,2); a picture straddling transparent, translucent and bar pixels.
class SmallComposition : public ::testing::Test {
protected:
    SmallComposition() {
        frame = Solid(4, 3, {0, 0, 0, 0});
        for (int y = 0; y < 2; ++y) {
            for (int x = 2; x < 4; ++x) {
                std::uint8_t* p = frame.At(x, y);
                p[0] = 200;
                p[1] = 0;
                p[2] = 0;
                p[3] = 128;
            }
        }
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = frame.At(x, 2);
            p[0] = 100;
            p[1] = 100;
            p[2] = 100;
            p[3] = 255;
        }
    }
    Picture frame;
    std::uint8_t barPixel[4] = {10, 20, 30, 99};  // blue, green, red, ignored
};

TEST_F(SmallComposition, FrameIsPremultipliedAndBarIsOpaque) {
    const Composer composer(frame);
    // The bar is one pixel wide and one row high, with 4-byte rows, placed at (3,2) over the
    // opaque grey row.
    const BarRendering bar{barPixel, 1, 1, 4, 3, 2};
    const auto out = composer.Compose(bar, {});
    const std::uint8_t* translucent = Pixel(out, 4, 2, 0);
    EXPECT_EQ(translucent[2], 100);  // round(200*128/255) = round(100.39)
    EXPECT_EQ(translucent[3], 128);
    const std::uint8_t* bare = Pixel(out, 4, 0, 0);
    EXPECT_EQ(bare[3], 0);
    const std::uint8_t* barOut = Pixel(out, 4, 3, 2);
    EXPECT_EQ(barOut[0], 10);
    EXPECT_EQ(barOut[1], 20);
    EXPECT_EQ(barOut[2], 30);
    EXPECT_EQ(barOut[3], 255);
}

TEST_F(SmallComposition, ButtonBlendsOverFrameColourOrComposedColour) {
    const Composer composer(frame);
    const BarRendering bar{barPixel, 1, 1, 4, 3, 2};
    // The 3x3 button at (1,0) covers x 1 to 3 and y 0 to 2, so it lies over a transparent pixel, a
    // translucent one and the bar. Over the bar d=255, so the alpha is 102 + 153 = 255.
    const Picture button = Solid(3, 3, {0, 255, 0, 102});  // green at 40 %
    const PlacedPicture placed[] = {{&button, 1, 0}};
    const auto out = composer.Compose(bar, placed);
    // Over a transparent pixel: colour c*s/255, alpha c.
    EXPECT_EQ(Pixel(out, 4, 1, 0)[1], 102);
    EXPECT_EQ(Pixel(out, 4, 1, 0)[3], 102);
    // Over translucent red (d=128): base is the frame's own straight colour, 200.
    const std::uint8_t* mixed = Pixel(out, 4, 2, 0);
    EXPECT_EQ(mixed[2], ReferenceChannel(102, 0, 128, 200));
    EXPECT_EQ(mixed[1], ReferenceChannel(102, 255, 128, 0));
    EXPECT_EQ(mixed[3], ReferenceAlpha(102, 128));
    // Over the bar (frame alpha 255): base is what the bar put there, not the frame's grey.
    const std::uint8_t* overBar = Pixel(out, 4, 3, 2);
    EXPECT_EQ(overBar[2], ReferenceChannel(102, 0, 255, 30));
    EXPECT_EQ(overBar[0], ReferenceChannel(102, 0, 255, 10));
    EXPECT_EQ(overBar[3], 255);
}

// A white picture and then a fully transparent one (c=0) go on the same pixel. Over the opaque
// grey row the second blend takes the composed white as its base, so the pixel stays white. Over
// the transparent corner it takes the frame's values, so the alpha comes out 0, as though the
// white picture had never been drawn.
TEST_F(SmallComposition, LaterPicturesBlendOverEarlierOnesOnlyWhereTheFrameIsOpaque) {
    const Composer composer(frame);
    const Picture first = Solid(1, 1, {255, 255, 255, 255});
    const Picture second = Solid(1, 1, {0, 0, 0, 0});
    const PlacedPicture onOpaque[] = {{&first, 0, 2}, {&second, 0, 2}};
    const auto out = composer.Compose(BarRendering{}, onOpaque);
    EXPECT_EQ(Pixel(out, 4, 0, 2)[0], 255) << "d=255 takes the base from the bitmap";
    const PlacedPicture onClear[] = {{&first, 0, 0}, {&second, 0, 0}};
    const auto clear = composer.Compose(BarRendering{}, onClear);
    EXPECT_EQ(Pixel(clear, 4, 0, 0)[3], 0) << "d<255 takes the base from the frame";
}

TEST_F(SmallComposition, PicturesAndBarPartlyOutsideAreClipped) {
    const Composer composer(frame);
    const Picture big = Solid(6, 6, {9, 9, 9, 255});
    // A 6x6 picture at (-2,-2), another at (3,1) and an 8x3 bar starting at x=-3 all reach past
    // the 4x3 frame. Only the overlap is written, and the output keeps the frame's 48 bytes.
    const PlacedPicture placed[] = {{&big, -2, -2}, {&big, 3, 1}};
    std::vector<std::uint8_t> wideBar(8 * 4 * 3, 7);
    const BarRendering bar{wideBar.data(), 8, 3, 8 * 4, -3, 1};
    const auto out = composer.Compose(bar, placed);
    EXPECT_EQ(out.size(), 4u * 3 * 4);
    EXPECT_EQ(Pixel(out, 4, 3, 2)[3], 255);
}

TEST_F(SmallComposition, RejectsBadBuffers) {
    const Composer composer(frame);
    // The 8-byte output is smaller than the frame's 48 bytes. The narrow bar claims two pixels per
    // row but gives a row of only 4 bytes. An empty picture cannot serve as a frame.
    std::vector<std::uint8_t> small(8);
    EXPECT_THROW(composer.Compose(small, BarRendering{}, {}), std::invalid_argument);
    const BarRendering narrow{barPixel, 2, 1, 4, 0, 0};
    EXPECT_THROW(composer.Compose(narrow, {}), std::invalid_argument);
    EXPECT_THROW(Composer(Picture{}), std::invalid_argument);
}

// The bar's own pictures and the window's buttons follow one rule: over an opaque frame,
// blending into a panel's rendering gives what the composition gives.
TEST(OpaqueBlend, MatchesTheCompositionOverAnOpaqueFrame) {
    Picture frame = Solid(5, 4, {40, 90, 140, 255});
    Picture button = Solid(3, 3, {0, 0, 0, 0});
    // The alpha runs 0, 31, …, 248 over the nine pixels, so blends from no weight up to nearly
    // full weight are compared.
    for (int i = 0; i < 9; ++i) {
        std::uint8_t* p = button.At(i % 3, i / 3);
        p[0] = static_cast<std::uint8_t>(30 * i);
        p[1] = static_cast<std::uint8_t>(255 - 20 * i);
        p[2] = 77;
        p[3] = static_cast<std::uint8_t>(i * 31);
    }
    const Composer composer(frame);
    const PlacedPicture placed{&button, 1, 1};
    const auto composed = composer.Compose(BarRendering{}, std::span(&placed, 1));
    // The picture-free composition is the opaque surface that the blend is applied to. The last
    // two arguments of the next call let the whole 3x3 picture show.
    std::vector<std::uint8_t> surface = composer.Compose(BarRendering{}, {});
    BlendOntoOpaque(surface, 5, 4, 5 * 4, placed, 3, 3);
    EXPECT_EQ(surface, composed);
}

TEST(OpaqueBlend, ShowsOnlyTheVisiblePartAndStaysOnTheSurface) {
    const Picture ink = Solid(4, 4, {255, 255, 255, 255});
    std::vector<std::uint8_t> surface(6 * 3 * 4, 0);
    BlendOntoOpaque(surface, 6, 3, 6 * 4, PlacedPicture{&ink, 1, 0}, 2, 10);  // a gauge two pixels wide
    // The visible size also stops at the surface: a height of 10 touches only the surface's 3
    // rows, and a width of 2 limits the ink to columns 1 and 2 although the picture is 4 wide.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(Pixel(surface, 6, x, y)[0], (x == 1 || x == 2) ? 255 : 0) << x << "," << y;
        }
    }
    BlendOntoOpaque(surface, 6, 3, 6 * 4, PlacedPicture{&ink, -3, 2}, 4, 4);  // partly outside
    // At (-3,2) only the picture's last column and first row fall on the surface, at (0,2).
    EXPECT_EQ(Pixel(surface, 6, 0, 2)[0], 255);
    std::vector<std::uint8_t> tooSmall(10);
    // Ten bytes cannot hold a 6x3 surface, which needs 72.
    EXPECT_THROW(BlendOntoOpaque(tooSmall, 6, 3, 6 * 4, PlacedPicture{&ink, 0, 0}, 4, 4), std::invalid_argument);
}

}  // namespace
}  // namespace vantora::shell
