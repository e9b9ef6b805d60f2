#include "HarmonogramRaportow.h"

#include <system_error>

namespace vantora::link {

void HarmonogramRaportow::Zlec(RodzajRaportu kind) {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) return;
    Kolejka& queue = kinds_[static_cast<std::size_t>(kind)];
    if (queue.running) {
        queue.pending = true;
        return;
    }
    // The previous thread of this kind has left its loop; joining it only collects it.
    if (queue.thread.joinable()) queue.thread.join();
    try {
        queue.thread = std::thread([this, kind] { Petla(kind); });
    } catch (const std::system_error&) {
        return;  // no thread to be had now: the next tick or request tries again
    }
    queue.running = true;
    ++queue.started;
}

void HarmonogramRaportow::Petla(RodzajRaportu kind) {
    for (;;) {
        try {
            run_(kind);
        } catch (...) {
            // A failed report ends its run only; the next request starts a new one.
        }
        std::lock_guard<std::mutex> hold(lock_);
        Kolejka& queue = kinds_[static_cast<std::size_t>(kind)];
        if (queue.pending && !stopped_) {
            queue.pending = false;
            ++queue.started;
            continue;
        }
        queue.running = false;
        return;
    }
}

void HarmonogramRaportow::Zatrzymaj() {
    std::array<std::thread, 2> running;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopped_ = true;
        for (std::size_t i = 0; i < kinds_.size(); ++i) {
            kinds_[i].pending = false;
            running[i] = std::move(kinds_[i].thread);
        }
    }
    for (auto& thread : running)
        if (thread.joinable()) thread.join();
}

std::uint64_t HarmonogramRaportow::Uruchomione(RodzajRaportu kind) {
    std::lock_guard<std::mutex> hold(lock_);
    return kinds_[static_cast<std::size_t>(kind)].started;
}

}  // namespace vantora::link
