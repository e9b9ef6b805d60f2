// Owners for the Win32 handles the OS services open, so that every way out of a call,
// an exceptional one included, closes what was opened. Each closes with the one function
// its handle kind needs; a null (or, for files and searches, invalid) handle is not closed.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <type_traits>

namespace vantora::update::win32 {

struct InternetHandleCloser {
    void operator()(HINTERNET handle) const noexcept { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<std::remove_pointer_t<HINTERNET>, InternetHandleCloser>;

struct RegistryKeyCloser {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

struct ServiceHandleCloser {
    void operator()(SC_HANDLE handle) const noexcept { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandleCloser>;

// Tokens, processes and threads: null means none.
struct KernelHandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, KernelHandleCloser>;

// CreateFileA's handle, whose failure value is INVALID_HANDLE_VALUE, not null.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle_; }
    // Closes now; true when the handle closed cleanly (or there was none).
    bool Close() noexcept {
        if (!valid()) return true;
        const BOOL closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE handle_;
};

// A FindFirstFileA search.
class FileSearch {
public:
    explicit FileSearch(HANDLE handle) noexcept : handle_(handle) {}
    ~FileSearch() {
        if (valid()) FindClose(handle_);
    }
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

// A FindFirstUrlCacheEntryA enumeration.
struct UrlCacheSearchCloser {
    void operator()(HANDLE handle) const noexcept { FindCloseUrlCache(handle); }
};
using UrlCacheSearch = std::unique_ptr<std::remove_pointer_t<HANDLE>, UrlCacheSearchCloser>;

// A COM interface pointer released when it goes (the shell allocator, the desktop folder).
struct ComReleaser {
    void operator()(IUnknown* object) const noexcept { object->Release(); }
};
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ComReleaser>;

}  // namespace vantora::update::win32
