/*
 * Paints every skin picture procedurally from signed-distance shapes, noise and colour blends.
 * Each shape function returns a distance that is negative inside, so min joins shapes, max
 * intersects them, and InnerRing turns an outline into a band. Canvas Fill and FillCoverage pair
 * such a shape, or a coverage function, with a per-pixel colour function. Positions come from the
 * window layout (Info, WindowBounds) and from the fixed FrameGeometry, so the artwork lines up
 * with the controls. Painters draw in sequence on one canvas and later layers cover earlier ones,
 * so the public Paint functions call their helpers in a fixed order.
 */
#include "SkinPainter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "Layout.h"
#include "PixelFont.h"
#include "ResourceNames.h"

namespace vantora::skin {
namespace {

namespace res = vantora::resources;
using shell::Element;
using shell::Info;
using shell::WindowBounds;

const Colour kGoldLight = Rgb(252, 226, 156);
const Colour kGold = Rgb(206, 160, 78);
const Colour kGoldDark = Rgb(104, 68, 28);
const Colour kParchment = Rgb(246, 230, 192);
const Colour kShadow = Rgb(0, 0, 0);

// A metal band lit from above: t runs 0..1 across the band.
Colour GoldAt(double t) {
    // Piecewise bands: dark at t=0, brightest at t=0.3, mid gold at 0.55, dark again at 0.85, then
    // back toward mid gold at 1. Callers pass depth or height across a band as t.
    if (t < 0.3) return Mix(kGoldDark, kGoldLight, t / 0.3);
    if (t < 0.55) return Mix(kGoldLight, kGold, (t - 0.3) / 0.25);
    if (t < 0.85) return Mix(kGold, kGoldDark, (t - 0.55) / 0.3);
    return Mix(kGoldDark, kGold, (t - 0.85) / 0.15);
}

// A ring of `width` pixels just inside a shape's outline.
double InnerRing(double distance, double width) { return std::abs(distance + width / 2) - width / 2; }

// With distances negative inside, the smaller value marks the union of both shapes.
double Union(double a, double b) { return std::min(a, b); }

// ---------------------------------------------------------------- frame

struct FrameGeometry {
    // bar and start are read from the window layout. The remaining numbers are fixed pixel
    // positions in window coordinates.
    shell::Bounds bar = WindowBounds(Element::Panel_Kontener);
    shell::Bounds start = WindowBounds(Element::Panel_Start);
    double bodyLeft = 100, bodyTop = 240, bodyRight = 870, bodyBottom = 712;
    double medallionX = 485, medallionY = 122, medallionRadius = 68;
    double plateLeft = 300, plateTop = 176, plateRight = 670, plateBottom = 250;
    double sceneTop = 300, sceneBottom = 592;
};

const FrameGeometry kGeo;

double BodyShape(double x, double y) {
    // The plinth box extends 26 px to each side of the start button and 20 px above and below it,
    // then joins the main body.
    const double body = RoundedBox(x, y, kGeo.bodyLeft, kGeo.bodyTop, kGeo.bodyRight, kGeo.bodyBottom, 18);
    const double plinth =
        RoundedBox(x, y, kGeo.start.left - 26, kGeo.start.top - 20, kGeo.start.left + kGeo.start.width + 26,
                   kGeo.start.top + kGeo.start.height + 20, 14);
    return Union(body, plinth);
}

double MedallionShape(double x, double y) {
    return Circle(x, y, kGeo.medallionX, kGeo.medallionY, kGeo.medallionRadius);
}

double PlateShape(double x, double y) {
    return RoundedBox(x, y, kGeo.plateLeft, kGeo.plateTop, kGeo.plateRight, kGeo.plateBottom, 12);
}

// Outline of everything painted solid on the frame. The shadow halo and the medallion glow are
// measured from it.
double WholeShape(double x, double y) { return Union(Union(BodyShape(x, y), MedallionShape(x, y)), PlateShape(x, y)); }

Colour Stone(double x, double y) {
    // Coarse noise sets the stone tone, and a per-pixel hash adds fine speckle at integer
    // coordinates.
    const double grain = Fbm(x / 46, y / 46, 4, 11);
    const double fine = Hash(static_cast<int>(x), static_cast<int>(y), 5);
    const Colour dark = Rgb(24, 22, 27);
    const Colour light = Rgb(56, 51, 54);
    Colour stone = Mix(dark, light, grain * 0.9 + fine * 0.08);
    // Worn blocks: darker seams every 64 by 32 pixels, offset on alternate rows.
    const double row = std::floor(y / 32);
    // Odd block rows shift by half a block. For y=40 (row 1, shift 32), x=33 gives seamX = 65 mod
    // 64 = 1, which is a seam; x=30 gives 62, which is not.
    const double shift = std::fmod(row, 2.0) * 32;
    const double seamX = std::fmod(x + shift, 64.0);
    const double seamY = std::fmod(y, 32.0);
    if (seamX < 1.5 || seamY < 1.5) stone = Scale(stone, 0.72);
    return stone;
}

void PaintShadow(Canvas& canvas) {
    // A soft dark halo gives the outline its feathered edge over any desktop.
    canvas.FillCoverage(
        0, 0, canvas.Width(), canvas.Height(),
        [](double x, double y) {
            const double d = WholeShape(x, y);
            // Coverage only outside the outline, within 18 px. For example, d=9 gives t=0.5, so
            // coverage is 0.25*0.6 = 0.15.
            if (d <= 0 || d > 18) return 0.0;
            const double t = 1 - d / 18;
            return t * t * 0.6;
        },
        [](double, double) { return kShadow; });
}

void PaintMedallionGlow(Canvas& canvas) {
    // Limited to rows above bodyTop+40, so only the area around the medallion is scanned.
    canvas.FillCoverage(
        0, 0, canvas.Width(), static_cast<int>(kGeo.bodyTop) + 40,
        [](double x, double y) {
            const double d = MedallionShape(x, y);
            // Cubic falloff over 46 px: d=23 gives 0.125*0.75, about 0.094.
            if (d <= 0 || d > 46) return 0.0;
            const double t = 1 - d / 46;
            return t * t * t * 0.75;
        },
        [](double, double) { return Rgb(255, 132, 40); });
}

void PaintBody(Canvas& canvas) {
    canvas.Fill(0, 0, canvas.Width(), canvas.Height(), BodyShape, [](double x, double y) {
        Colour stone = Stone(x, y);
        // Darker towards the edges and the bottom.
        const double dx = (x - 485) / 420;
        const double dy = (y - 470) / 300;
        const double vignette = 1 - 0.35 * Clamp01(dx * dx + dy * dy);
        return Scale(stone, vignette);
    });
    // Title band along the top of the body.
    canvas.Fill(
        0, 0, canvas.Width(), canvas.Height(),
        [](double x, double y) { return std::max(BodyShape(x, y), RoundedBox(x, y, 0, 0, 970, kGeo.sceneTop - 8, 0)); },
        [](double x, double y) {
            // t runs 0 at bodyTop to 1 at sceneTop-8, blending the metal from lighter to darker.
            const double t = (y - kGeo.bodyTop) / (kGeo.sceneTop - 8 - kGeo.bodyTop);
            const Colour metal = Mix(Rgb(62, 58, 64), Rgb(28, 26, 31), t);
            return Scale(metal, 0.9 + Fbm(x / 9, y / 30, 3, 21) * 0.2);
        });
    canvas.Fill(
        0, 0, canvas.Width(), canvas.Height(),
        [](double x, double y) { return std::max(BodyShape(x, y) + 10, std::abs(y - (kGeo.sceneTop - 8.5)) - 1); },
        [](double x, double) { return GoldAt(0.4 + 0.2 * std::abs(x - 485) / 400); });
    // Offsetting the centre by half the text width puts the word's left edge at x=160.
    DrawTextCentred(canvas, "TIRNAVEL", 1.6, 160 + TextWidth("TIRNAVEL", 1.6) / 2, 270,
                    [](double, double) { return Rgb(150, 122, 76); });
    // Gold rim with a dark inner line.
    canvas.Fill(
        0, 0, canvas.Width(), canvas.Height(), [](double x, double y) { return InnerRing(BodyShape(x, y), 7); },
        [](double x, double y) { return GoldAt(Clamp01(-BodyShape(x, y) / 7)); });
    canvas.Fill(
        0, 0, canvas.Width(), canvas.Height(), [](double x, double y) { return std::abs(BodyShape(x, y) + 8) - 0.8; },
        [](double, double) { return Rgb(12, 10, 12, 0.9); });
}

// ----------------------------------------------------------------- scene

double Ridge(double x, double base, double amplitude, double wavelength, std::uint32_t seed) {
    // Higher noise raises the ridge, since y grows downward; base is the line the ridge varies
    // from.
    return base - amplitude * Fbm(x / wavelength, 0.5, 5, seed);
}

// A keep on the middle ridge with lit windows.
template <class SceneShape>
void PaintKeep(Canvas& canvas, SceneShape sceneShape) {
    const double keepX = 312;
    // Uses the same ridge parameters as the middle layer in PaintScene, sinking 6 px so the towers
    // stand on that ridge.
    const double ground = Ridge(keepX, 530, 110, 110, 41) + 6;
    struct Tower {
        double x, width, height;
    };
    // Offsets from keepX, widths and wall heights. For {-14, 22, 92}: x0=298, x1=320,
    // roofBase=ground-92, and the apex is 24.2 px above that.
    const Tower towers[] = {{-34, 16, 58}, {-14, 22, 92}, {10, 18, 70}, {30, 12, 46}};
    const Colour keepColour = Rgb(22, 18, 26);
    for (const Tower& tower : towers) {
        const double x0 = keepX + tower.x;
        const double x1 = x0 + tower.width;
        const double roofBase = ground - tower.height;
        const double apex = roofBase - tower.width * 1.1;
        canvas.Fill(
            static_cast<int>(x0) - 2, static_cast<int>(apex) - 2, static_cast<int>(x1) + 2,
            static_cast<int>(kGeo.sceneBottom) + 4,
            [=](double x, double y) {
                const double wall = RoundedBox(x, y, x0, roofBase, x1, kGeo.sceneBottom + 4, 0);
                // Roof: a triangle from the wall's top corners to the apex.
                const double half = tower.width / 2 + 2;
                const double mid = (x0 + x1) / 2;
                const double h = roofBase - apex;
                // k is 1 on the lines from the roof's base corners (widened by 2 px) to the apex.
                // max with y-roofBase cuts the shape off at roofBase, and the multiplier scales it
                // roughly to pixel distance.
                const double k = std::abs(x - mid) / half + (roofBase - y) / h;
                const double roof = std::max(k - 1, y - roofBase) * std::min(half, h) * 0.9;
                // Joins wall and roof, then intersects with the scene so the tower is clipped to
                // the scene window.
                return std::max(std::min(wall, roof), sceneShape(x, y));
            },
            [=](double, double) { return keepColour; });
        // Two windows per tower, warm light.
        for (int i = 0; i < 2; ++i) {
            // Windows sit 10 and 28 px below roofBase, each 3 px wide and 6 px tall, centred on
            // the tower.
            const double wy = roofBase + 10 + i * 18;
            const double wx = (x0 + x1) / 2;
            canvas.Fill(
                static_cast<int>(wx) - 4, static_cast<int>(wy) - 5, static_cast<int>(wx) + 4, static_cast<int>(wy) + 6,
                [=](double x, double y) { return RoundedBox(x, y, wx - 1.5, wy - 3, wx + 1.5, wy + 3, 1.2); },
                [](double, double) { return Rgb(255, 170, 70); });
        }
    }
}

void PaintScene(Canvas& canvas) {
    const int left = kGeo.bar.left;
    const int right = kGeo.bar.left + kGeo.bar.width;
    const double top = kGeo.sceneTop;
    const double bottom = kGeo.sceneBottom;
    // Every scene layer is clipped to this box, the same size as the lower bar panel horizontally.
    auto sceneShape = [=](double x, double y) { return RoundedBox(x, y, left, top, right, bottom, 6); };
    const double moonX = 700;
    const double moonY = 372;
    canvas.Fill(left - 2, static_cast<int>(top) - 2, right + 2, static_cast<int>(bottom) + 2, sceneShape,
                [=](double x, double y) {
                    const double t = (y - top) / (bottom - top);
                    // Night blue at the top, purple at 60% of the height, and ember red at the
                    // bottom.
                    Colour sky = t < 0.6 ? Mix(Rgb(14, 13, 30), Rgb(58, 34, 54), t / 0.6)
                                         : Mix(Rgb(58, 34, 54), Rgb(120, 56, 40), (t - 0.6) / 0.4);
                    // Moonlight.
                    const double dm = Circle(x, y, moonX, moonY, 0);
                    // Moon glow is strongest within 20 px of the centre and fades to none at 180
                    // px.
                    sky = Mix(sky, Rgb(150, 130, 150), 0.45 * (1 - SmoothStep(20, 180, dm)));
                    // Stars in the upper sky.
                    const double star = Hash(static_cast<int>(x), static_cast<int>(y), 77);
                    // Stars only where the hash is very high, in the upper 55% of the sky and away
                    // from the moon. Their strength rises from 0 at the threshold to 0.9 at a hash
                    // of 1.
                    if (star > 0.9965 && t < 0.55 && dm > 60) {
                        sky = Mix(sky, Rgb(240, 236, 255), (star - 0.9965) / 0.0035 * 0.9);
                    }
                    // Moon disc with shading.
                    const double moon = Circle(x, y, moonX, moonY, 30);
                    // Only pixels within half a pixel of the disc pay for the noise shading.
                    if (moon < 0.5) {
                        const double shade = 0.8 + 0.2 * Fbm(x / 9, y / 9, 3, 9);
                        const Colour disc = Scale(Rgb(238, 228, 204), shade);
                        sky = Mix(sky, disc, Coverage(moon));
                    }
                    return sky;
                });

    struct Layer {
        double base, amplitude, wavelength;
        std::uint32_t seed;
        Colour colour;
    };
    // Far to near: each layer lower, flatter and darker than the one before it.
    const Layer layers[] = {
        {492, 120, 150, 31, Rgb(70, 48, 74)},
        {530, 110, 110, 41, Rgb(42, 30, 48)},
        {574, 80, 80, 51, Rgb(18, 15, 22)},
    };
    for (const Layer& layer : layers) {
        // The keep is painted after the middle ridge and before the nearest one, so the near ridge
        // hides the foot of the towers.
        if (&layer == &layers[2]) PaintKeep(canvas, sceneShape);
        canvas.FillCoverage(
            left, static_cast<int>(top), right, static_cast<int>(bottom),
            [&](double x, double y) {
                if (sceneShape(x, y) > 0) return 0.0;
                // Full coverage below the ridge line, with a one-pixel antialiased edge at the
                // line itself.
                return Clamp01(y - Ridge(x, layer.base, layer.amplitude, layer.wavelength, layer.seed) + 0.5);
            },
            [&](double x, double y) {
                // Fog starts 30 px above the layer's base and reaches full weight 80 px lower,
                // scaled by noise to at most 35%.
                const double fog = Clamp01((y - layer.base + 30) / 80);
                return Mix(layer.colour, Rgb(120, 70, 64), fog * 0.35 * Fbm(x / 60, y / 20, 3, layer.seed + 7));
            });
    }

    // Thin gold frame around the scene.
    canvas.Fill(
        left - 4, static_cast<int>(top) - 4, right + 4, static_cast<int>(bottom) + 4,
        [=](double x, double y) { return std::abs(sceneShape(x, y) - 1) - 1.5; },
        [=](double, double y) { return GoldAt(0.2 + 0.6 * (y - top) / (bottom - top)); });
}

// ----------------------------------------------------------------- header

// The emblem: a four-pointed star of gold with an ember gem at its heart; `reach` is the
// length of an arm from the centre.
void PaintStar(Canvas& canvas, double cx, double cy, double reach) {
    // The star is designed at a reach of 44; k scales every design measure, including offsets and
    // the gem size.
    const double k = reach / 44;
    const int x0 = static_cast<int>(cx - reach) - 3;
    const int y0 = static_cast<int>(cy - reach) - 3;
    // The extra margin on the right and bottom leaves room for the shadow, which is offset by (2k,
    // 3k).
    const int x1 = static_cast<int>(cx + reach) + 5;
    const int y1 = static_cast<int>(cy + reach) + 5;
    auto star = [=](double x, double y) {
        const double dx = std::abs(x - cx) / k;
        const double dy = std::abs(y - cy) / k;
        // The tall and wide diamonds are 11 by 44 and 44 by 11 design units. diagonal is a thinner
        // diamond along the 45-degree axes. min joins all three into the star.
        const double tall = (dx / 11 + dy / 44 - 1) * 9;
        const double wide = (dx / 44 + dy / 11 - 1) * 9;
        const double diagonal = ((dx + dy) * 0.7071 / 20 + std::abs(dx - dy) * 0.7071 / 5 - 1) * 4;
        return std::min(std::min(tall, wide), diagonal) * k;
    };
    canvas.Fill(
        x0, y0, x1, y1, [=](double x, double y) { return star(x - 2 * k, y - 3 * k); },
        [](double, double) { return Rgb(0, 0, 0, 0.6); });
    canvas.Fill(x0, y0, x1, y1, star, [=](double x, double y) {
        // Facets: each quarter lit from the upper left.
        const double lit = (x < cx ? 0.25 : 0) + (y < cy ? 0.35 : 0);
        return GoldAt(Clamp01(0.75 - lit + (std::abs(x - cx) + std::abs(y - cy)) / (180 * k)));
    });
    canvas.Fill(
        x0, y0, x1, y1, [=](double x, double y) { return Circle(x, y, cx, cy, 8.5 * k); },
        [=](double x, double y) {
            // Gem colour moves from bright orange at a point up-left of the centre to deep red 12k
            // away.
            return Mix(Rgb(255, 190, 110), Rgb(150, 20, 10),
                       Clamp01(Circle(x, y, cx - 3 * k, cy - 3 * k, 0) / (12 * k)));
        });
    canvas.Fill(
        x0, y0, x1, y1, [=](double x, double y) { return std::abs(Circle(x, y, cx, cy, 9 * k)) - std::max(0.5, k); },
        [](double, double) { return kGoldDark; });
}

void PaintMedallion(Canvas& canvas) {
    const double cx = kGeo.medallionX;
    const double cy = kGeo.medallionY;
    const double r = kGeo.medallionRadius;
    const int x0 = static_cast<int>(cx - r) - 2;
    const int y0 = static_cast<int>(cy - r) - 2;
    const int x1 = static_cast<int>(cx + r) + 3;
    const int y1 = static_cast<int>(cy + r) + 3;
    canvas.Fill(x0, y0, x1, y1, MedallionShape, [=](double x, double y) {
        const double d = Circle(x, y, cx, cy, 0) / r;
        // Dark red at the centre darkening quadratically to the rim.
        return Mix(Rgb(70, 24, 20), Rgb(16, 10, 14), d * d);
    });
    // Rim: a wide gold band and a thin inner one.
    canvas.Fill(
        x0, y0, x1, y1, [](double x, double y) { return InnerRing(MedallionShape(x, y), 10); },
        [=](double x, double y) {
            // 70% of the colour comes from depth into the 10 px band and 30% from height across
            // the disc.
            return GoldAt(Clamp01(-MedallionShape(x, y) / 10) * 0.7 + (y - cy + r) / (2 * r) * 0.3);
        });
    canvas.Fill(
        x0, y0, x1, y1, [](double x, double y) { return std::abs(MedallionShape(x, y) + 16) - 1; },
        [](double, double) { return kGold; });
    // Eight studs on the rim.
    const double studs[8][2] = {{0, -1}, {0.7071, -0.7071}, {1, 0},  {0.7071, 0.7071},
                                {0, 1},  {-0.7071, 0.7071}, {-1, 0}, {-0.7071, -0.7071}};
    for (const auto& stud : studs) {
        // Unit directions at the eight compass points, placed on a radius of r-5 = 63 px.
        const double sx = cx + stud[0] * (r - 5);
        const double sy = cy + stud[1] * (r - 5);
        canvas.Fill(
            static_cast<int>(sx) - 5, static_cast<int>(sy) - 5, static_cast<int>(sx) + 6, static_cast<int>(sy) + 6,
            [=](double x, double y) { return Circle(x, y, sx, sy, 3.2); },
            [=](double x, double y) {
                return Mix(kGoldLight, kGoldDark, Clamp01((Circle(x, y, sx - 1, sy - 1, 0)) / 4));
            });
    }
    // Reach 44 makes k=1, so the star is drawn at its design size.
    PaintStar(canvas, cx, cy, 44);
}

void PaintTitlePlate(Canvas& canvas) {
    const int x0 = static_cast<int>(kGeo.plateLeft) - 2;
    const int y0 = static_cast<int>(kGeo.plateTop) - 2;
    const int x1 = static_cast<int>(kGeo.plateRight) + 2;
    const int y1 = static_cast<int>(kGeo.plateBottom) + 2;
    canvas.Fill(x0, y0, x1, y1, PlateShape, [](double x, double y) {
        const double t = (y - kGeo.plateTop) / (kGeo.plateBottom - kGeo.plateTop);
        return Scale(Mix(Rgb(52, 44, 48), Rgb(20, 17, 21), t), 0.9 + 0.2 * Fbm(x / 12, y / 12, 3, 3));
    });
    canvas.Fill(
        x0, y0, x1, y1, [](double x, double y) { return InnerRing(PlateShape(x, y), 5); },
        [](double x, double y) { return GoldAt(Clamp01(-PlateShape(x, y) / 5)); });
    const double cx = (kGeo.plateLeft + kGeo.plateRight) / 2;
    const double cy = (kGeo.plateTop + kGeo.plateBottom) / 2 + 1;
    // Drawn first, offset (2, 3) at 75% opacity, then covered by the gold text.
    DrawTextCentred(canvas, "VANTORA", 6, cx + 2, cy + 3, [](double, double) { return Rgb(0, 0, 0, 0.75); });
    DrawTextCentred(canvas, "VANTORA", 6, cx, cy,
                    [=](double, double y) { return GoldAt(Clamp01((y - cy + 21) / 42)); });
    // Side ornaments: diamonds.
    for (double side : {-1.0, 1.0}) {
        // 26 px in from each plate end: half-width 185 - 26 gives x = 485 +/- 159.
        const double dx = cx + side * ((kGeo.plateRight - kGeo.plateLeft) / 2 - 26);
        canvas.Fill(
            static_cast<int>(dx) - 10, static_cast<int>(cy) - 10, static_cast<int>(dx) + 11, static_cast<int>(cy) + 11,
            [=](double x, double y) { return (std::abs(x - dx) + std::abs(y - cy) - 8) * 0.7071; },
            [=](double, double y) { return GoldAt(Clamp01((y - cy + 8) / 16)); });
    }
}

// ------------------------------------------------------------- bar frames

void PaintBarSurround(Canvas& canvas) {
    const shell::Bounds bar = kGeo.bar;
    auto barShape = [=](double x, double y) {
        return RoundedBox(x, y, bar.left, bar.top, bar.left + bar.width, bar.top + bar.height, 2);
    };
    canvas.Fill(
        bar.left - 6, bar.top - 6, bar.left + bar.width + 6, bar.top + bar.height + 6,
        [=](double x, double y) { return std::abs(barShape(x, y) - 2) - 2; },
        [=](double, double y) { return GoldAt(Clamp01((y - bar.top + 4) / (bar.height + 8))); });
    // The plinth under the main button: a recess with a gold lip.
    const shell::Bounds start = kGeo.start;
    auto recess = [=](double x, double y) {
        // The recess extends 6 px past the button at each side and bottom and 4 px above it.
        return RoundedBox(x, y, start.left - 6, start.top - 4, start.left + start.width + 6,
                          start.top + start.height + 6, 8);
    };
    canvas.Fill(start.left - 10, start.top - 8, start.left + start.width + 10, start.top + start.height + 10, recess,
                [](double, double) { return Rgb(10, 9, 11); });
    canvas.Fill(
        start.left - 10, start.top - 8, start.left + start.width + 10, start.top + start.height + 10,
        [=](double x, double y) { return std::abs(recess(x, y) - 1) - 1.2; },
        [=](double, double y) { return GoldAt(Clamp01((y - start.top) / start.height)); });
}

// ---------------------------------------------------------------- buttons

struct ButtonStyle {
    Colour top;
    Colour bottom;
    std::string caption;
    double textScale;
    bool muted;
};

// Maps a family and state to colours and caption. Only the repair family changes with Disabled.
// Any family not listed throws std::invalid_argument.
ButtonStyle StyleOf(std::string_view family, ButtonState state) {
    const bool disabled = state == ButtonState::Disabled;
    if (family == res::kInstall) return {Rgb(168, 82, 26), Rgb(74, 28, 8), "INSTALL", 2.4, false};
    if (family == res::kStart) return {Rgb(160, 30, 30), Rgb(62, 8, 12), "START", 2.6, false};
    if (family == res::kDisabled) return {Rgb(72, 70, 68), Rgb(36, 35, 34), "PLEASE WAIT", 1.8, true};
    if (family == res::kCheck) {
        return {disabled ? Rgb(66, 64, 62) : Rgb(54, 70, 98), disabled ? Rgb(34, 33, 32) : Rgb(22, 28, 44), "REPAIR",
                1.6, disabled};
    }
    if (family == res::kWebsite) return {Rgb(74, 62, 50), Rgb(32, 26, 22), "WEBSITE", 1.4, false};
    if (family == res::kDiscord) return {Rgb(80, 86, 170), Rgb(34, 36, 84), "DISCORD", 1.4, false};
    if (family == res::kVote) return {Rgb(126, 96, 30), Rgb(56, 40, 10), "VOTE", 1.6, false};
    throw std::invalid_argument("no button style for " + std::string(family));
}

// The plate fills only the top plateHeight rows. Rows below that, if the picture is taller, get
// only the drop shadow.
Canvas PaintPlate(int width, int height, int plateHeight, const ButtonStyle& style, ButtonState state) {
    Canvas canvas(width, height);
    const double w = width;
    const double h = plateHeight;
    // Corner radius is capped at a third of the plate height: h=18 gives 6, and h=30 gives 7.
    const double radius = std::min(7.0, h / 3);
    auto plate = [=](double x, double y) { return RoundedBox(x, y, 0.5, 0.5, w - 0.5, h - 0.5, radius); };
    double light = 1.0;
    if (state == ButtonState::Over) light = 1.3;
    if (state == ButtonState::Down) light = 0.75;
    // A pressed button shifts its gradient and caption down 1 px.
    const double press = state == ButtonState::Down ? 1 : 0;
    // Drop shadow below the plate where the picture is taller than it.
    canvas.FillCoverage(
        0, 0, width, height,
        [=](double x, double y) {
            const double d = RoundedBox(x, y, 1.5, 2.5, w - 1.5, h + 1.5, radius);
            // Only outside the offset box: 0.5 at its edge, fading to 0 at 3 px. Inside, the plate
            // covers it.
            return d > 0 ? Clamp01(1 - d / 3) * 0.5 : 0.0;
        },
        [](double, double) { return kShadow; });
    canvas.Fill(0, 0, width, height, plate, [=](double x, double y) {
        const double t = Clamp01((y - press) / h);
        Colour fill = Scale(Mix(style.top, style.bottom, t), light);
        fill = Scale(fill, 0.92 + 0.16 * Fbm(x / 7, y / 7, 2, 13));
        // Gloss on the upper half.
        if (t < 0.48 && state != ButtonState::Down) fill = Mix(fill, Rgb(255, 255, 255), 0.10 * (1 - t / 0.48));
        return fill;
    });
    if (state == ButtonState::Over) {
        canvas.FillCoverage(
            0, 0, width, height,
            [=](double x, double y) {
                const double d = -plate(x, y);
                // Warm inner glow along the edge: 0.55 at the outline, falling to 0 at 7 px
                // inside.
                return d > 0 && d < 7 ? (1 - d / 7) * 0.55 : 0.0;
            },
            [](double, double) { return Rgb(255, 170, 70); });
    }
    const double rim = h >= 30 ? 2.2 : 1.6;
    canvas.Fill(
        0, 0, width, height, [=](double x, double y) { return InnerRing(plate(x, y), rim); },
        [=](double, double y) {
            const Colour gold = GoldAt(Clamp01(y / h));
            if (style.muted) return Mix(gold, Rgb(110, 106, 100), 0.75);
            return state == ButtonState::Over ? Scale(gold, 1.15) : gold;
        });
    // Later checks override earlier ones, so the Over and Down text colours replace the muted
    // colour.
    Colour text = kParchment;
    if (style.muted) text = Rgb(132, 126, 116);
    if (state == ButtonState::Over) text = Rgb(255, 250, 232);
    if (state == ButtonState::Down) text = Rgb(220, 200, 160);
    const double cx = w / 2;
    const double cy = h / 2 + press;
    DrawTextCentred(canvas, style.caption, style.textScale, cx + 1, cy + 1,
                    [](double, double) { return Rgb(0, 0, 0, 0.8); });
    DrawTextCentred(canvas, style.caption, style.textScale, cx, cy, [=](double, double) { return text; });
    return canvas;
}

// Close and minimise: small gems with a glyph.
Canvas PaintGem(int width, int height, bool close, ButtonState state) {
    Canvas canvas(width, height);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // Radius fits the smaller side with a half-pixel margin against clipping.
    const double r = std::min(width, height) / 2.0 - 0.5;
    double light = 1.0;
    if (state == ButtonState::Over) light = 1.45;
    if (state == ButtonState::Down) light = 0.7;
    const Colour inner = close ? Rgb(170, 36, 28) : Rgb(70, 90, 120);
    const Colour outer = close ? Rgb(60, 8, 8) : Rgb(20, 26, 40);
    canvas.Fill(
        0, 0, width, height, [=](double x, double y) { return Circle(x, y, cx, cy, r); },
        [=](double x, double y) {
            // Lighter at a point up and left of centre, darkening over 1.5r to give the gem depth.
            const double d = Circle(x, y, cx - r * 0.3, cy - r * 0.35, 0) / (r * 1.5);
            return Scale(Mix(inner, outer, d), light);
        });
    canvas.Fill(
        0, 0, width, height, [=](double x, double y) { return InnerRing(Circle(x, y, cx, cy, r), 1.4); },
        [=](double, double y) { return Scale(GoldAt(Clamp01(y / height)), state == ButtonState::Over ? 1.2 : 1.0); });
    const double press = state == ButtonState::Down ? 0.5 : 0.0;
    // Glyph arms reach 42% of the radius. The minimise bar sits 0.6 arm below centre, and the Down
    // state moves the glyph 0.5 px lower.
    const double arm = r * 0.42;
    const Colour mark = state == ButtonState::Over ? Rgb(255, 250, 235) : kParchment;
    if (close) {
        canvas.Fill(
            0, 0, width, height,
            [=](double x, double y) {
                return std::min(Segment(x, y, cx - arm, cy - arm + press, cx + arm, cy + arm + press, 0.85),
                                Segment(x, y, cx - arm, cy + arm + press, cx + arm, cy - arm + press, 0.85));
            },
            [=](double, double) { return mark; });
    } else {
        canvas.Fill(
            0, 0, width, height,
            [=](double x, double y) {
                return Segment(x, y, cx - arm, cy + arm * 0.6 + press, cx + arm, cy + arm * 0.6 + press, 1.0);
            },
            [=](double, double) { return mark; });
    }
    return canvas;
}

}  // namespace

Canvas PaintFrame() {
    // The order matters: shadow and glow first, then body and scene, then bar surround and title
    // plate, and the medallion last, so it overlaps the top of the plate.
    Canvas canvas(shell::kWindowWidth, shell::kWindowHeight);
    PaintShadow(canvas);
    PaintMedallionGlow(canvas);
    PaintBody(canvas);
    PaintScene(canvas);
    PaintBarSurround(canvas);
    PaintTitlePlate(canvas);
    PaintMedallion(canvas);
    return canvas;
}

Canvas PaintBar() {
    const shell::Bounds size = Info(Element::Image_Tlo).bounds;
    Canvas canvas(size.width, size.height);
    const double h = size.height;
    canvas.FillCoverage(
        0, 0, size.width, size.height, [](double, double) { return 1.0; },
        [=](double x, double y) {
            const Colour metal = Mix(Rgb(40, 37, 41), Rgb(20, 18, 22), y / h);
            return Scale(metal, 0.9 + 0.2 * Fbm(x / 30, y / 6, 3, 17));
        });
    canvas.Fill(
        0, 0, size.width, 2, [](double, double y) { return y - 1; },
        [](double x, double) { return GoldAt(0.3 + 0.3 * std::abs(x - 351) / 351); });
    canvas.Fill(
        0, size.height - 2, size.width, size.height, [=](double, double y) { return h - 1 - y; },
        [](double, double) { return kGoldDark; });
    // Troughs are drawn at the gauges' own bounds on the bar picture, darker at the top.
    for (Element gauge : {Element::Image_Plik, Element::Image_Wszystko}) {
        const shell::Bounds b = Info(gauge).bounds;
        auto trough = [=](double x, double y) {
            return RoundedBox(x, y, b.left, b.top, b.left + b.width, b.top + b.height, 8);
        };
        canvas.Fill(b.left - 3, b.top - 3, b.left + b.width + 3, b.top + b.height + 3, trough, [=](double, double y) {
            const double t = (y - b.top) / b.height;
            return Mix(Rgb(4, 3, 5), Rgb(22, 19, 20), t);
        });
        canvas.Fill(
            b.left - 3, b.top - 3, b.left + b.width + 3, b.top + b.height + 3,
            [=](double x, double y) { return std::abs(trough(x, y) - 0.6) - 0.7; },
            [=](double, double y) { return Mix(kGoldDark, Rgb(130, 104, 70), Clamp01((y - b.top) / b.height)); });
    }
    return canvas;
}

Canvas PaintGauge(bool total) {
    const shell::Bounds size = Info(total ? Element::Image_Wszystko : Element::Image_Plik).bounds;
    Canvas canvas(size.width, size.height);
    const double w = size.width;
    const double h = size.height;
    const Colour light = total ? Rgb(236, 226, 110) : Rgb(255, 214, 120);
    const Colour mid = total ? Rgb(120, 190, 64) : Rgb(246, 126, 30);
    const Colour dark = total ? Rgb(36, 96, 36) : Rgb(150, 40, 8);
    // Inset 1 px top and bottom and 0.5 px at the sides, with a corner radius equal to the gauge
    // side width.
    auto bar = [=](double x, double y) { return RoundedBox(x, y, 0.5, 1, w - 0.5, h - 1, shell::kGaugeSideWidth); };
    canvas.Fill(0, 0, size.width, size.height, bar, [=](double x, double y) {
        const double t = (y - 1) / (h - 2);
        Colour c = t < 0.35 ? Mix(light, mid, t / 0.35) : Mix(mid, dark, (t - 0.35) / 0.65);
        // Slanted bands give the fill a sense of motion and texture.
        const double band = std::fmod(x + y * 0.8 + 1000, 16.0);
        if (band < 6) c = Scale(c, 1.12);
        return Scale(c, 0.94 + 0.12 * Fbm(x / 10, y / 4, 2, total ? 61 : 71));
    });
    // Gloss along the top.
    canvas.Fill(
        0, 0, size.width, size.height, [=](double x, double y) { return std::max(bar(x, y) + 2, y - h * 0.42); },
        [](double, double) { return Rgb(255, 255, 255, 0.22); });
    return canvas;
}

Canvas PaintMarker(bool total) {
    const shell::Bounds size = Info(total ? Element::Image_Wszystko_Postep : Element::Image_Plik_Postep).bounds;
    Canvas canvas(size.width, size.height);
    const Colour core = total ? Rgb(240, 255, 214) : Rgb(255, 248, 214);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // The first and last columns are drawn at 55% opacity to soften the marker's sides.
            const double edge = (x == 0 || x == size.width - 1) ? 0.55 : 1.0;
            canvas.Over(x, y, core, edge);
        }
    }
    return canvas;
}

Canvas PaintButton(std::string_view family, ButtonState state) {
    if (family == res::kClose || family == res::kMinimize) {
        const bool close = family == res::kClose;
        const shell::Bounds b = Info(close ? Element::Image_Zamknij : Element::Image_Minimalizuj).bounds;
        return PaintGem(b.width, b.height, close, state);
    }
    // Any family not listed falls back to Image_Start's size, including the install and waiting
    // buttons.
    Element element = Element::Image_Start;
    if (family == res::kCheck) element = Element::Image_Napraw;
    if (family == res::kWebsite) element = Element::Image_Strona;
    if (family == res::kDiscord) element = Element::Image_Discord;
    if (family == res::kVote) element = Element::Image_Vote;
    const shell::ElementInfo& info = Info(element);
    // Buttons in the lower bar are cut off by the bar's bottom edge: keep the plate inside.
    int plateHeight = info.bounds.height;
    if (info.parent == Element::Panel_Kontener) {
        // Room left below the button's top inside the bar, less 1 px. For a 60 px bar, top 30 and
        // height 40, room is 29, so the plate is 29 px in a 40 px picture.
        const int room = Info(Element::Panel_Kontener).bounds.height - info.bounds.top - 1;
        plateHeight = std::min(plateHeight, room);
    }
    return PaintPlate(info.bounds.width, info.bounds.height, plateHeight, StyleOf(family, state), state);
}

Canvas PaintIcon(int size) {
    Canvas canvas(size, size);
    const double c = size / 2.0;
    const double r = c - 0.5;
    canvas.Fill(
        0, 0, size, size, [=](double x, double y) { return Circle(x, y, c, c, r); },
        [=](double x, double y) {
            // Dark red brightest near (c, 0.8c), darkening toward the edge.
            return Mix(Rgb(90, 30, 22), Rgb(18, 10, 14), Clamp01(Circle(x, y, c, c * 0.8, 0) / size));
        });
    // Rim is at least 1.2 px wide, growing with size: 16 gives about 1.33, and 48 gives 4.
    const double rim = std::max(1.2, size / 12.0);
    canvas.Fill(
        0, 0, size, size, [=](double x, double y) { return InnerRing(Circle(x, y, c, c, r), rim); },
        [=](double, double y) { return GoldAt(y / size); });
    // The star reaches to just inside the rim: for 48 px, 24 - 4 - 1 = 19, so k = 19/44.
    PaintStar(canvas, c, c, c - rim - 1);
    return canvas;
}

}  // namespace vantora::skin
