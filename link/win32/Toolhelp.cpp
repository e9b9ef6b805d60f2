/*
 * Resolves kernel32's toolhelp entry points once into a single shared instance and offers the
 * snapshot and the narrow process walk through it. Every call first checks that its entry point
 * was found, and otherwise reports failure instead of calling.
 */
#include "Toolhelp.h"

#include <mutex>

namespace vantora::link::win32 {

namespace {

template <typename Fn>
Fn Adres(HMODULE module, const char* name) {
    // The detour through void* converts GetProcAddress's pointer to the wanted function type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

TToolhelp::TToolhelp() {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Without kernel32 every pointer stays null, so Zaladowany is false.
    if (kernel == nullptr) return;
    // Looked up in this order; only the snapshot and the narrow process walk are used.
    createSnapshot_ = Adres<CreateSnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    unused_[0] = GetProcAddress(kernel, "Heap32ListFirst");
    unused_[1] = GetProcAddress(kernel, "Heap32ListNext");
    unused_[2] = GetProcAddress(kernel, "Heap32First");
    unused_[3] = GetProcAddress(kernel, "Heap32Next");
    unused_[4] = GetProcAddress(kernel, "Toolhelp32ReadProcessMemory");
    process32First_ = Adres<ProcessWalkFn>(kernel, "Process32First");
    process32Next_ = Adres<ProcessWalkFn>(kernel, "Process32Next");
    unused_[5] = GetProcAddress(kernel, "Process32FirstW");
    unused_[6] = GetProcAddress(kernel, "Process32NextW");
    unused_[7] = GetProcAddress(kernel, "Thread32First");
    unused_[8] = GetProcAddress(kernel, "Thread32Next");
    unused_[9] = GetProcAddress(kernel, "Module32First");
    unused_[10] = GetProcAddress(kernel, "Module32Next");
    unused_[11] = GetProcAddress(kernel, "Module32FirstW");
    unused_[12] = GetProcAddress(kernel, "Module32NextW");
}

const TToolhelp& TToolhelp::Wezwij() {
    // A function-local static is initialised once, under the runtime's lock.
    static const TToolhelp entries;
    return entries;
}

HANDLE TToolhelp::Migawka(DWORD flags, DWORD processId) const {
    if (!Zaladowany()) return nullptr;
    // Once loaded, the API's own result, including a failed snapshot's value, is passed back
    // unchanged.
    return createSnapshot_(flags, processId);
}

bool TToolhelp::PierwszyProces(HANDLE snapshot, WpisProcesu& entry) const {
    // Each walk pointer is checked as well, since it can be missing while the snapshot function is
    // found.
    if (!Zaladowany() || process32First_ == nullptr) return false;
    return process32First_(snapshot, &entry) != FALSE;
}

bool TToolhelp::NastepnyProces(HANDLE snapshot, WpisProcesu& entry) const {
    if (!Zaladowany() || process32Next_ == nullptr) return false;
    return process32Next_(snapshot, &entry) != FALSE;
}

}  // namespace vantora::link::win32
