// The floor of an installation under Wine: every archive of a published host read by a
// bare loop of 1,024-byte InternetReadFile calls, with the root and request handles opened
// as the launcher opens them (one pair per file), the bytes only counted.
//   install_floor.exe URL_LIST
// URL_LIST holds one archive address a line. Cache entries of the addresses are deleted
// before and after the timed loop, so no read comes from WinInet's cache and the prefix
// keeps none. Prints "files N bytes B seconds S"; exit 1 when a read fails.
// Built and run by bench/install_bench.sh.
#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

long long ReadAll(const std::string& url) {
    HINTERNET root = InternetOpenA("Vantora", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (root == nullptr) return -1;
    HINTERNET request = InternetOpenUrlA(root, url.c_str(), nullptr, 0, INTERNET_FLAG_NO_UI, 0);
    long long done = -1;
    if (request != nullptr) {
        char chunk[1024];
        done = 0;
        while (true) {
            DWORD read = 0;
            if (!InternetReadFile(request, chunk, sizeof chunk, &read)) {
                done = -1;
                break;
            }
            if (read == 0) break;
            done += read;
        }
        InternetCloseHandle(request);
    }
    InternetCloseHandle(root);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: install_floor.exe URL_LIST\n");
        return 2;
    }
    std::vector<std::string> urls;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) urls.push_back(line);
    }
    for (const std::string& url : urls) DeleteUrlCacheEntryA(url.c_str());
    const auto start = std::chrono::steady_clock::now();
    long long bytes = 0;
    for (const std::string& url : urls) {
        const long long done = ReadAll(url);
        if (done < 0) {
            std::fprintf(stderr, "reading %s failed (error %lu)\n", url.c_str(), GetLastError());
            return 1;
        }
        bytes += done;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& url : urls) DeleteUrlCacheEntryA(url.c_str());
    std::printf("files %zu bytes %lld seconds %.3f\n", urls.size(), bytes, seconds);
    return 0;
}
