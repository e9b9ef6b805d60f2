// OsServices for native tests: real files in a scratch folder (backslashes in the
// program's path texts become slashes), an in-memory registry, rights that a test sets,
// HTTP through libcurl (or a test's own transport), and a record of every path touched.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "OsServices.h"

namespace vantora::update::test {

class FakeOsServices : public OsServices {
public:
    std::unique_ptr<HttpRequest> OpenUrl(const std::string& url) override;
    void PurgeUrlCache(const std::string& address) override { Touch("purge " + address); }

    bool RegistryKeyExists() override { return registryKey; }
    std::optional<std::string> ReadRegistryString(std::string_view name) override;
    std::optional<std::uint32_t> ReadRegistryDword(std::string_view name) override;
    bool WriteRegistryString(std::string_view name, const std::string& value) override;
    bool WriteRegistryDword(std::string_view name, std::uint32_t value) override;

    bool IsAdmin() override { return admin; }
    std::uint32_t AccessGranted(const std::string& path, std::uint32_t desired) override;

    std::filesystem::path DiskPath(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override;
    bool DeleteFileClearingAttributes(const std::string& path) override;
    bool RemoveFolder(const std::string& path) override;
    bool CopyFileReplacing(const std::string& from, const std::string& to) override;
    bool ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) override;

    bool RunScript(const std::string& path) override;
    void NotifyShellAssociationsChanged() override { Touch("notify"); }
    bool SelectFolder(const std::string& title, std::string& folder) override;
    std::string WindowsDirectory() override { return windowsDirectory; }
    std::string ExecutablePath() override { return executablePath; }

    // Every path the engine handed over, in order (HTTP URLs as "url ...").
    std::vector<std::string> Touched();

    // ---- set by tests
    std::function<std::unique_ptr<HttpRequest>(const std::string& url)> http;  // default: libcurl
    bool registryKey = false;
    std::map<std::string, std::variant<std::string, std::uint32_t>> registry;
    bool admin = false;
    bool writable = true;  // the access test grants what is asked on existing folders
    std::function<bool(const std::string& path)> refuseReplace;  // makes ReplaceFileAtomically fail
    std::vector<std::string> undeletable;  // program paths DeleteFileClearingAttributes refuses
    std::optional<std::string> chosenFolder;  // SelectFolder's answer; nothing = cancel
    std::string windowsDirectory = "C:\\Windows";
    std::string executablePath = "C:\\Downloads\\Tirnavel Vantora - Starter.exe";
    int replacements = 0;

private:
    void Touch(const std::string& what);
    std::mutex mutex_;
    std::vector<std::string> touched_;
};

}  // namespace vantora::update::test
