// The toolhelp entry points of kernel32, looked up at run time so the program also
// starts where they are missing. They are resolved once, on first use, under a lock, so
// the UI thread and report workers reaching them together see the same result.
//
// Contract:
// - Zaladowany: kernel32 was found and CreateToolhelp32Snapshot resolved.
// - Migawka returns the snapshot handle, or 0 when the entry points are missing.
// - PierwszyProces and NastepnyProces call Process32First and Process32Next (narrow
//   entries of 296 bytes, whose size field the caller sets) and are false when the
//   entry points are missing.
// - The other toolhelp entry points are resolved as well but nothing uses them.
#pragma once

#include <windows.h>
// tlhelp32.h needs the types of windows.h first.
#include <tlhelp32.h>

namespace vantora::link::win32 {

using WpisProcesu = tagPROCESSENTRY32;  // the narrow entry, whatever UNICODE says
static_assert(sizeof(WpisProcesu) == 296, "the narrow process entry is 296 bytes on 32-bit Windows");

class TToolhelp {
public:
    static const TToolhelp& Wezwij();

    bool Zaladowany() const { return createSnapshot_ != nullptr; }
    HANDLE Migawka(DWORD flags, DWORD processId) const;
    bool PierwszyProces(HANDLE snapshot, WpisProcesu& entry) const;
    bool NastepnyProces(HANDLE snapshot, WpisProcesu& entry) const;

private:
    TToolhelp();

    using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
    using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, WpisProcesu*);

    CreateSnapshotFn createSnapshot_ = nullptr;
    ProcessWalkFn process32First_ = nullptr;
    ProcessWalkFn process32Next_ = nullptr;
    FARPROC unused_[13] = {};
};

}  // namespace vantora::link::win32
