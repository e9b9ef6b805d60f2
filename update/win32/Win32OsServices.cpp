#include "Win32OsServices.h"

// windows.h (through the header) comes before these.
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "Win32Error.h"
#include "OsHandles.h"
#include "WinInetRequest.h"

namespace vantora::update::win32 {

using vantora::win32::ThrowLastError;

namespace {

// Runs `action` when the scope ends, whichever way it ends.
template <typename Action>
class OnExit {
public:
    explicit OnExit(Action action) : action_(std::move(action)) {}
    ~OnExit() { action_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    Action action_;
};

// A buffer for a variable-size Win32 record, aligned for the record's pointer fields.
std::vector<std::uint64_t> RecordBuffer(DWORD bytes) { return std::vector<std::uint64_t>((bytes + 7) / 8 + 1); }

// True when nothing answers to `path` any more: a missing entry, not a refused look-up.
bool IsGone(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Symbolic links and junctions; other reparse points (placeholders of cloud or
// de-duplicated storage) are ordinary files and folders to their owner.
bool IsLink(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// The folder part of a path text: everything before its last separator ("." for none).
std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    if (separator == 0 || (separator == 2 && path[1] == ':')) return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

int CALLBACK SelectFolderCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data != 0) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

}  // namespace

// ---- HTTP

std::unique_ptr<HttpRequest> Win32OsServices::OpenUrl(const std::string& url) { return WinInetRequest::Open(url); }

void Win32OsServices::PurgeUrlCache(const std::string& address) {
    // The matches are collected first and deleted after the enumeration has been closed,
    // so that deleting never disturbs the walk through the cache.
    std::vector<std::string> matches;
    {
        DWORD size = 0;
        {
            // Asks only for the first record's size; a handle cannot come back, but is owned anyway.
            const UrlCacheSearch sizeQuery(FindFirstUrlCacheEntryA(nullptr, nullptr, &size));
            if (sizeQuery || GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return;
        }
        std::vector<std::uint64_t> record = RecordBuffer(size);
        auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(record.data());
        entry->dwStructSize = size;
        const UrlCacheSearch search(FindFirstUrlCacheEntryA(nullptr, entry, &size));
        if (!search) return;
        while (true) {
            if (entry->lpszSourceUrlName != nullptr &&
                std::strstr(entry->lpszSourceUrlName, address.c_str()) != nullptr)
                matches.emplace_back(entry->lpszSourceUrlName);
            size = 0;
            if (FindNextUrlCacheEntryA(search.get(), nullptr, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
                size == 0)
                break;
            record = RecordBuffer(size);
            entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(record.data());
            entry->dwStructSize = size;
            if (!FindNextUrlCacheEntryA(search.get(), entry, &size)) break;
        }
    }
    for (const std::string& url : matches) DeleteUrlCacheEntryA(url.c_str());
}

// ---- Registry

namespace {
RegistryKey OpenKey(const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return RegistryKey();
    return RegistryKey(key);
}
}  // namespace

bool Win32OsServices::RegistryKeyExists() { return OpenKey(registryKey_, KEY_READ) != nullptr; }

std::optional<std::string> Win32OsServices::ReadRegistryString(std::string_view name) {
    const RegistryKey key = OpenKey(registryKey_, KEY_READ);
    if (!key) return std::nullopt;
    const std::string valueName(name);
    std::string value;
    // The value may change between the size query and the read: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        value.assign(size, '\0');
        const LONG status = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(value.data()), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
        value.resize(std::min<std::size_t>(size, value.size()));
        // A stored string need not end in a zero, or may end in several.
        while (!value.empty() && value.back() == '\0') value.pop_back();
        return value;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Win32OsServices::ReadRegistryDword(std::string_view name) {
    const RegistryKey key = OpenKey(registryKey_, KEY_READ);
    if (!key) return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExA(key.get(), std::string(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return std::nullopt;
    return value;
}

bool Win32OsServices::WriteRegistryValue(std::string_view name, DWORD type, const void* data, DWORD size) {
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, registryKey_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &created, nullptr) != ERROR_SUCCESS)
        return false;
    const RegistryKey key(created);
    return RegSetValueExA(key.get(), std::string(name).c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

bool Win32OsServices::WriteRegistryString(std::string_view name, const std::string& value) {
    return WriteRegistryValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

bool Win32OsServices::WriteRegistryDword(std::string_view name, std::uint32_t value) {
    const DWORD data = value;
    return WriteRegistryValue(name, REG_DWORD, &data, sizeof(data));
}

// ---- Rights

bool Win32OsServices::IsAdmin() {
    // The high bit of the version marks the systems outside the NT family, which have no
    // rights to check.
    if ((GetVersion() & 0x80000000u) != 0) return true;
    const ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    return manager != nullptr;
}

std::uint32_t Win32OsServices::AccessGranted(const std::string& path, std::uint32_t desired) {
    const SECURITY_INFORMATION wanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    GetFileSecurityA(path.c_str(), wanted, nullptr, 0, &needed);
    if (needed == 0) return 0;
    std::vector<std::uint64_t> descriptor = RecordBuffer(needed);
    if (!GetFileSecurityA(path.c_str(), wanted, descriptor.data(), needed, &needed)) return 0;

    if (!ImpersonateSelf(SecurityImpersonation)) return 0;
    // The thread goes back to the process's token afterwards: nothing else wants the copy.
    const OnExit revert([] { RevertToSelf(); });
    HANDLE openedToken = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &openedToken)) return 0;
    const KernelHandle token(openedToken);

    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges{};
    DWORD privilegesLength = sizeof(privileges);
    DWORD granted = 0;
    BOOL status = FALSE;
    if (!AccessCheck(descriptor.data(), token.get(), desired, &mapping, &privileges, &privilegesLength, &granted,
                     &status))
        return 0;
    return status ? granted : 0;
}

// ---- Files and folders

std::filesystem::path Win32OsServices::DiskPath(const std::string& path) {
    if (path.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) ThrowLastError("Converting the path \"" + path + "\"");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return std::filesystem::path(wide);
}

bool Win32OsServices::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::vector<FolderEntry>> Win32OsServices::ListFolder(const std::string& folder) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA data{};
    const FileSearch search(FindFirstFileA(pattern.c_str(), &data));
    std::vector<FolderEntry> entries;
    if (!search.valid()) {
        // Only a drive's root can be a folder with nothing at all to list.
        if (GetLastError() == ERROR_FILE_NOT_FOUND && IsFolder(folder)) return entries;
        return std::nullopt;
    }
    do {
        if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
        FolderEntry entry{data.cFileName, FolderEntry::Kind::File};
        if (IsLink(data))
            entry.kind = FolderEntry::Kind::Link;
        else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            entry.kind = FolderEntry::Kind::Folder;
        entries.push_back(std::move(entry));
    } while (FindNextFileA(search.get(), &data));
    return entries;
}

bool Win32OsServices::DeleteFileClearingAttributes(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return IsGone(path);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // The link itself goes; its target, and the target's attributes, stay as they are.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            RemoveDirectoryA(path.c_str());
        else
            DeleteFileA(path.c_str());
        return IsGone(path);
    }
    const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    if (cleared != attributes) SetFileAttributesA(path.c_str(), cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return IsGone(path);
}

bool Win32OsServices::RemoveFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != FALSE; }

bool Win32OsServices::CopyFileReplacing(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool Win32OsServices::ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The temporary file lies in the target's folder, so the final move is a rename on
    // one volume.
    std::array<char, MAX_PATH + 1> temporary{};
    if (GetTempFileNameA(FolderOf(path).c_str(), "~vl", 0, temporary.data()) == 0) return false;
    bool replaced = false;
    const OnExit removeTemporary([&] {
        if (!replaced) DeleteFileA(temporary.data());
    });
    FileHandle file(
        CreateFileA(temporary.data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    if (!WriteAll(file.get(), bytes) || !FlushFileBuffers(file.get())) return false;
    if (!file.Close()) return false;
    replaced = MoveFileExA(temporary.data(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    return replaced;
}

// ---- Programs, shell and system paths

bool Win32OsServices::RunScript(const std::string& path) {
    // Quoted, so that a folder with spaces ("Program Files") names one program.
    const std::string command = "\"" + path + "\"";
    return WinExec(command.c_str(), SW_HIDE) > 31;
}

void Win32OsServices::NotifyShellAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr); }

bool Win32OsServices::SelectFolder(const std::string& title, std::string& folder) {
    // The dialog's new style needs COM on this thread; a thread that already has it in
    // another mode keeps that.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const OnExit uninitialize([com] {
        if (SUCCEEDED(com)) CoUninitialize();
    });

    IMalloc* rawAllocator = nullptr;
    if (FAILED(SHGetMalloc(&rawAllocator)) || rawAllocator == nullptr) return false;
    const ComPtr<IMalloc> allocator(rawAllocator);
    auto* displayName = static_cast<char*>(allocator->Alloc(MAX_PATH));
    if (displayName == nullptr) return false;
    const OnExit freeDisplayName([&] { allocator->Free(displayName); });
    displayName[0] = '\0';

    const std::string initial = folder;
    BROWSEINFOA info{};
    info.hwndOwner = owner_;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = SelectFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (item == nullptr) return false;
    const BOOL converted = SHGetPathFromIDListA(item, displayName);
    allocator->Free(item);
    // Only file-system folders can be chosen, so a failed conversion is a chosen nothing.
    if (!converted) return false;
    folder = displayName;
    return true;
}

std::string Win32OsServices::WindowsDirectory() {
    std::string directory(MAX_PATH + 1, '\0');
    UINT length = GetWindowsDirectoryA(directory.data(), static_cast<UINT>(directory.size()));
    if (length >= directory.size()) {
        directory.assign(length, '\0');
        length = GetWindowsDirectoryA(directory.data(), static_cast<UINT>(directory.size()));
    }
    if (length == 0 || length >= directory.size()) ThrowLastError("Reading the Windows directory");
    directory.resize(length);
    return directory;
}

std::string Win32OsServices::ExecutablePath() {
    std::string path(MAX_PATH, '\0');
    while (true) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) ThrowLastError("Reading the program's path");
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) ThrowLastError("Reading the program's path");
        path.assign(path.size() * 2, '\0');
    }
}

}  // namespace vantora::update::win32
