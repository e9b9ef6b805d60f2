// The process-wide values a report worker reads, copied whole when the worker runs,
// so that the update worker and the UI thread may go on changing the originals.
//
// Contract: a DaneRaportu is a plain value; whoever fills it takes every field under
// the writers' lock (ProcessState::lock for the install folder, the launched clients
// and the identifiers; the entry table's own lock for the entries).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ProcessState.h"

namespace vantora::link {

// The fields of one entry of the entry table that the file check looks at.
struct PlikKlienta {
    std::string Sciezka;  // relative to the install folder, backslashes as published
    std::int32_t Suma = 0;
    bool Chroniony = false;
};

struct DaneRaportu {
    std::string installFolder;  // ends in '\\' once chosen
    std::vector<TKlient> launchedClients;
    std::vector<PlikKlienta> entries;
    std::string IdentyfikatorMaszyny = "ERROR";
    std::string AdresyMAC = "ERROR";
};

// Takes a consistent copy of `state`; the entries come from `entries`, which the
// caller wires to the entry table (and which copies it under that table's lock).
DaneRaportu KopiaDanych(ProcessState& state, const std::function<std::vector<PlikKlienta>()>& entries);

}  // namespace vantora::link
