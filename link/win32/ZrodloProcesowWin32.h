// The process facts of this machine for the portable scan (SkanProcesow.h): one
// toolhelp snapshot of all processes, and each process's path through SciezkaProcesu.
//
// Contract: stateless, so one instance serves every report worker at once. Migawka is
// nullopt when no snapshot could be taken (no toolhelp, or the call failed); the
// snapshot handle is closed on every way out. Paths are narrowed through the ANSI code
// page; errors of SciezkaProcesu (missing entry points) pass to the caller.
#pragma once

#include <span>
#include <string>

#include "SkanProcesow.h"

namespace vantora::link::win32 {

class ZrodloProcesowWin32 : public ZrodloProcesow {
public:
    std::optional<std::vector<Proces>> Migawka() override;
    std::string SciezkaProcesu(std::uint32_t id) override;
};

// SkanujProcesy over this machine's processes.
WynikSkanu SkanujProcesy(std::span<const TKlient> launched, const std::string& installFolder);

}  // namespace vantora::link::win32
