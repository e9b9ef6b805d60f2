// The main window's elements as data: one table that the Win32 window builds itself from
// and that the skin generator draws its pictures to fit.
//
// Contract:
// - Positions are left, top, width, height in pixels, relative to the parent element
//   (the window's client area for elements whose parent is Element::Window).
// - `picture` is the resource name shown before any handler runs (empty: none).
// - `sizeFollowsPicture`: the element takes the size of every picture assigned to it.
// - `dragsWindow`: a left-button press on the element moves the window.
// - Labels carry their text, font and colour in kLabels; their face is drawn with GDI.
// - Elements are listed in the order the window declares them, which is also the
//   z-order inside each parent (later ones on top).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "ResourceNames.h"

namespace vantora::shell {

enum class Element {
    Window,
    Image_Ramka,
    Image_Zamknij,
    Image_Minimalizuj,
    Panel_Kontener,
    Image_Tlo,
    Image_Napraw,
    Image_Plik,
    Image_Wszystko,
    Image_Plik_Postep,
    Image_Wszystko_Postep,
    Label_PobieranyPlik,
    Label_CalkowityPostep,
    Label_Status,
    Label_Wersja,
    Label_Pobrane,
    Label_Predkosc,
    Image_Strona,
    Image_Discord,
    Image_Vote,
    Panel_Start,
    Image_Start,
};

enum class ElementKind { Image, GaugeImage, Panel, Label };

struct Bounds {
    int left;
    int top;
    int width;
    int height;
};

struct ElementInfo {
    Element element;
    std::string_view name;
    ElementKind kind;
    Element parent;
    Bounds bounds;
    std::string_view picture;
    bool sizeFollowsPicture;
    bool initiallyEnabled;
    bool dragsWindow;
};

enum class TextAlign { Left, Centre, Right };

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

struct LabelStyle {
    Element element;
    std::string_view initialText;
    std::string_view fontFace;
    int fontPixels;
    Rgb colour;
    TextAlign align;
    // A label with auto size grows to its text from its left (Left) or right (Right) edge.
    bool autoSize;
};

inline constexpr std::string_view kWindowCaption = "Vantora Starter";
inline constexpr std::string_view kApplicationTitle = "Tirnavel Vantora - Starter";
inline constexpr int kWindowWidth = 970;
inline constexpr int kWindowHeight = 780;
inline constexpr std::string_view kDefaultFontFace = "Tahoma";
inline constexpr int kDefaultFontPixels = 11;

namespace res = vantora::resources;

// clang-format off
inline constexpr std::array<ElementInfo, 21> kElements = {{
    {Element::Image_Ramka, "Image_Ramka", ElementKind::Image, Element::Window, {0, 0, 970, 780}, res::kFrame, true, true, true},
    {Element::Image_Zamknij, "Image_Zamknij", ElementKind::Image, Element::Window, {836, 268, 15, 14}, res::kClose, true, true, false},
    {Element::Image_Minimalizuj, "Image_Minimalizuj", ElementKind::Image, Element::Window, {816, 264, 20, 19}, res::kMinimize, true, true, false},
    {Element::Panel_Kontener, "Panel_Kontener", ElementKind::Panel, Element::Window, {134, 606, 703, 88}, {}, false, true, false},
    {Element::Image_Tlo, "Image_Tlo", ElementKind::Image, Element::Panel_Kontener, {0, 0, 703, 88}, res::kBar, true, true, true},
    {Element::Image_Napraw, "Image_Napraw", ElementKind::Image, Element::Panel_Kontener, {17, 62, 98, 29}, res::kCheckDisabled, true, false, false},
    {Element::Image_Plik, "Image_Plik", ElementKind::GaugeImage, Element::Panel_Kontener, {13, 16, 677, 20}, res::kGaugeFile, false, true, true},
    {Element::Image_Wszystko, "Image_Wszystko", ElementKind::GaugeImage, Element::Panel_Kontener, {13, 47, 677, 20}, res::kGaugeTotal, false, true, true},
    {Element::Image_Plik_Postep, "Image_Plik_Postep", ElementKind::Image, Element::Panel_Kontener, {100, 25, 5, 2}, res::kMarkerFile, false, true, true},
    {Element::Image_Wszystko_Postep, "Image_Wszystko_Postep", ElementKind::Image, Element::Panel_Kontener, {100, 56, 5, 2}, res::kMarkerTotal, false, true, true},
    {Element::Label_PobieranyPlik, "Label_PobieranyPlik", ElementKind::Label, Element::Panel_Kontener, {21, 1, 81, 17}, {}, false, true, true},
    {Element::Label_CalkowityPostep, "Label_CalkowityPostep", ElementKind::Label, Element::Panel_Kontener, {21, 32, 90, 17}, {}, false, true, true},
    {Element::Label_Status, "Label_Status", ElementKind::Label, Element::Panel_Kontener, {146, 35, 411, 14}, {}, false, true, true},
    {Element::Label_Wersja, "Label_Wersja", ElementKind::Label, Element::Panel_Kontener, {146, 62, 411, 14}, {}, false, true, true},
    {Element::Label_Pobrane, "Label_Pobrane", ElementKind::Label, Element::Panel_Kontener, {681, 35, 3, 14}, {}, false, true, true},
    {Element::Label_Predkosc, "Label_Predkosc", ElementKind::Label, Element::Panel_Kontener, {680, 4, 3, 14}, {}, false, true, true},
    {Element::Image_Strona, "Image_Strona", ElementKind::Image, Element::Panel_Kontener, {533, 61, 80, 30}, res::kWebsite, false, true, false},
    {Element::Image_Discord, "Image_Discord", ElementKind::Image, Element::Panel_Kontener, {610, 61, 82, 30}, res::kDiscord, true, true, false},
    {Element::Image_Vote, "Image_Vote", ElementKind::Image, Element::Panel_Kontener, {112, 61, 63, 30}, res::kVote, false, true, false},
    {Element::Panel_Start, "Panel_Start", ElementKind::Panel, Element::Window, {406, 686, 160, 36}, {}, false, true, false},
    {Element::Image_Start, "Image_Start", ElementKind::Image, Element::Panel_Start, {0, 0, 160, 36}, res::kDisabled, true, false, false},
}};
// clang-format on

inline constexpr Rgb kCaptionColour{0xD1, 0xC9, 0xBE};
inline constexpr Rgb kStatusColour{0x7D, 0x76, 0x65};

// clang-format off
inline constexpr std::array<LabelStyle, 6> kLabels = {{
    {Element::Label_PobieranyPlik, "File Progress", "Cambria", 15, kCaptionColour, TextAlign::Left, true},
    {Element::Label_CalkowityPostep, "Total Progress", "Cambria", 15, kCaptionColour, TextAlign::Left, true},
    {Element::Label_Status, "Loading...", "Cambria", 12, kStatusColour, TextAlign::Centre, false},
    {Element::Label_Wersja, "", "Cambria", 10, kStatusColour, TextAlign::Centre, false},
    {Element::Label_Pobrane, "", "Cambria", 12, kStatusColour, TextAlign::Right, true},
    {Element::Label_Predkosc, "", "Cambria", 12, kStatusColour, TextAlign::Right, true},
}};
// clang-format on

// Gauge geometry: a full bar is two end caps and the fill span.
inline constexpr int kGaugeSideWidth = 8;
inline constexpr int kGaugeFillSpan = 661;
inline constexpr int kGaugeFullWidth = kGaugeFillSpan + 2 * kGaugeSideWidth;  // 677
inline constexpr int kMarkerOffset = 3;  // the marker's left is the fill's end minus this

constexpr const ElementInfo& Info(Element element) {
    for (const ElementInfo& info : kElements) {
        if (info.element == element) return info;
    }
    throw std::logic_error("element missing from kElements");
}

constexpr std::optional<LabelStyle> Label(Element element) {
    for (const LabelStyle& style : kLabels) {
        if (style.element == element) return style;
    }
    return std::nullopt;
}

// Position of an element in window coordinates (parents' offsets added).
constexpr Bounds WindowBounds(Element element) {
    Bounds bounds = Info(element).bounds;
    for (Element parent = Info(element).parent; parent != Element::Window; parent = Info(parent).parent) {
        bounds.left += Info(parent).bounds.left;
        bounds.top += Info(parent).bounds.top;
    }
    return bounds;
}

}  // namespace vantora::shell
