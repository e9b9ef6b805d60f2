// Where the report workers of every link take their data from: a consistent copy of
// the process-wide values, the process snapshot of the platform, and the two fixed
// values of this build. The program fills one at start-up and it stays unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "DaneRaportu.h"
#include "SkanProcesow.h"

namespace vantora::link {

struct ZrodlaRaportow {
    std::function<DaneRaportu()> dane;  // called on the worker's thread for each report
    ZrodloProcesow* procesy = nullptr;  // shared by all workers; must be safe across threads
    std::string wersja;  // the launcher version
    std::int32_t numerKlienta = 0;
};

}  // namespace vantora::link
