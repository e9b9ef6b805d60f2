// SkanujProcesy: the game client processes and running programs a status report
// carries, computed from one process snapshot that the platform supplies.
//
// Contract:
// - `Nasze`: processes named "tn.exe" or "tn.bin" (ASCII case folded) whose id is in
//   the launched-client list (first match) and whose path, asked again, equals
//   install folder + "system\\tn.exe" exactly. `Obce`: every other such process.
// - The process list: each non-empty path once, followed by ";", skipping a path
//   already contained anywhere in the list (ASCII case folded); "EMPTY" when no
//   path at all was read; empty (not "EMPTY") when no snapshot could be taken.
// - Errors the source raises (a path lookup that cannot run) pass to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ProcessState.h"

namespace vantora::link {

class ZrodloProcesow {
public:
    struct Proces {
        std::uint32_t id = 0;
        std::string nazwa;  // executable file name, no folder
    };
    virtual ~ZrodloProcesow() = default;
    // The processes of one snapshot in its order; nullopt when none could be taken.
    virtual std::optional<std::vector<Proces>> Migawka() = 0;
    // The full executable path of a process in the narrow code page, or empty.
    virtual std::string SciezkaProcesu(std::uint32_t id) = 0;
};

struct WynikSkanu {
    std::int32_t Nasze = 0;
    std::int32_t Obce = 0;
    std::string lista;
};

WynikSkanu SkanujProcesy(ZrodloProcesow& source, std::span<const TKlient> launched, const std::string& installFolder);

// True for "tn.exe" and "tn.bin" in any ASCII letter case.
bool NazwaKlientaGry(const std::string& name);

}  // namespace vantora::link
