/*
 * Supplies this machine's process facts to the portable process scan. Migawka walks one toolhelp
 * process snapshot into id and exe-name pairs, and SciezkaProcesu returns win32::SciezkaProcesu's
 * result passed through ZUtf16. SkanujProcesy runs the shared scan over a fresh source.
 */
#include "ZrodloProcesowWin32.h"

#include <cstring>

#include "SciezkaProcesu.h"
#include "TekstWin32.h"
#include "Toolhelp.h"

namespace vantora::link::win32 {

namespace {

// Owns a snapshot handle and closes it on destruction; null and INVALID_HANDLE_VALUE both count as
// no handle, so a failed snapshot is never closed.
class UchwytMigawki {
public:
    explicit UchwytMigawki(HANDLE handle) : handle_(handle) {}
    ~UchwytMigawki() {
        if (Wazny()) CloseHandle(handle_);
    }
    UchwytMigawki(const UchwytMigawki&) = delete;
    UchwytMigawki& operator=(const UchwytMigawki&) = delete;
    bool Wazny() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Zeroes the entry and sets dwSize, which the toolhelp process walk checks on each call.
void Wyczysc(WpisProcesu& entry) {
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
}

}  // namespace

std::optional<std::vector<ZrodloProcesow::Proces>> ZrodloProcesowWin32::Migawka() {
    const TToolhelp& toolhelp = TToolhelp::Wezwij();
    const UchwytMigawki snapshot(toolhelp.Migawka(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Wazny()) return std::nullopt;
    std::vector<Proces> processes;
    WpisProcesu entry;
    Wyczysc(entry);
    for (bool more = toolhelp.PierwszyProces(snapshot.get(), entry); more;
         more = toolhelp.NastepnyProces(snapshot.get(), entry)) {
        // Forces a terminator at the end of the name buffer, so building the string stops inside
        // the array even if the name fills it.
        entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';
        processes.push_back({entry.th32ProcessID, entry.szExeFile});
        // Reset before the next call, so no field carries over from the previous process.
        Wyczysc(entry);
    }
    return processes;
}

std::string ZrodloProcesowWin32::SciezkaProcesu(std::uint32_t id) { return ZUtf16(win32::SciezkaProcesu(id)); }

WynikSkanu SkanujProcesy(std::span<const TKlient> launched, const std::string& installFolder) {
    ZrodloProcesowWin32 source;
    return link::SkanujProcesy(source, launched, installFolder);
}

}  // namespace vantora::link::win32
