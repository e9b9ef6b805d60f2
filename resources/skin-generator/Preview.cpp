/*
 * Renders a preview of the whole window from generated skin files. PNG files are decoded into a
 * map keyed by name. The bar panel is painted on a canvas with its background, the two gauges at
 * the given percentages, four buttons and sample labels, then converted to opaque BGRA. The
 * Composer combines it with the frame and the close, minimize and start pictures, and the
 * premultiplied result is flattened over mid-grey. A picture name missing from the files throws
 * from Find.
 */
#include "Preview.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "Canvas.h"
#include "Composer.h"
#include "Layout.h"
#include "PixelFont.h"

namespace vantora::skin {
namespace {

using shell::Element;
using shell::Info;

const shell::Picture& Find(const std::map<std::string, shell::Picture>& pictures, const std::string& name) {
    const auto it = pictures.find(name);
    if (it == pictures.end()) throw std::runtime_error("no picture named " + name);
    return it->second;
}

// Straight-alpha picture over a premultiplied-free canvas, clipped to `width` columns.
void Put(Canvas& canvas, const shell::Picture& picture, int left, int top, int width) {
    // Each pixel is composited with its own alpha; columns at or beyond width are clipped, which
    // is how a gauge shows partial fill.
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < std::min(width, picture.width); ++x) {
            const std::uint8_t* p = picture.At(x, y);
            canvas.Over(left + x, top + y, Rgb(p[0], p[1], p[2], p[3] / 255.0));
        }
    }
}

// 0 gives no width; 1..99 adds the side width to percent of the fill span rounded to nearest; 100
// or more gives the full width. For a span of 650, 38% adds (24700 + 50) / 100 = 247.
int GaugeWidth(int percent) {
    if (percent >= 100) return shell::kGaugeFullWidth;
    return (percent > 0 ? shell::kGaugeSideWidth : 0) + (percent * shell::kGaugeFillSpan + 50) / 100;
}

}  // namespace

shell::Picture RenderPreview(const std::vector<SkinFile>& files, const PreviewState& state) {
    std::map<std::string, shell::Picture> pictures;
    for (const SkinFile& file : files) {
        // Only names containing ".png" become pictures, keyed by the text before the last ".png";
        // every other file is skipped.
        const std::size_t dot = file.fileName.rfind(".png");
        if (dot == std::string::npos) continue;
        pictures[file.fileName.substr(0, dot)] = shell::DecodePng(file.bytes);
    }
    auto picture = [&](const std::string& name) -> const shell::Picture& {
        // A hover name that starts with the requested name, such as "close_Over" for "close",
        // replaces it, so one state field picks the variant wherever that family is drawn.
        if (!state.hover.empty() && state.hover.substr(0, name.size()) == name) return Find(pictures, state.hover);
        return Find(pictures, name);
    };

    // The bar as the window paints its panel: background, gauges, markers, buttons, labels.
    const shell::Bounds panel = Info(Element::Panel_Kontener).bounds;
    Canvas bar(panel.width, panel.height);
    Put(bar, Find(pictures, "bar"), 0, 0, panel.width);
    const struct {
        Element gauge, marker;
        const char* fill;
        const char* spark;
        int percent;
    } gauges[] = {
        {Element::Image_Plik, Element::Image_Plik_Postep, "gauge_file", "marker_file", state.filePercent},
        {Element::Image_Wszystko, Element::Image_Wszystko_Postep, "gauge_total", "marker_total", state.totalPercent}};
    for (const auto& g : gauges) {
        const shell::Bounds b = Info(g.gauge).bounds;
        const int width = GaugeWidth(g.percent);
        Put(bar, Find(pictures, g.fill), b.left, b.top, width);
        // The marker appears only while a gauge is partly filled, kMarkerOffset left of the fill's
        // end and at the marker element's own top.
        if (g.percent > 0 && g.percent < 100) {
            Put(bar, Find(pictures, g.spark), b.left + width - shell::kMarkerOffset, Info(g.marker).bounds.top, 5);
        }
    }
    // The repair button's picture name comes from state.repair; the other three use their fixed
    // names, which a hover can still replace.
    const std::pair<Element, std::string> buttons[] = {{Element::Image_Napraw, state.repair},
                                                       {Element::Image_Strona, "website"},
                                                       {Element::Image_Discord, "discord"},
                                                       {Element::Image_Vote, "vote"}};
    for (const auto& [element, name] : buttons) {
        const shell::Bounds b = Info(element).bounds;
        Put(bar, picture(name), b.left, b.top, b.width);
    }
    // Labels stand in for the window's own text, in the same places and colours.
    for (const shell::LabelStyle& label : shell::kLabels) {
        std::string text(label.initialText);
        // Fixed sample texts replace the initial text of four labels.
        if (label.element == Element::Label_Wersja) text = "VANTORA STARTER 2020 - VER. 1.02";
        if (label.element == Element::Label_Pobrane) text = "3 OF 8 STEPS (38%)";
        if (label.element == Element::Label_Predkosc) text = "12.0/700.3 KB";
        if (label.element == Element::Label_Status) text = "DOWNLOADING FILES...";
        // Upper-cased because the pixel font has glyphs only for capitals.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const shell::Bounds b = Info(label.element).bounds;
        // A 10-pixel font draws at scale 1, which makes glyphs 7 pixels tall.
        const double scale = label.fontPixels / 10.0;
        const double width = TextWidth(text, scale);
        double cx = b.left + b.width / 2.0;
        // Left or right alignment moves the centre so the text's edge meets that side of the
        // bounds; otherwise the text is centred in them.
        if (label.align == shell::TextAlign::Left) cx = b.left + width / 2;
        if (label.align == shell::TextAlign::Right) cx = b.left + b.width - width / 2;
        const Colour colour = Rgb(label.colour.red, label.colour.green, label.colour.blue);
        DrawTextCentred(bar, text, scale, cx, b.top + b.height / 2.0, [&](double, double) { return colour; });
    }
    const shell::Picture barPicture = bar.ToPicture();
    std::vector<std::uint8_t> barBgra(barPicture.pixels.size());
    // Swaps RGBA into BGRA and sets every alpha to 255.
    for (std::size_t i = 0; i < barBgra.size(); i += 4) {
        barBgra[i] = barPicture.pixels[i + 2];
        barBgra[i + 1] = barPicture.pixels[i + 1];
        barBgra[i + 2] = barPicture.pixels[i];
        barBgra[i + 3] = 255;
    }

    const shell::Composer composer(Find(pictures, "frame"));
    const shell::BarRendering rendering{barBgra.data(),  panel.width, panel.height,
                                        panel.width * 4, panel.left,  panel.top};
    const shell::Bounds close = shell::WindowBounds(Element::Image_Zamknij);
    const shell::Bounds minimize = shell::WindowBounds(Element::Image_Minimalizuj);
    const shell::Bounds start = shell::WindowBounds(Element::Panel_Start);
    const shell::PlacedPicture placed[] = {{&picture("close"), close.left, close.top},
                                           {&picture("minimize"), minimize.left, minimize.top},
                                           {&picture(state.start), start.left, start.top}};
    const std::vector<std::uint8_t> composed = composer.Compose(rendering, placed);

    // Premultiplied result over a mid-grey desktop.
    shell::Picture out;
    out.width = composer.Width();
    out.height = composer.Height();
    out.pixels.resize(composed.size());
    const unsigned grey = 128;
    // The composition is premultiplied BGRA, so adding grey times the remaining transparency
    // flattens it onto grey while swapping back to RGBA order. Alpha 0 gives 128 grey, and an
    // opaque pixel keeps its colour.
    for (std::size_t i = 0; i < composed.size(); i += 4) {
        const unsigned keep = 255u - composed[i + 3];
        out.pixels[i] = static_cast<std::uint8_t>(composed[i + 2] + grey * keep / 255);
        out.pixels[i + 1] = static_cast<std::uint8_t>(composed[i + 1] + grey * keep / 255);
        out.pixels[i + 2] = static_cast<std::uint8_t>(composed[i] + grey * keep / 255);
        out.pixels[i + 3] = 255;
    }
    return out;
}

}  // namespace vantora::skin
