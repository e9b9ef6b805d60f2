// The file checksum against the bare one-byte table loop (the definition) and
// zlib's crc32, each streaming the same page-cached 512 MB file through the same
// 102400-byte buffer. Prints MB/s for each and the ratio to the bare loop.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "CRCUnit.h"

namespace fs = std::filesystem;

namespace {

// 512u << 20 is 536,870,912 bytes.
constexpr std::size_t kFileSize = 512u << 20;

const fs::path& benchFile() {
    // The file is built once, on the first call. It is reused if an earlier run left one of
    // exactly this size and rewritten otherwise. The fixed seed makes every rewrite identical.
    static const fs::path path = [] {
        fs::path p = fs::temp_directory_path() / "vantora-checksum-bench.bin";
        if (!fs::exists(p) || fs::file_size(p) != kFileSize) {
            std::mt19937_64 random(42);
            // Each write is 1 << 17 words × 8 bytes = 1 MiB, so 512 writes fill the file exactly.
            std::vector<std::uint64_t> block(1 << 17);
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            for (std::size_t written = 0; written < kFileSize; written += block.size() * 8) {
                for (auto& w : block) w = random();
                out.write(reinterpret_cast<const char*>(block.data()), block.size() * 8);
            }
        }
        return p;
    }();
    return path;
}

// All three measurements read the file through one buffer of kSumaBlok bytes, so the reads are
// identical. Only the per-chunk step differs, and the running state is threaded through every
// chunk.
template <typename Step>
std::uint32_t streamFile(std::uint32_t state, Step step) {
    std::FILE* file = std::fopen(benchFile().c_str(), "rb");
    std::vector<unsigned char> buffer(vantora::kSumaBlok);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        state = step(state, buffer.data(), got);
        // A short read marks the end of the file. The final partial chunk, even an empty one,
        // still reaches step before the loop stops.
        if (got < buffer.size()) break;
    }
    std::fclose(file);
    return state;
}

void BM_SumaPliku(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vantora::SumaPliku(benchFile()));
    // Setting the bytes processed per iteration makes the library report bytes_per_second, which
    // RatioReporter reads.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_BareTableLoop(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            streamFile(vantora::kSumaStart, [](std::uint32_t s, const unsigned char* p, std::size_t n) {
                for (std::size_t i = 0; i < n; ++i) s = vantora::KrokSumy(p[i], s);
                return s;
            }));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_ZlibCrc32(benchmark::State& state) {
    for (auto _ : state) {
        // zlib's crc32 starts from 0 and carries its running value across calls, so chained chunks
        // give the CRC of the whole file.
        benchmark::DoNotOptimize(streamFile(0, [](std::uint32_t s, const unsigned char* p, std::size_t n) {
            return static_cast<std::uint32_t>(crc32(s, p, static_cast<uInt>(n)));
        }));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_BareTableLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SumaPliku)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Prints the ratios after the table, so one run gives the comparison.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The console table is printed first, then each run's rate is kept in units of 10^6 bytes per
    // second.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double mbps = run.counters.at("bytes_per_second").value / 1e6;
            rates_.emplace_back(run.benchmark_name(), mbps);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // The divisor is the last run whose name contains BareTableLoop. If that benchmark was
        // filtered out, bare stays 0 and every ratio prints as 0.
        double bare = 0;
        for (const auto& [name, mbps] : rates_)
            if (name.find("BareTableLoop") != std::string::npos) bare = mbps;
        for (const auto& [name, mbps] : rates_)
            std::printf("%-28s %9.1f MB/s   ratio to bare loop %.3f\n", name.c_str(), mbps,
                        bare > 0 ? mbps / bare : 0.0);
    }

private:
    std::vector<std::pair<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Creates the file before any timing starts, so generating it is not counted in the first
    // benchmark.
    benchFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The file is deleted afterwards, so the next run builds it again.
    fs::remove(benchFile());
    benchmark::Shutdown();
    return 0;
}
