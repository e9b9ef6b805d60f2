// Pobierz under Wine against its floor: one file from loopback nginx read by Pobierz
// (label, gauge, stream) and by a bare loop of the same 1,024-byte InternetReadFile calls
// on a request opened the same way, in the same prefix; 64 KB reads for scale.
//   wininet_bench.exe [SIZE_MB] [RUNS]
// Run through bench/wininet_bench.sh, which starts nginx and adds curl's figure. Every
// run fetches its own URL and its cache entry is deleted afterwards, so no run reads
// WinInet's cache. The best run of each kind counts.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Download.h"
#include "OsHandles.h"
#include "Win32OsServices.h"
#include "WinInetRequest.h"

using namespace vantora;
using namespace vantora::update;

namespace {

// A window that takes every update and does nothing with it: the hand-off to the UI
// thread is the window's cost, not the download's.
class NullWindow final : public WindowContract {
public:
    void UstawStatus(const std::string&) override {}
    void UstawKroki(std::int32_t, std::int32_t, const std::string&) override {}
    Kroki StanKrokow() override { return {}; }
    void UstawPlikMaxValue(std::int32_t) override { ++updates; }
    void UstawPlikValue(std::int32_t) override { ++updates; }
    void UstawPredkosc(const std::string&) override { ++updates; }
    void UstawStanInstalacji() override {}
    void UstawStanStartu() override {}
    void ZamknijOkno() override {}
    void UtworzSkrot(const std::string&, int) override {}
    int Komunikat(const std::string&, const std::string&, std::uint32_t) override { return kIdOk; }
    void RenderujKomunikacje() override {}
    void RenderujHistorie() override {}
    long updates = 0;
};

// The bare loop: the same handles and flags as Pobierz, the same reads into one chunk,
// the bytes only counted.
std::size_t BareLoop(const std::string& url, DWORD readSize) {
    win32::InternetHandle root(InternetOpenA(win32::kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) return 0;
    win32::InternetHandle request(InternetOpenUrlA(root.get(), url.c_str(), nullptr, 0, INTERNET_FLAG_NO_UI, 0));
    if (!request) return 0;
    std::vector<std::uint8_t> chunk(readSize);
    std::size_t done = 0;
    while (true) {
        DWORD read = 0;
        if (!InternetReadFile(request.get(), chunk.data(), readSize, &read)) return 0;
        if (read == 0) return done;
        done += read;
    }
}

double Seconds(const std::function<bool()>& run) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
        std::fprintf(stderr, "a run failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t sizeMb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const char* url = std::getenv("VANTORA_NGINX_URL");
    const char* root = std::getenv("VANTORA_NGINX_ROOT");
    if (url == nullptr || root == nullptr) {
        std::fprintf(stderr, "run through bench/wininet_bench.sh\n");
        return 2;
    }
    const std::size_t size = sizeMb << 20;
    {
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
        std::ofstream out(std::string(root) + "\\wininet-bench.bin", std::ios::binary);
        for (std::size_t i = 0; i < sizeMb; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write the served file\n");
            return 1;
        }
    }
    const std::string file = std::string(url) + "wininet-bench.bin";
    int serial = 0;
    auto fetch = [&](const std::function<bool(const std::string&)>& body) {
        const std::string runUrl = file + "?run=" + std::to_string(serial++);
        const double seconds = Seconds([&] { return body(runUrl); });
        DeleteUrlCacheEntryA(runUrl.c_str());
        return seconds;
    };

    win32::Win32OsServices os;
    NullWindow window;
    std::int32_t gaugeValue = 0;
    // One warm-up fetch: the first request of a process pays for WinInet's set-up.
    fetch([&](const std::string& u) { return BareLoop(u, 65536) == size; });
    double bare = 1e30, pobierz = 1e30, bare64 = 1e30;
    // Interleaved, so that a slower phase of the machine hurts both sides alike.
    for (int run = 0; run < runs; ++run) {
        bare = std::min(bare, fetch([&](const std::string& u) { return BareLoop(u, 1024) == size; }));
        pobierz = std::min(pobierz, fetch([&](const std::string& u) {
                               MemoryStream stream;
                               Downloader downloader(os, window, gaugeValue);
                               return downloader.Pobierz(u, stream) && stream.size() == static_cast<std::int64_t>(size);
                           }));
        bare64 = std::min(bare64, fetch([&](const std::string& u) { return BareLoop(u, 65536) == size; }));
    }
    const double mb = static_cast<double>(size) / 1e6;
    std::printf("file: %zu MiB from %s, best of %d runs each\n", sizeMb, url, runs);
    std::printf("bare loop, 1 KB InternetReadFile: %8.3f s %8.1f MB/s\n", bare, mb / bare);
    std::printf("Pobierz (1 KB reads, label, gauge): %8.3f s %8.1f MB/s\n", pobierz, mb / pobierz);
    std::printf("bare loop, 64 KB InternetReadFile: %8.3f s %8.1f MB/s\n", bare64, mb / bare64);
    std::printf("Pobierz / bare loop (throughput): %.3fx (goal >= 0.9x)\n", bare / pobierz);
    std::printf("window updates per Pobierz run: %ld\n", window.updates / runs);
    return 0;
}
