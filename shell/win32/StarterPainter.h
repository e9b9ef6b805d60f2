#pragma once
// The main window's painter: composes the layered window from its elements and hands the
// result to the system (UpdateLayeredWindow).
//
// Contract:
// - Compose renders the bar panel at its own size (the button face colour, then its
//   children in order: labels drawn with GDI, pictures blended by the composer's rule),
//   then lets the Composer turn the frame, that bar and the free-standing pictures into
//   the window's premultiplied bitmap, and shows it. Every device context, bitmap and
//   selection is released, also when a step fails; a failing call throws Win32Error.
// - The premultiplied frame is kept between compositions and made again only when the
//   frame element's picture changes. So are the two bitmaps (bar and window), made again
//   only when their size changes: a download repaints the window for every file, and
//   fresh 3 MB bitmaps each time cost the process more than the download itself.
// - The end of each composition is recorded (the gauges' 10 ms rule reads it), and its
//   duration; with VANTORA_STARTER_TIMING_LOG naming a file, "compose N ms" lines are
//   appended to it.
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Composer.h"
#include "Controls.h"
#include "Win32Handles.h"

namespace vantora::win32 {

struct PaintScene {
    Image& frame;
    Panel& bar;
    // Blended over the bar in this order; each at its own corner, or at its panel's when
    // it sits in one.
    std::array<const Image*, 3> freeStanding;
};

// Where the composition blends the free-standing pictures, in order (window coordinates).
std::vector<shell::PlacedPicture> FreeStandingPlacements(const PaintScene& scene);

class StarterPainter {
public:
    using Clock = std::chrono::steady_clock;

    StarterPainter();
    ~StarterPainter();
    StarterPainter(const StarterPainter&) = delete;
    StarterPainter& operator=(const StarterPainter&) = delete;

    void Compose(HWND window, const PaintScene& scene);

    Clock::time_point LastComposition() const { return lastComposition_; }
    double LastCompositionMilliseconds() const { return lastCompositionMs_; }
    // Compositions shown so far.
    std::uint64_t Compositions() const { return compositions_; }

private:
    // A 32-bit top-down DIB section kept between compositions.
    struct Surface {
        GdiObject<HBITMAP> bitmap;
        std::uint8_t* bits = nullptr;
        int width = 0;
        int height = 0;
        // Makes the section again when the size changed; throws Win32Error naming `what`.
        void Fit(HDC dc, int newWidth, int newHeight, const char* what);
    };

    void RenderBar(HDC dc, Panel& bar, std::uint8_t* bits);

    Surface barSurface_;
    Surface windowSurface_;
    std::unique_ptr<shell::Composer> composer_;
    std::string composerFrame_;
    Clock::time_point lastComposition_{};
    double lastCompositionMs_ = 0.0;
    std::uint64_t compositions_ = 0;
    std::FILE* timingLog_ = nullptr;
};

}  // namespace vantora::win32
