// Benchmark (not a test; outside ctest): one composition of the real main window under
// Wine (the bar rendered with GDI, the composer, UpdateLayeredWindow) against the
// portable composer alone on the same frame, bar and buttons in the same process.
// Prints ms per composition of each and the ratio window / composer.
//   starter_compose_bench.exe [RUNS]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Composer.h"
#include "Starter.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    using vantora::win32::TStarter;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    TStarter starter(GetModuleHandleA(nullptr));
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);

    starter.Compose();  // warm-up: fonts, premultiplied frame
    auto started = Clock::now();
    for (int i = 0; i < runs; ++i) starter.Compose();
    const double window = std::chrono::duration<double, std::milli>(Clock::now() - started).count() / runs;

    // The composer alone, with an opaque bar of the panel's size.
    const vantora::win32::PaintScene scene = starter.Scene();
    const vantora::shell::Composer composer(scene.frame.GetPicture());
    std::vector<std::uint8_t> bar(static_cast<size_t>(scene.bar.Width()) * scene.bar.Height() * 4, 128);
    const vantora::shell::BarRendering rendering{
        bar.data(), scene.bar.Width(), scene.bar.Height(), scene.bar.Width() * 4, scene.bar.Left(), scene.bar.Top()};
    const auto placed = vantora::win32::FreeStandingPlacements(scene);
    std::vector<std::uint8_t> out(composer.OutputSize());
    started = Clock::now();
    for (int i = 0; i < runs; ++i) composer.Compose(out, rendering, placed);
    const double alone = std::chrono::duration<double, std::milli>(Clock::now() - started).count() / runs;

    std::printf("composition of the 970x780 window, %d runs: window %.3f ms, composer alone %.3f ms\n", runs, window,
                alone);
    if (alone > 0) std::printf("window / composer = %.2f\n", window / alone);
    return 0;
}
