// Building and scrambling one status report with a 500-process list, against a plain
// memcpy of the same bytes. Prints the time per report for each and their ratio.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AktualizacjaDanych.h"

namespace {

// Hands out the server's plain first packet once, then swallows what is sent.
class Socket : public vantora::link::Gniazdo {
public:
    std::size_t sent = 0;
    bool WyslijBajty(std::span<const std::uint8_t> bytes) override {
        sent += bytes.size();
        return true;
    }
    long CzytajBajty(std::span<std::uint8_t> into) override {
        if (greeted_) return 0;
        greeted_ = true;
        into[0] = 3, into[1] = 0, into[2] = 5;
        return 3;
    }
    void RozpocznijPolaczenie() override {}
    bool Zamkniete() const override { return false; }
    bool Polaczone() const override { return true; }

private:
    bool greeted_ = false;
};

vantora::link::PolaStatusu Fields() {
    vantora::link::PolaStatusu fields;
    fields.wersja = "1.2.0.1";
    fields.numerKlienta = 408327;
    fields.IdentyfikatorMaszyny = "0123456789ABCDEF0123456789ABCDEF";
    fields.AdresyMAC = "00:11:22:33:44:55|66:77:88:99:AA:BB";
    fields.problemy = "NONE";
    fields.Nasze = 1;
    for (int i = 0; i < 500; ++i)
        fields.listaProcesow += "C:\\Program Files\\Vendor " + std::to_string(i) + "\\bin\\program.exe;";
    return fields;
}

template <typename Body>
double NanosecondsPerRun(int runs, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) body();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / runs;
}

}  // namespace

int main() {
    constexpr int kRuns = 5000;
    const auto fields = Fields();
    Socket socket;
    vantora::link::TKomunikacja link(socket);
    {
        auto hold = link.Zablokuj();
        link.Odbierz();  // the link is active: every report below is scrambled
    }
    const auto build = [&] {
        auto hold = link.Zablokuj();
        link.NowyPakiet();
        link.DopiszBajt(0xAA);
        vantora::link::TAktualizacjaDanych::DopiszRaport(link, fields);
        link.Wyslij();
    };
    build();
    const std::size_t size = link.Bufor().size();
    std::vector<std::uint8_t> from(link.Bufor()), to(size);
    const auto copy = [&] {
        std::memcpy(to.data(), from.data(), size);
        from[size / 2] ^= to[size / 3];  // keeps each copy from being folded away
    };
    NanosecondsPerRun(kRuns / 10, build);  // warm-up
    const double built = NanosecondsPerRun(kRuns, build);
    const double copied = NanosecondsPerRun(kRuns * 10, copy);
    std::printf("status report: %zu bytes (500 processes)\n", size);
    std::printf("build + scramble: %10.0f ns/report  %8.1f MB/s\n", built, size / built * 1e3);
    std::printf("plain memcpy:     %10.0f ns/copy    %8.1f MB/s\n", copied, size / copied * 1e3);
    std::printf("ratio build+scramble / memcpy: %.1f\n", built / copied);
    return socket.sent == 0;
}
