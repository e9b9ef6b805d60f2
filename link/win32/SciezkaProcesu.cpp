/*
 * Looks up a process's executable path by choosing a branch from the Windows major version, or
 * from a branch forced by UstawGalazSciezki. It then calls either QueryFullProcessImageNameW or
 * psapi's GetModuleFileNameExW, both found at run time. Each branch opens the process with its own
 * access rights and closes the handle through UchwytProcesu. A process that cannot be opened gives
 * the empty text, while a missing entry point throws.
 */
#include "SciezkaProcesu.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <system_error>

namespace vantora::link::win32 {

namespace {

// Any value but WedlugSystemu overrides the version check in Galaz.
std::atomic<GalazSciezki> g_galaz{GalazSciezki::WedlugSystemu};

[[noreturn]] void ZglosBladSystemu(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

// Closes a process handle on every way out, errors included.
class UchwytProcesu {
public:
    explicit UchwytProcesu(HANDLE handle) : handle_(handle) {}
    ~UchwytProcesu() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    UchwytProcesu(const UchwytProcesu&) = delete;
    UchwytProcesu& operator=(const UchwytProcesu&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

GalazSciezki Galaz() {
    const GalazSciezki forced = g_galaz.load();
    if (forced != GalazSciezki::WedlugSystemu) return forced;
    // The low byte of GetVersion's low word is the major version: 6.1 gives 6, so Wersja6; 5.1
    // gives 5, so Psapi; 4 gives Zadna.
    const DWORD major = LOBYTE(LOWORD(GetVersion()));
    if (major >= 6) return GalazSciezki::Wersja6;
    if (major == 5) return GalazSciezki::Psapi;
    return GalazSciezki::Zadna;
}

std::wstring SciezkaWersji6(std::uint32_t processId) {
    using QueryFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) ZglosBladSystemu("kernel32.dll");
    const auto query =
        reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "QueryFullProcessImageNameW")));
    if (query == nullptr) ZglosBladSystemu("QueryFullProcessImageNameW");

    const UchwytProcesu process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (process.get() == nullptr) return {};
    DWORD size = MAX_PATH;
    std::wstring path(size + 1, L'\0');
    while (!query(process.get(), 0, path.data(), &size)) {
        // Long paths: grow until the whole path fits (the size in and out counts
        // characters); no Win32 path is longer than 32,767 characters.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() > 65536) return {};
        // Size is rebuilt from the buffer each round, doubling: a buffer of 261 characters allows
        // 260, then 520, 1040 and so on, until the buffer passes 65,536.
        size = static_cast<DWORD>(path.size() - 1) * 2;
        path.assign(size + 1, L'\0');
    }
    // On success size holds the path's length without the terminator, so the trailing zeros are
    // cut.
    path.resize(size);
    return path;
}

// psapi.dll and its one function, loaded on first use and freed once at program end.
class Psapi {
public:
    using ModuleFileNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

    static ModuleFileNameFn Funkcja() {
        static Psapi library;
        std::lock_guard<std::mutex> hold(library.lock_);
        // The lock makes concurrent first callers load psapi.dll once; later calls return the
        // cached function.
        if (library.function_ != nullptr) return library.function_;
        if (library.module_ == nullptr) {
            library.module_ = LoadLibraryA("psapi.dll");
            if (library.module_ == nullptr) ZglosBladSystemu("psapi.dll");
        }
        library.function_ = reinterpret_cast<ModuleFileNameFn>(
            reinterpret_cast<void*>(GetProcAddress(library.module_, "GetModuleFileNameExW")));
        if (library.function_ == nullptr) {
            const DWORD error = GetLastError();
            // The module is freed and reset so a later call loads it again; the last error is
            // saved around FreeLibrary so the exception reports the failed lookup.
            FreeLibrary(library.module_);
            library.module_ = nullptr;
            SetLastError(error);
            ZglosBladSystemu("GetModuleFileNameExW");
        }
        return library.function_;
    }

private:
    Psapi() = default;
    ~Psapi() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    std::mutex lock_;
    HMODULE module_ = nullptr;
    ModuleFileNameFn function_ = nullptr;
};

std::wstring SciezkaPsapi(std::uint32_t processId) {
    const auto moduleFileName = Psapi::Funkcja();
    const UchwytProcesu process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (process.get() == nullptr) return {};
    wchar_t buffer[MAX_PATH + 1] = {};
    // The buffer has one element more than the size passed and starts zeroed, so the text always
    // ends in a zero.
    if (moduleFileName(process.get(), nullptr, buffer, MAX_PATH) == 0) return {};
    return std::wstring(buffer);
}

}  // namespace

std::wstring SciezkaProcesu(std::uint32_t processId) {
    switch (Galaz()) {
        case GalazSciezki::Wersja6: return SciezkaWersji6(processId);
        case GalazSciezki::Psapi: return SciezkaPsapi(processId);
        case GalazSciezki::WedlugSystemu:
        case GalazSciezki::Zadna: break;
    }
    return {};
}

void UstawGalazSciezki(GalazSciezki branch) { g_galaz.store(branch); }

}  // namespace vantora::link::win32
