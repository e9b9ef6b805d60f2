// One full composition of the 970x780 layered window with the committed skin: the
// Composer (frame premultiplied once, integer blending) against a reference that does
// every step per call the plain way (MulDiv-style premultiply, blend in double).
// Prints ms per composition for each and the reference/Composer ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Composer.h"
#include "Layout.h"
#include "Picture.h"

namespace {

using namespace vantora::shell;

// Reads the whole skin PNG named by name from VANTORA_SKIN_DIR into memory and decodes it.
Picture Load(const std::string& name) {
    std::ifstream in(std::string(VANTORA_SKIN_DIR) + "/" + name + ".png", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return DecodePng(bytes);
}

// placed holds pointers to this object's own pictures, so a Scene must stay at one address.
// TheScene keeps it as a function-local static.
struct Scene {
    Picture frame = Load("frame");
    Picture close = Load("close");
    Picture minimize = Load("minimize");
    Picture start = Load("start_Over");
    std::vector<std::uint8_t> bar;
    BarRendering rendering;
    std::vector<PlacedPicture> placed;

    Scene() {
        const Picture background = Load("bar");
        bar.resize(background.pixels.size());
        // The bar is copied with bytes 0 and 2 swapped, into the channel order of the output. The
        // fourth byte is left at its zero from resize. ReferenceCompose writes alpha 255 itself.
        for (std::size_t i = 0; i < bar.size(); i += 4) {
            bar[i] = background.pixels[i + 2];
            bar[i + 1] = background.pixels[i + 1];
            bar[i + 2] = background.pixels[i];
        }
        const Bounds panel = WindowBounds(Element::Panel_Kontener);
        // Tightly packed rows (stride = width × 4), placed at the panel's top-left corner in the
        // window.
        rendering = {bar.data(), background.width, background.height, background.width * 4, panel.left, panel.top};
        const Bounds c = WindowBounds(Element::Image_Zamknij);
        const Bounds m = WindowBounds(Element::Image_Minimalizuj);
        const Bounds s = WindowBounds(Element::Panel_Start);
        // The three buttons go at the corners of their element bounds. They are blended over the
        // bar and frame in this order.
        placed = {{&close, c.left, c.top}, {&minimize, m.left, m.top}, {&start, s.left, s.top}};
    }
};

// Built on first use and shared by every benchmark, so PNG loading and decoding stay outside the
// timed loops.
const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// Every step per call, in the plain way.
void ReferenceCompose(const Scene& scene, std::vector<std::uint8_t>& out) {
    const Picture& frame = scene.frame;
    const int w = frame.width;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = frame.At(x, y);
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * w + x) * 4];
            // Writes the frame premultiplied and in reversed channel order (p[2−ch]), with
            // rounding. For example, a channel of 200 at alpha 128 gives lround(100.39) = 100.
            for (int ch = 0; ch < 3; ++ch) o[ch] = static_cast<std::uint8_t>(std::lround(p[2 - ch] * p[3] / 255.0));
            o[3] = p[3];
        }
    }
    // The bar overwrites its rectangle fully opaque, ignoring what the frame put there.
    const BarRendering& bar = scene.rendering;
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < bar.width; ++x) {
            const std::uint8_t* s = bar.pixels + y * bar.stride + x * 4;
            std::uint8_t* o = &out[(static_cast<std::size_t>(bar.top + y) * w + bar.left + x) * 4];
            o[0] = s[0];
            o[1] = s[1];
            o[2] = s[2];
            o[3] = 255;
        }
    }
    for (const PlacedPicture& placed : scene.placed) {
        const Picture& picture = *placed.picture;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* s = picture.At(x, y);
                const std::uint8_t* f = frame.At(placed.left + x, placed.top + y);
                std::uint8_t* o = &out[(static_cast<std::size_t>(placed.top + y) * w + placed.left + x) * 4];
                const double c = s[3];
                const double d = f[3];
                for (int ch = 0; ch < 3; ++ch) {
                    // Over an opaque frame pixel the destination is what is already in out, which
                    // may be bar. Otherwise it is the frame's own unpremultiplied channel.
                    const double base = f[3] == 255 ? o[ch] : f[2 - ch];
                    // Source-over with premultiplication: source × c/255 plus destination × d/255
                    // × (255−c)/255, floored. For example, c = 128, source 255, d = 255, base 0
                    // gives 128. With c = 0 and d = 255 the base is kept.
                    o[ch] = static_cast<std::uint8_t>(std::floor(c * s[2 - ch] / 255 + (255 - c) * d * base / 65025));
                }
                o[3] = static_cast<std::uint8_t>(std::floor(c + (255 - c) * d / 255));
            }
        }
    }
}

// The Composer is built once outside the loop, so only Compose is timed. DoNotOptimize and
// ClobberMemory keep the writes to out from being dropped.
void BM_Composer(benchmark::State& state) {
    const Scene& scene = TheScene();
    const Composer composer(scene.frame);
    std::vector<std::uint8_t> out(composer.OutputSize());
    for (auto _ : state) {
        composer.Compose(out, scene.rendering, scene.placed);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Builds a Composer every iteration, so its set-up is timed together with the Compose overload
// that returns a new buffer.
void BM_ComposerIncludingSetUp(benchmark::State& state) {
    const Scene& scene = TheScene();
    for (auto _ : state) {
        const Composer composer(scene.frame);
        benchmark::DoNotOptimize(composer.Compose(scene.rendering, scene.placed).data());
    }
}

void BM_Reference(benchmark::State& state) {
    const Scene& scene = TheScene();
    std::vector<std::uint8_t> out(scene.frame.pixels.size());
    for (auto _ : state) {
        ReferenceCompose(scene, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Each benchmark runs for at least one second of measurement.
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Composer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ComposerIncludingSetUp)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Keyed by function name, so a later run of the same function overwrites the earlier one.
        // A missing name reads as 0 through operator[].
        for (const Run& run : runs) perCall_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double reference = perCall_["BM_Reference"];
        const double composer = perCall_["BM_Composer"];
        std::printf("\nCPU ms per 970x780 composition: reference %.3f, Composer %.3f (with set-up %.3f)\n", reference,
                    composer, perCall_["BM_ComposerIncludingSetUp"]);
        // The ratio is skipped when the Composer time is missing or zero.
        if (composer > 0) std::printf("reference / Composer = %.1f\n", reference / composer);
    }

private:
    std::map<std::string, double> perCall_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reporter prints the usual console table and then its own summary line.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
