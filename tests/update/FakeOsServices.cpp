/*
 * Implements OsServices for tests over the real disk and in-memory state. DiskPath turns the
 * program's backslash paths into slash paths and records each one. The file methods go through it,
 * so Touched lists every path used, in order. OpenUrl, AccessGranted, RunScript and SelectFolder
 * add their own tagged entries. Only that record is guarded by a mutex; the registry map and the
 * other public fields are plain members that tests set directly.
 */
#include "FakeOsServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "CurlHttp.h"

namespace vantora::update::test {

namespace fs = std::filesystem;

void FakeOsServices::Touch(const std::string& what) {
    std::lock_guard lock(mutex_);
    touched_.push_back(what);
}

std::vector<std::string> FakeOsServices::Touched() {
    std::lock_guard lock(mutex_);
    return touched_;
}

std::unique_ptr<HttpRequest> FakeOsServices::OpenUrl(const std::string& url) {
    Touch("url " + url);
    // A test's transport, when set, replaces libcurl; the URL is recorded either way.
    return http ? http(url) : OpenWithCurl(url);
}

std::optional<std::string> FakeOsServices::ReadRegistryString(std::string_view name) {
    if (!registryKey) return std::nullopt;
    const auto found = registry.find(std::string(name));
    // A missing key, a missing name and a value stored as a DWORD all give nullopt; the two value
    // kinds are never converted.
    if (found == registry.end() || !std::holds_alternative<std::string>(found->second)) return std::nullopt;
    return std::get<std::string>(found->second);
}

std::optional<std::uint32_t> FakeOsServices::ReadRegistryDword(std::string_view name) {
    if (!registryKey) return std::nullopt;
    const auto found = registry.find(std::string(name));
    if (found == registry.end() || !std::holds_alternative<std::uint32_t>(found->second)) return std::nullopt;
    return std::get<std::uint32_t>(found->second);
}

bool FakeOsServices::WriteRegistryString(std::string_view name, const std::string& value) {
    // Writing creates the key, as RegistryKeyExists then reports, and replaces a value of either
    // kind under the same name.
    registryKey = true;
    registry[std::string(name)] = value;
    return true;
}

bool FakeOsServices::WriteRegistryDword(std::string_view name, std::uint32_t value) {
    registryKey = true;
    registry[std::string(name)] = value;
    return true;
}

std::uint32_t FakeOsServices::AccessGranted(const std::string& path, std::uint32_t desired) {
    Touch("access " + path);
    std::error_code error;
    // Grants all of desired or nothing: 0 when a test made the fake unwritable or when the path is
    // not an existing folder, so a file path gives 0 too. The path is recorded twice, once tagged
    // and once through DiskPath.
    if (!writable || !fs::is_directory(DiskPath(path), error)) return 0;
    return desired;
}

fs::path FakeOsServices::DiskPath(const std::string& path) {
    Touch(path);
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return fs::path(native);
}

bool FakeOsServices::FileExists(const std::string& path) {
    std::error_code error;
    // Errors are swallowed, so a path that is missing or cannot be checked reads as not existing,
    // and a folder is not a file.
    const fs::file_status status = fs::status(DiskPath(path), error);
    return fs::is_regular_file(status);
}

std::optional<std::vector<FolderEntry>> FakeOsServices::ListFolder(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator it(DiskPath(folder), error);
    // Only failing to open the folder gives nullopt; an empty folder gives an empty list.
    if (error) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (const fs::directory_entry& entry : it) {
        FolderEntry listed{entry.path().filename().string(), FolderEntry::Kind::File};
        // The link test comes first, so a link to a folder is listed as a link.
        if (entry.is_symlink(error))
            listed.kind = FolderEntry::Kind::Link;
        else if (entry.is_directory(error))
            listed.kind = FolderEntry::Kind::Folder;
        entries.push_back(std::move(listed));
    }
    return entries;
}

bool FakeOsServices::DeleteFileClearingAttributes(const std::string& path) {
    // Compared against the program's path text before DiskPath, so a refused path is not recorded.
    if (std::find(undeletable.begin(), undeletable.end(), path) != undeletable.end()) return false;
    std::error_code error;
    const fs::path disk = DiskPath(path);
    // Read-only files are deleted too: the attribute is cleared first.
    fs::permissions(disk, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, error);
    fs::remove(disk, error);
    // Success means nothing is left at the path, which also holds when there was nothing to
    // delete; symlink_status keeps a leftover dangling link from reading as gone.
    return !fs::exists(fs::symlink_status(disk, error));
}

bool FakeOsServices::RemoveFolder(const std::string& path) {
    std::error_code error;
    // fs::remove deletes only a file or an empty folder, and gives false when nothing was there or
    // the folder still has entries.
    return fs::remove(DiskPath(path), error);
}

bool FakeOsServices::CopyFileReplacing(const std::string& from, const std::string& to) {
    std::error_code error;
    return fs::copy_file(DiskPath(from), DiskPath(to), fs::copy_options::overwrite_existing, error);
}

bool FakeOsServices::ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const fs::path target = DiskPath(path);
    // Checked after DiskPath, so a refused replacement is still recorded.
    if (refuseReplace && refuseReplace(path)) return false;
    // Shared by every instance and thread so that, together with the process ID, each temporary
    // name is new; O_EXCL makes open fail rather than reuse an existing file.
    static std::atomic<unsigned> counter{0};
    const fs::path temporary =
        target.parent_path() / (".~vlist" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop carries on from where it stopped; a
        // return of 0 or an error ends it as a failure.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    // The data is flushed to disk before the rename, and close runs even after a failed write so
    // the descriptor is released.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    // On failure the temporary is removed and the target keeps its old contents; replacements
    // counts only completed swaps.
    if (!ok) ::unlink(temporary.c_str());
    if (ok) ++replacements;
    return ok;
}

bool FakeOsServices::RunScript(const std::string& path) {
    Touch("run " + path);
    return true;
}

bool FakeOsServices::SelectFolder(const std::string& title, std::string& folder) {
    Touch("select " + title + " " + folder);
    // With no answer set, the call acts as a cancel and leaves folder unchanged.
    if (!chosenFolder) return false;
    folder = *chosenFolder;
    return true;
}

}  // namespace vantora::update::test
