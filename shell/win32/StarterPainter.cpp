/*
 * Paints the layered main window in one pass per Compose call. The bar panel is filled and drawn
 * into its own kept DIB section. The Composer then merges a cached frame, that bar and the
 * free-standing pictures into a second kept section, and UpdateLayeredWindow shows it. Both
 * sections are Surface objects that Fit reuses until the requested size changes. The Composer is
 * rebuilt only when the frame's picture name changes, and each successful call ends by counting
 * and timing itself.
 */
#include "StarterPainter.h"

#include <cstdlib>
#include <span>
#include <vector>

#include "Win32Error.h"
#include "Win32Handles.h"

namespace vantora::win32 {

namespace {

// The negative height makes the DIB top-down, so row 0 is the top row and pixel (x, y) starts at
// byte (y * width + x) * 4; in a 10-pixel-wide bar, (2, 1) starts at byte 48.
BITMAPINFO TopDownBitmapInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

void StarterPainter::Surface::Fit(HDC dc, int newWidth, int newHeight, const char* what) {
    // A bitmap of the same size is kept together with its old pixels; callers overwrite every byte
    // they show.
    if (bitmap && width == newWidth && height == newHeight) return;
    // Released before the new one is made, so a failing creation leaves no bitmap and the next Fit
    // tries again even at the same size.
    bitmap.Reset();
    bits = nullptr;
    const BITMAPINFO info = TopDownBitmapInfo(newWidth, newHeight);
    void* section = nullptr;
    GdiObject<HBITMAP> made(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &section, nullptr, 0));
    if (!made || section == nullptr) ThrowLastError(what);
    bitmap = std::move(made);
    bits = static_cast<std::uint8_t*>(section);
    width = newWidth;
    height = newHeight;
}

std::vector<shell::PlacedPicture> FreeStandingPlacements(const PaintScene& scene) {
    std::vector<shell::PlacedPicture> placements;
    for (const Image* image : scene.freeStanding) {
        // Null or hidden images are skipped, so the result keeps scene order but can hold fewer
        // than three entries.
        if (image == nullptr || !image->ShownOnScreen()) continue;
        // Inside a panel the picture sits at the panel's corner.
        const Control& placed = image->Parent() != nullptr ? static_cast<const Control&>(*image->Parent()) : *image;
        placements.push_back({&image->GetPicture(), placed.Left(), placed.Top()});
    }
    return placements;
}

StarterPainter::StarterPainter() {
    // The log is opened once, for appending, and only when the variable names a non-empty path; if
    // fopen fails, timingLog_ stays null and nothing is logged.
    if (const char* log = std::getenv("VANTORA_STARTER_TIMING_LOG"); log != nullptr && *log != '\0')
        timingLog_ = std::fopen(log, "a");
}

StarterPainter::~StarterPainter() {
    if (timingLog_ != nullptr) std::fclose(timingLog_);
}

void StarterPainter::RenderBar(HDC dc, Panel& bar, std::uint8_t* bits) {
    const int width = bar.Width();
    const int height = bar.Height();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Every pixel gets the button face colour in B, G, R, A byte order with full alpha, so the bar
    // is opaque before any child is drawn; a 200x40 bar is 8000 pixels, 32000 bytes.
    for (int i = 0; i < width * height; ++i) {
        bits[i * 4 + 0] = GetBValue(face);
        bits[i * 4 + 1] = GetGValue(face);
        bits[i * 4 + 2] = GetRValue(face);
        bits[i * 4 + 3] = 255;
    }
    const std::span<std::uint8_t> surface(bits, static_cast<std::size_t>(width) * height * 4);
    const POINT origin{0, 0};
    for (Control* child : bar.children) {
        if (!child->Visible()) continue;
        if (auto* label = dynamic_cast<Label*>(child)) {
            // Labels draw through GDI on the DC where Compose selected the bar bitmap; GdiFlush
            // makes their pixels reach bits before a later image is blended over them in memory.
            label->Paint(dc, origin);
            GdiFlush();
        } else if (auto* image = dynamic_cast<Image*>(child)) {
            // Pictures are blended straight into the bar's bytes at their Left and Top, one row
            // being width * 4 bytes.
            shell::BlendOntoOpaque(surface, width, height, static_cast<std::ptrdiff_t>(width) * 4,
                                   {&image->GetPicture(), image->Left(), image->Top()}, image->Width(),
                                   image->Height());
        }
    }
}

void StarterPainter::Compose(HWND window, const PaintScene& scene) {
    const auto started = Clock::now();
    // The cache key is the picture's name: the Composer is built when none exists yet or when the
    // frame's name differs from the one it was built from.
    if (!composer_ || composerFrame_ != scene.frame.PictureName()) {
        composer_ = std::make_unique<shell::Composer>(scene.frame.GetPicture());
        composerFrame_ = scene.frame.PictureName();
    }
    const shell::Composer& composer = *composer_;

    const ScreenDC screen;
    if (!screen) ThrowLastError("Getting the screen's device context");
    const MemoryDC memory(screen.Get());
    if (!memory) ThrowLastError("Creating a memory device context");

    // The lower bar, rendered on its own at its own size.
    Panel& bar = scene.bar;
    barSurface_.Fit(screen.Get(), bar.Width(), bar.Height(), "Creating the bar's bitmap");
    {
        // The selection is scoped so the bar bitmap is deselected before the window bitmap is
        // selected below.
        const Selection selected(memory.Get(), barSurface_.bitmap.Get());
        RenderBar(memory.Get(), bar, barSurface_.bits);
        // Flushes pending GDI drawing so the composer reads finished bar pixels.
        GdiFlush();
    }

    // The window's bitmap.
    windowSurface_.Fit(screen.Get(), composer.Width(), composer.Height(), "Creating the window's bitmap");
    shell::BarRendering rendering;
    rendering.pixels = barSurface_.bits;
    rendering.width = bar.Width();
    rendering.height = bar.Height();
    rendering.stride = static_cast<std::ptrdiff_t>(bar.Width()) * 4;
    rendering.left = bar.Left();
    rendering.top = bar.Top();
    const std::vector<shell::PlacedPicture> blended = FreeStandingPlacements(scene);
    // The output span covers composer.OutputSize() bytes of the window section, which Fit sized to
    // the composer's width and height just above.
    composer.Compose(std::span<std::uint8_t>(windowSurface_.bits, composer.OutputSize()), rendering, blended);

    const Selection selected(memory.Get(), windowSurface_.bitmap.Get());
    SIZE size{composer.Width(), composer.Height()};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // A null destination point leaves the window where it is; constant alpha 255 with AC_SRC_ALPHA
    // uses each pixel's premultiplied alpha unchanged.
    if (!UpdateLayeredWindow(window, screen.Get(), nullptr, &size, memory.Get(), &source, 0, &blend, ULW_ALPHA))
        ThrowLastError("Showing the window's picture");

    // Reached only after UpdateLayeredWindow succeeds, so a composition that throws is neither
    // counted, timed nor logged.
    ++compositions_;
    lastComposition_ = Clock::now();
    // The duration also includes any frame rebuild and bitmap creation done in this call.
    lastCompositionMs_ = std::chrono::duration<double, std::milli>(lastComposition_ - started).count();
    if (timingLog_ != nullptr) {
        std::fprintf(timingLog_, "compose %.3f ms\n", lastCompositionMs_);
        std::fflush(timingLog_);
    }
}

}  // namespace vantora::win32
