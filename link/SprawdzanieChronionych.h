// SprawdzChronione: the check of the client's files under "system\\" that a status
// report carries: missing files, and protected files whose checksum changed.
//
// Contract:
// - Entries are walked in table order; only those whose path contains "system\\"
//   exactly (letter case counts) are checked.
// - No problem: count 0 and "NONE". Otherwise the wordings joined by ", ". At the
//   eleventh problem the walk stops: count 11, ten wordings, then "..." directly.
// - An unprotected file is only tested for presence. A file that exists but cannot
//   be read for its checksum raises std::filesystem::filesystem_error (the worker
//   then sends nothing).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "DaneRaportu.h"

namespace vantora::link {

struct ProblemyPlikow {
    std::int32_t count = 0;
    std::string text;
};

ProblemyPlikow SprawdzChronione(const std::string& installFolder, std::span<const PlikKlienta> entries);

}  // namespace vantora::link
