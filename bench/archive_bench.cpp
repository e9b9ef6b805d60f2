// Extraction throughput of the update archive reader next to Info-ZIP's unzip on
// the same encrypted archive (~100 MB of mixed data in a few hundred files), both
// writing to the same file system. Prints MB/s (of extracted data) and the ratio.
//   archive_bench [work-folder]   (default /dev/shm, else the temporary folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ZipReader.h"

namespace fs = std::filesystem;

namespace {

// The same password goes to zip, to the reader and to unzip. On the shell command lines below it
// sits inside single quotes, so it must not contain one itself.
constexpr const char* kPassword = "K3Vmq#52R";

// A third incompressible, a third text-like, a third structured binary.
std::uint64_t makeTree(const fs::path& src) {
    // A fixed seed gives the same 300 files on every run, so the archive and the throughput
    // figures can be compared between runs.
    std::mt19937_64 random(11);
    static const char* const kWords[] = {"Vantora", "starter", "client", "texture", "map",     "sound",
                                         "=",       "\r\n",    "0",      "1",       "[Video]", "player"};
    std::uint64_t total = 0;
    for (int i = 0; i < 300; ++i) {
        // Sizes range from 16 KiB up to 16 KiB + 640 KiB - 1 bytes. The average of about 336 KiB
        // over 300 files gives roughly 100 MB in total.
        const std::size_t size = 16 * 1024 + random() % (640 * 1024);
        std::string data;
        data.reserve(size);
        // i % 3 rotates through the three kinds: 0 is random bytes, 1 is word text and 2 is
        // 16-byte records.
        switch (i % 3) {
            case 0:
                while (data.size() < size) data += static_cast<char>(random());
                break;
            case 1:
                while (data.size() < size) (data += kWords[random() % 12]) += ' ';
                break;
            default:
                while (data.size() < size) {
                    // Each record holds its own offset, a fixed word, a value below 64 and a zero.
                    // This gives repeating structure that deflate can partly compress.
                    const std::uint32_t record[4] = {static_cast<std::uint32_t>(data.size()), 0x3F800000u,
                                                     static_cast<std::uint32_t>(random() % 64), 0};
                    data.append(reinterpret_cast<const char*>(record), sizeof record);
                }
        }
        // The loops append whole words or records and can run past size, so the data is trimmed
        // back to exactly size bytes, which is the amount total counts.
        data.resize(size);
        // Files spread over 7 × 3 = 21 folders; for example, file 10 goes to dir3/sub1/file10.dat.
        const fs::path path = src / ("dir" + std::to_string(i % 7)) / ("sub" + std::to_string(i % 3)) /
                              ("file" + std::to_string(i) + ".dat");
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        total += size;
    }
    return total;
}

template <typename Run>
double bestSeconds(const fs::path& out, Run run) {
    // The best of three rounds is kept. Each round starts from an empty output folder, so no round
    // measures overwriting, and the minimum damps noise from other processes.
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(out);
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // /dev/shm keeps both extractors writing to memory, so the timings compare the extraction code
    // more than the disk. An argument picks another file system.
    const fs::path place =
        argc > 1 ? fs::path(argv[1]) : (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
    const fs::path work = place / "vantora-archive-bench";
    // Clears whatever an interrupted earlier run left behind.
    fs::remove_all(work);
    const std::uint64_t bytes = makeTree(work / "src");
    // zip runs inside the source folder on ".", so stored names are relative (dir0/sub0/...). Both
    // extractors therefore recreate the same tree under their output folders.
    if (std::system(
            ("cd '" + (work / "src").string() + "' && zip -q -r -P '" + kPassword + "' ../bench.zip .").c_str()) != 0) {
        std::fprintf(stderr, "zip failed or is not installed\n");
        return 1;
    }
    std::ifstream in(work / "bench.zip", std::ios::binary);
    // The whole archive is read into memory once. This vector outlives every reader, as
    // openFromMemory needs the bytes to stay alive until close.
    const std::vector<std::uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Each round uses a fresh reader, called in the order the reader requires: password, open,
    // base folder, extract, close.
    const auto extractWith = [&](const fs::path& out, bool flush) {
        vantora::ZipReader reader;
        reader.setFlushToDisk(flush);
        reader.setPassword(kPassword);
        reader.openFromMemory(archive);
        reader.setBaseFolder(out);
        reader.extractAll();
        reader.close();
    };
    // Both reader runs write to work/out, so diff compares the last unflushed round against
    // unzip's output.
    const double readerFlushed = bestSeconds(work / "out", [&] { extractWith(work / "out", true); });
    const double readerUnflushed = bestSeconds(work / "out", [&] { extractWith(work / "out", false); });
    const std::string unzip = "unzip -q -o -P '" + std::string(kPassword) + "' '" + (work / "bench.zip").string() +
                              "' -d '" + (work / "out-unzip").string() + "'";
    const double unzipSeconds = bestSeconds(work / "out-unzip", [&] {
        if (std::system(unzip.c_str()) != 0) std::fprintf(stderr, "unzip failed\n");
    });
    // diff -rq returns 0 only when both trees hold the same files with the same contents. That
    // result also decides the exit code.
    const bool same =
        std::system(("diff -rq '" + (work / "out").string() + "' '" + (work / "out-unzip").string() + "' >/dev/null")
                        .c_str()) == 0;

    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("archive: %zu bytes, %.1f MB in 300 files, under %s; outputs identical: %s\n", archive.size(), mb,
                place.string().c_str(), same ? "yes" : "NO");
    // unzip is the reference, so its ratio is fixed at 1. The other ratios are unzip's time over
    // the reader's time, so 2.0 s against 1.6 s prints 1.250, and above 1 means faster.
    std::printf("%-30s %8.1f MB/s  ratio %.3f\n", "unzip -P (reference)", mb / unzipSeconds, 1.0);
    std::printf("%-30s %8.1f MB/s  ratio %.3f\n", "ZipReader, flushed to disk", mb / readerFlushed,
                unzipSeconds / readerFlushed);
    std::printf("%-30s %8.1f MB/s  ratio %.3f\n", "ZipReader, not flushed", mb / readerUnflushed,
                unzipSeconds / readerUnflushed);
    fs::remove_all(work);
    return same ? 0 : 1;
}
