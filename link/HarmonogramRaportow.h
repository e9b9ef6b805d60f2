// The report workers of one link: at most one status worker and one history worker
// run at a time. A request that arrives while its kind runs is remembered (once, however
// many arrive) and runs on the same thread when the current run ends, so a server that
// floods requests costs at most two threads per link and one extra run per kind.
//
// Contract:
// - Zlec may be called from any thread; `run` is called on a worker thread of the
//   scheduler, never on the caller's, and never twice at once for one kind.
// - Zatrzymaj (also run by the destructor) forgets remembered requests, refuses new
//   ones and waits for the running ones to end; after it returns `run` is never called
//   again, so the link object may be freed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vantora::link {

enum class RodzajRaportu { Status = 0, Historia = 1 };

class HarmonogramRaportow {
public:
    explicit HarmonogramRaportow(std::function<void(RodzajRaportu)> run) : run_(std::move(run)) {}
    ~HarmonogramRaportow() { Zatrzymaj(); }
    HarmonogramRaportow(const HarmonogramRaportow&) = delete;
    HarmonogramRaportow& operator=(const HarmonogramRaportow&) = delete;

    void Zlec(RodzajRaportu kind);
    void Zatrzymaj();

    bool Zatrzymany() {
        std::lock_guard<std::mutex> hold(lock_);
        return stopped_;
    }
    // How many runs of a kind have started so far (for diagnostics and tests).
    std::uint64_t Uruchomione(RodzajRaportu kind);

private:
    struct Kolejka {
        bool running = false;
        bool pending = false;
        std::uint64_t started = 0;
        std::thread thread;
    };
    void Petla(RodzajRaportu kind);

    std::function<void(RodzajRaportu)> run_;
    std::mutex lock_;
    bool stopped_ = false;
    std::array<Kolejka, 2> kinds_;
};

}  // namespace vantora::link
