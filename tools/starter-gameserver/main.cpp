// starter-gameserver: a reference game server for launcher links, for operators and
// tests. It prints one JSON line per event on standard output and reads command
// lines ("5", "6", "5 <link>", "list", "quit") on standard input.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include "SerwerGry.h"

namespace {

// Points at the server only while Uruchom runs, so a signal outside that window changes nothing.
vantora::gameserver::SerwerGry* g_serwer = nullptr;

// Only calls Zakoncz, which is a single pipe write; no other work happens in signal context.
void NaSygnal(int) {
    if (g_serwer) g_serwer->Zakoncz();
}

void Pomoc() {
    std::fputs(
        "usage: starter-gameserver [--address IPV4] [--port N] [--first CODE]\n"
        "                          [--status-every SECONDS] [--history-every SECONDS]\n"
        "  Listens for launcher links (default 127.0.0.1:7777). The first greeting of each\n"
        "  link is answered with a plain request CODE (default 5). Requests 5 (status) and\n"
        "  6 (history) go to every link on the given schedules (0 = only on command).\n"
        "  Standard input takes commands: 5 | 6 | <code> <link> | list | quit.\n"
        "  Every event is printed as one JSON line on standard output.\n",
        stdout);
}

// Parses fractional seconds into whole milliseconds, truncating: "2.5" gives 2500 and "0.0004"
// gives 0, which turns the schedule off. Anything but a plain number from 0 to one day exits with
// code 2.
int Sekundy(const char* text) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || seconds < 0 || seconds > 86400) {
        std::fprintf(stderr, "starter-gameserver: not a number of seconds: %s\n", text);
        std::exit(2);
    }
    return static_cast<int>(seconds * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    vantora::gameserver::UstawieniaSerwera settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value and advances i, so the loop does not read
        // it again as an option.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "starter-gameserver: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            Pomoc();
            return 0;
        } else if (arg == "--address") {
            settings.adres = value();
        } else if (arg == "--port") {
            const int port = std::atoi(value());
            if (port < 0 || port > 65535) {
                std::fprintf(stderr, "starter-gameserver: bad port\n");
                return 2;
            }
            // Port 0 lets the kernel pick one; Otworz prints the port actually bound.
            settings.port = static_cast<std::uint16_t>(port);
        } else if (arg == "--first") {
            const int code = std::atoi(value());
            if (code < 0 || code > 255) {
                std::fprintf(stderr, "starter-gameserver: a request code is 0 to 255\n");
                return 2;
            }
            settings.pierwszeZadanie = static_cast<std::uint8_t>(code);
        } else if (arg == "--status-every") {
            settings.statusCoMs = Sekundy(value());
        } else if (arg == "--history-every") {
            settings.historiaCoMs = Sekundy(value());
        } else {
            std::fprintf(stderr, "starter-gameserver: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    // Ignored so a write to a closed link fails with EPIPE rather than ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        vantora::gameserver::SerwerGry server(settings, [](const std::string& line) {
            // Flushed after every line, so a program reading through a pipe sees each event as it
            // happens.
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
        server.Otworz();
        // Set only after Otworz succeeded, and the handlers installed after it, so a signal during
        // setup keeps its default action.
        g_serwer = &server;
        std::signal(SIGINT, NaSygnal);
        std::signal(SIGTERM, NaSygnal);
        server.Uruchom(STDIN_FILENO);
        // Cleared before server is destroyed at the end of the try block, so a late signal cannot
        // reach a destroyed object.
        g_serwer = nullptr;
    } catch (const std::exception& error) {
        // Failures from Otworz or the loop, such as a bad address or a port in use, end with exit
        // code 1.
        std::fprintf(stderr, "starter-gameserver: %s\n", error.what());
        return 1;
    }
    return 0;
}
