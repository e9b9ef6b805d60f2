// Packed stream codecs against zlib on two inputs: the file list as the update host
// publishes it (INI text) and client-like binary data. Prints MB/s of every run,
// the ratio of each codec to its zlib reference measured in the same process, and
// the compression ratios.
#include "LZRW1.h"
#include "MemoryStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using vantora::MemoryStream;
using vantora::TCompressMode;
using vantora::Tlzrw1;

// This is xorshift32 with shifts 13, 17 and 5. A nonzero state never becomes zero, so the fixed
// seeds always produce the same two inputs.
std::uint32_t nextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// 10,000 sections "0".."9999" with the keys the launcher reads.
Bytes makeFileList() {
    // The INI text uses CRLF line ends and holds one section per index. Each section has a header
    // and eight keys, with values drawn from the generator in a fixed order.
    std::string text;
    std::uint32_t state = 12345;
    const char* folders[] = {"system", "textures", "maps", "music", "sounds", "animations", "staticmeshes"};
    const char* extensions[] = {"u", "utx", "unr", "ogg", "uax", "ukx", "usx", "int", "dll"};
    auto line = [&text](const char* key, const std::string& value) { text.append(key).append(value).append("\r\n"); };
    for (int i = 0; i < 10000; ++i) {
        // Each section calls nextRandom six times in a fixed order: folder, extension,
        // Konstrukcja, Suma, Wymagany and Chroniony.
        std::string name = folders[nextRandom(state) % 7];
        name.append("\\file").append(std::to_string(i)).append(".").append(extensions[nextRandom(state) % 9]);
        text.append("[").append(std::to_string(i)).append("]\r\n");
        line("Nazwa=", std::to_string(i).append(".zip"));
        line("Sciezka=", name);
        // The location groups sections in blocks of 500; for example, section 1234 ends in "2/".
        line("Lokalizacja=http://update.example.invalid/client/", std::to_string(i / 500).append("/"));
        line("Konstrukcja=", std::to_string(1 + nextRandom(state) % 40));
        // The cast to int32 lets Suma values print as signed numbers, negatives included.
        line("Suma=", std::to_string(static_cast<std::int32_t>(nextRandom(state))));
        // The bool becomes "1" or "0". About one section in eight gets Wymagany=1, and about two
        // in three get Chroniony=1.
        line("Wymagany=", std::to_string(nextRandom(state) % 8 == 0));
        line("Chroniony=", std::to_string(nextRandom(state) % 3 != 0));
        line("Zainstalowany=", "1");
    }
    return Bytes(text.begin(), text.end());
}

// 4 MB shaped like game client files: record tables, embedded names, already
// compressed payloads, and zero padding.
Bytes makeClientData() {
    Bytes data;
    // 4 << 20 reserves the final size of 4,194,304 bytes up front.
    data.reserve(4 << 20);
    std::uint32_t state = 987654321;
    while (data.size() < (4u << 20)) {
        // Each chunk has a random kind and a length from 512 to 16,895. The kinds use that length
        // differently: records write length/4 values and padding writes length/2 zeros.
        const std::uint32_t kind = nextRandom(state) % 4;
        const std::size_t length = 512 + nextRandom(state) % 16384;
        if (kind == 0) {  // records of small integers and floats
            std::uint32_t value = nextRandom(state) % 1000;
            for (std::size_t i = 0; i < length / 4; ++i) {
                value += nextRandom(state) % 7;
                // The value is written byte by byte, lowest first, so the data is the same on any
                // host.
                for (int b = 0; b < 4; ++b) data.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
            }
        } else if (kind == 1) {  // names and strings
            static const char* words[] = {"Mesh", "Texture", "Sound", "Actor", "Light", "Brush", "Pawn", "Weapon"};
            for (std::size_t i = 0; i < length / 8; ++i) {
                const char* word = words[nextRandom(state) % 8];
                while (*word) data.push_back(static_cast<std::uint8_t>(*word++));
                data.push_back(static_cast<std::uint8_t>('0' + nextRandom(state) % 10));
                data.push_back(0);
            }
        } else if (kind == 2) {  // compressed payload
            for (std::size_t i = 0; i < length; ++i) data.push_back(static_cast<std::uint8_t>(nextRandom(state)));
        } else {  // padding
            data.insert(data.end(), length / 2, 0);
        }
    }
    // The last chunk overshoots, so the data is trimmed to exactly 4 MiB.
    data.resize(4u << 20);
    return data;
}

// Function-local statics build each input once, on the first call. Argument 0 selects the file
// list and any other value the client data.
const Bytes& input(int which) {
    static const Bytes fileList = makeFileList();
    static const Bytes client = makeClientData();
    return which == 0 ? fileList : client;
}

const char* inputName(int which) { return which == 0 ? "filelist" : "client"; }

// Packs in stream mode into an output reserved for the worst case, so that timing
// runs measure the codec and not the stream's growth.
Bytes packWith(const Bytes& data, TCompressMode mode) {
    MemoryStream in(data), out;
    // The reserve covers input plus one eighth plus 64 bytes. For the 4 MiB input that is
    // 4,194,304 + 524,288 + 64 bytes.
    out.reserve(data.size() + data.size() / 8 + 64);
    Tlzrw1 component;
    component.Visible = false;
    component.UseStream = true;
    component.CompressMode = mode;
    component.InputStream = &in;
    component.OutputStream = &out;
    // The component reads from in and writes to out, so both streams must stay alive until
    // Compress returns.
    component.Compress();
    return out.release();
}

Bytes deflateWith(const Bytes& data, int level) {
    // compressBound gives a buffer that deflate always fits into. compress2 then sets size to the
    // packed length, and the buffer is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(size);
    return out;
}

// A shared map from keys such as "LZH client" to packed size over input size. The benchmark
// functions fill it, and main prints it after every run.
std::map<std::string, double>& packedRatios() {
    static std::map<std::string, double> ratios;
    return ratios;
}

void BM_Pack(benchmark::State& state, TCompressMode mode) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    // Every iteration packs the same input, so the size from the last iteration stands for all of
    // them.
    std::size_t packed = 0;
    for (auto _ : state) {
        const Bytes out = packWith(data, mode);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.SetLabel(inputName(static_cast<int>(state.range(0))));
    // The key names the codec by its mode: Fast is LZRW1/KH and any other mode is LZH.
    std::string key = mode == TCompressMode::Fast ? "LZRW1/KH " : "LZH ";
    key.append(inputName(static_cast<int>(state.range(0))));
    packedRatios()[key] = static_cast<double>(packed) / static_cast<double>(data.size());
}

void BM_Unpack(benchmark::State& state, TCompressMode mode) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    // Packing happens once, before the loop, so only unpacking is timed.
    const Bytes packed = packWith(data, mode);
    for (auto _ : state) {
        MemoryStream in(packed), out;
        out.reserve(data.size());
        Tlzrw1 component;
        component.Visible = false;
        component.UseStream = true;
        component.InputStream = &in;
        component.OutputStream = &out;
        // The return value of Decompress must equal the input size. A mismatch marks the run as
        // failed instead of reporting a speed.
        if (component.Decompress() != static_cast<std::int32_t>(data.size())) state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.SetLabel(inputName(static_cast<int>(state.range(0))));
}

void BM_ZlibDeflate(benchmark::State& state, int level) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    std::size_t packed = 0;
    for (auto _ : state) packed = deflateWith(data, level).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.SetLabel(inputName(static_cast<int>(state.range(0))));
    std::string key = "zlib-";
    key.append(std::to_string(level)).append(" ").append(inputName(static_cast<int>(state.range(0))));
    packedRatios()[key] = static_cast<double>(packed) / static_cast<double>(data.size());
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    // Level 6 output is the single reference stream for both decoders' goals.
    const Bytes packed = deflateWith(data, 6);
    Bytes out(data.size());
    for (auto _ : state) {
        // uncompress overwrites size with the length it produced, so the buffer capacity is passed
        // again each round.
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.SetLabel(inputName(static_cast<int>(state.range(0))));
}

// Arg 0 selects the file list and Arg 1 the client data. Registered names such as
// "BM_Pack/lzrw1kh/0" are what main rebuilds to look up speeds.
BENCHMARK_CAPTURE(BM_Pack, lzrw1kh, TCompressMode::Fast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unpack, lzrw1kh, TCompressMode::Fast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pack, lzh, TCompressMode::Good)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Unpack, lzh, TCompressMode::Good)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZlibDeflate, level1, 1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZlibDeflate, level6, 6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each run's throughput so that the ratios can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("bytes_per_second");
            // Runs without the bytes_per_second counter are not stored, and main skips any pair it
            // cannot find.
            if (found != run.counters.end()) speeds[run.benchmark_name()] = found->second.value / 1e6;
        }
    }
    std::map<std::string, double> speeds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Goal {
        const char* label;
        const char* ours;
        const char* reference;
        double goal;
    };
    // Each goal pairs one of our runs with its zlib reference and a minimum throughput ratio. For
    // example, LZRW1/KH packing must reach 1.5 times zlib level 1 to print "met".
    const Goal goals[] = {
        {"LZRW1/KH compress / zlib level 1", "BM_Pack/lzrw1kh", "BM_ZlibDeflate/level1", 1.5},
        {"LZRW1/KH decompress / zlib inflate", "BM_Unpack/lzrw1kh", "BM_ZlibInflate", 1.0},
        {"LZH encode / zlib level 6", "BM_Pack/lzh", "BM_ZlibDeflate/level6", 0.5},
        {"LZH decode / zlib inflate", "BM_Unpack/lzh", "BM_ZlibInflate", 0.15},
    };
    std::printf("\nThroughput ratios (same process):\n");
    for (const Goal& goal : goals) {
        for (int which = 0; which < 2; ++which) {
            // The suffix "/0" or "/1" matches the Arg, so each goal is checked once per input.
            const std::string arg = "/" + std::to_string(which);
            const auto ours = reporter.speeds.find(std::string(goal.ours) + arg);
            const auto reference = reporter.speeds.find(std::string(goal.reference) + arg);
            // A pair is skipped without a message when either run was filtered out or lacks a
            // speed.
            if (ours == reporter.speeds.end() || reference == reporter.speeds.end()) continue;
            // For example, 300 MB/s against 200 MB/s gives 1.50x, which meets a 1.5 goal but
            // misses a higher one.
            const double ratio = ours->second / reference->second;
            std::printf("  %-36s %-8s %8.1f MB/s vs %8.1f MB/s = %5.2fx (goal %.2fx) %s\n", goal.label,
                        inputName(which), ours->second, reference->second, ratio, goal.goal,
                        ratio >= goal.goal ? "met" : "MISSED");
        }
    }
    std::printf("\nPacked size / input size:\n");
    // The map prints its keys in sorted order, each shown as a percentage of the input size.
    for (const auto& [name, ratio] : packedRatios()) std::printf("  %-20s %6.1f%%\n", name.c_str(), ratio * 100.0);
    benchmark::Shutdown();
    return 0;
}
