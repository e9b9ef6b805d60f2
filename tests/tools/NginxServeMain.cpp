// nginx-serve ROOT [URL_FILE]: serves ROOT with a private nginx on a free
// loopback port until it gets SIGINT or SIGTERM, for scripts and test fixtures
// that cannot link NginxServer (e.g. a Windows program under Wine). Prints the
// address on its first line and, when URL_FILE is given, writes it there once the
// server accepts connections.
#include "NginxServer.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: nginx-serve ROOT [URL_FILE]\n", stderr);
        return 2;
    }
    try {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        vantora::test::NginxServer server(argv[1]);
        std::printf("%s\n", server.url().c_str());
        std::fflush(stdout);
        if (argc == 3) std::ofstream(argv[2]) << server.url() << "\n";
        while (!stopRequested) pause();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nginx-serve: error: %s\n", e.what());
        return 1;
    }
}
