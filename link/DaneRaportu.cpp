#include "DaneRaportu.h"

#include <mutex>

namespace vantora::link {

DaneRaportu KopiaDanych(ProcessState& state, const std::function<std::vector<PlikKlienta>()>& entries) {
    DaneRaportu copy;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        copy.installFolder = state.installFolder;
        copy.launchedClients = state.launchedClients;
        copy.IdentyfikatorMaszyny = state.IdentyfikatorMaszyny;
        copy.AdresyMAC = state.AdresyMAC;
    }
    // Outside the state's lock: the entry table has a lock of its own, and holding both
    // at once would order them against the update worker.
    if (entries) copy.entries = entries();
    return copy;
}

}  // namespace vantora::link
