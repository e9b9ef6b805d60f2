/*
 * Records SIGINT and SIGTERM in an atomic flag that long runs poll through StopIfInterrupted. A
 * second signal restores the default action and re-raises it, which ends the process.
 */
#include "Interrupt.h"

#include "HostLayout.h"

#include <atomic>
#include <csignal>

namespace vantora::host {
namespace {

std::atomic<bool> requested{false};

extern "C" void OnInterrupt(int signalNumber) {
    if (requested.exchange(true)) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
}

}  // namespace

void CatchInterrupts() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

bool InterruptRequested() { return requested.load(); }

void StopIfInterrupted() {
    if (InterruptRequested()) throw HostError("interrupted; nothing was changed");
}

}  // namespace vantora::host
