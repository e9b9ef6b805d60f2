// SciezkaProcesu: the full executable path of a process by its id, in Win32 form.
//
// Contract:
// - Windows 6 and later ask QueryFullProcessImageNameW (the process opened with
//   PROCESS_QUERY_LIMITED_INFORMATION); Windows 5 asks psapi's GetModuleFileNameExW
//   (opened with PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; psapi.dll is loaded
//   once, under a lock, and freed when the program ends); older systems get nothing.
// - A process that cannot be opened or queried gives the empty text, on either branch,
//   so one protected process (the idle process on Windows 5) never ends a whole scan.
// - A missing entry point (QueryFullProcessImageNameW, psapi.dll or its function)
//   throws std::system_error with the system's last error.
// - UstawGalazSciezki is a seam for tests: it forces one branch whatever the version.
#pragma once

#include <cstdint>
#include <string>

namespace vantora::link::win32 {

std::wstring SciezkaProcesu(std::uint32_t processId);

enum class GalazSciezki { WedlugSystemu, Wersja6, Psapi, Zadna };
void UstawGalazSciezki(GalazSciezki branch);

}  // namespace vantora::link::win32
