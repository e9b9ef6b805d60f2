/*
 * Holds the 5x7 glyph bitmaps and measures and samples text drawn from them. TextCoverage
 * supersamples each pixel 4x4 and maps each sample into glyph cell space. It picks the character
 * by its 6-cell slot and asks Inside whether the interpolated cell field reaches the threshold
 * there; the fraction of hits is the coverage. TextWidth uses the same advance without the
 * trailing gap, which lets DrawTextCentred centre the text box.
 */
#include "PixelFont.h"

#include <array>
#include <cmath>

namespace vantora::skin {
namespace {

// Each row string holds kGlyphWidth characters, with '#' marking a set cell.
struct Glyph {
    char character;
    std::array<const char*, kGlyphHeight> rows;
};

constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", ".#.#.", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'\'', {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
};

// Returned by Find for any character not in kGlyphs, lower case included.
constexpr Glyph kMissing = {'\0', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}};

// Linear search over the table; the first match wins.
const Glyph& Find(char character) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == character) return glyph;
    }
    return kMissing;
}

// Cells outside the 5x7 grid read as empty, so the interpolated field falls to zero past the
// glyph's edges and across the gap column.
double Cell(const Glyph& glyph, int column, int row) {
    if (column < 0 || row < 0 || column >= kGlyphWidth || row >= kGlyphHeight) return 0;
    return glyph.rows[row][column] == '#' ? 1 : 0;
}

// Bilinear field over cell centres; inside where it reaches the threshold. One half keeps
// strokes one cell wide; large text uses less, which joins diagonal steps into strokes.
bool Inside(const Glyph& glyph, double u, double v, double threshold) {
    // Cell centres sit at half-integer coordinates, so after the 0.5 shift the integer part is the
    // upper-left cell and the fraction gives the weights. At u = 2.5, v = 3.5 the field equals
    // cell (2,3) exactly.
    const double gu = u - 0.5;
    const double gv = v - 0.5;
    const double fu = std::floor(gu);
    const double fv = std::floor(gv);
    const int c = static_cast<int>(fu);
    const int r = static_cast<int>(fv);
    const double tu = gu - fu;
    const double tv = gv - fv;
    const double top = Cell(glyph, c, r) + (Cell(glyph, c + 1, r) - Cell(glyph, c, r)) * tu;
    const double bottom = Cell(glyph, c, r + 1) + (Cell(glyph, c + 1, r + 1) - Cell(glyph, c, r + 1)) * tu;
    return top + (bottom - top) * tv >= threshold;
}

// One empty column follows each glyph.
constexpr int kAdvance = kGlyphWidth + 1;
constexpr int kSamples = 4;

}  // namespace

// n glyphs span 6n - 1 cells; "AB" at scale 2 is (12 - 1) * 2 = 22 pixels.
double TextWidth(std::string_view text, double scale) {
    if (text.empty()) return 0;
    return (static_cast<double>(text.size()) * kAdvance - 1) * scale;
}

double TextCoverage(std::string_view text, double scale, double left, double top, double x, double y) {
    // From scale 4 up, the lower threshold lets diagonal steps merge into continuous strokes.
    const double threshold = scale >= 4 ? 0.3 : 0.5;
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel from its top-left edge,
            // taking x and y as pixel centres as FillCoverage passes them.
            const double px = x - 0.5 + (sx + 0.5) / kSamples;
            const double py = y - 0.5 + (sy + 0.5) / kSamples;
            const double u = (px - left) / scale;
            const double v = (py - top) / scale;
            // Samples left of or above the text, or below its seven rows, miss.
            if (u < 0 || v < 0 || v >= kGlyphHeight) continue;
            // Slot s covers u from 6s to 6s + 6. For u = 13 that is slot 2, the third character,
            // at local u 1, between the centres of its first and second columns. Slots past the
            // last character miss.
            const double slot = std::floor(u / kAdvance);
            const std::size_t index = static_cast<std::size_t>(slot);
            if (index >= text.size()) continue;
            if (Inside(Find(text[index]), u - slot * kAdvance, v, threshold)) ++hits;
        }
    }
    // Hits over 16 samples, so coverage moves in steps of 1/16.
    return static_cast<double>(hits) / (kSamples * kSamples);
}

}  // namespace vantora::skin
