// The Windows program's OsServices: WinInet, the registry, the rights test, files and
// folders, the URL cache, WinExec, the shell and its folder dialog, with the calls and
// flags OsServices.h names. Every handle is owned (OsHandles.h); expected failures come
// back as results, and only a broken invariant (the Windows directory or the program's
// own path cannot be read) throws.
#pragma once

#include <windows.h>

#include <string>

#include "OsServices.h"

namespace vantora::update::win32 {

class Win32OsServices final : public OsServices {
public:
    // `registryKey` is the key under HKEY_CURRENT_USER; only tests pass another one.
    explicit Win32OsServices(std::string registryKey = std::string(kRegistryKey))
        : registryKey_(std::move(registryKey)) {}

    // The owner of the folder dialog, set on the UI thread once the main window exists.
    void SetOwnerWindow(HWND owner) { owner_ = owner; }

    std::unique_ptr<HttpRequest> OpenUrl(const std::string& url) override;
    void PurgeUrlCache(const std::string& address) override;

    bool RegistryKeyExists() override;
    std::optional<std::string> ReadRegistryString(std::string_view name) override;
    std::optional<std::uint32_t> ReadRegistryDword(std::string_view name) override;
    bool WriteRegistryString(std::string_view name, const std::string& value) override;
    bool WriteRegistryDword(std::string_view name, std::uint32_t value) override;

    bool IsAdmin() override;
    std::uint32_t AccessGranted(const std::string& path, std::uint32_t desired) override;

    std::filesystem::path DiskPath(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override;
    bool DeleteFileClearingAttributes(const std::string& path) override;
    bool RemoveFolder(const std::string& path) override;
    bool CopyFileReplacing(const std::string& from, const std::string& to) override;
    bool ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) override;

    bool RunScript(const std::string& path) override;
    void NotifyShellAssociationsChanged() override;
    bool SelectFolder(const std::string& title, std::string& folder) override;
    std::string WindowsDirectory() override;
    std::string ExecutablePath() override;

private:
    bool WriteRegistryValue(std::string_view name, DWORD type, const void* data, DWORD size);

    std::string registryKey_;
    HWND owner_ = nullptr;
};

}  // namespace vantora::update::win32
