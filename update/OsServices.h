// The update engine's only way to the operating system besides plain file reads: HTTP,
// the registry, rights, folder deletion, the web cache, file copies and replacements,
// scripts, the shell, the folder dialog and a few system paths.
//
// Contract (implemented by the Windows program with the real APIs, by test fakes natively):
// - Paths are this program's narrow (ANSI) texts, as the phases build them: the install
//   folder (ending in a backslash) followed by a relative path with backslashes. Only
//   DiskPath turns such a text into a file-system path; every other method takes the text.
// - Every method may be called on the update worker's thread, except SelectFolder, which
//   runs on the UI thread. No method shows anything to the player.
// - No method throws for an expected failure (missing file, refused access, network
//   error): the result says so. Exceptions are for broken invariants only.
// - The rules that decide what the player sees (status texts, labels, gauge values,
//   result of a download) live in shared portable code, never in an implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantora::update {

// One open HTTP or HTTPS request: the root handle and the request handle of one URL.
// The destructor closes both (the root handle first, then the request handle), so every
// way out of a download, the exceptional one included, closes them.
class HttpRequest {
public:
    virtual ~HttpRequest() = default;

    // The final response's status code as text ("200", "404", ...), after any redirects
    // the platform followed; nullopt when the status query fails.
    // (HttpQueryInfoA, HTTP_QUERY_STATUS_CODE, a 1,024-byte buffer, index 0.)
    virtual std::optional<std::string> StatusText() = 0;

    // The final response's Content-Length header as the server sent it, not converted;
    // nullopt when the header is missing or the query fails.
    // (HttpQueryInfoA, HTTP_QUERY_CONTENT_LENGTH as text, a 1,024-byte buffer, index 0.)
    virtual std::optional<std::string> ContentLengthText() = 0;

    // Reads the next bytes of the body into `buffer` (at most buffer.size(), which the
    // caller keeps at 1,024) and returns how many were read. 0 means no more bytes: the
    // end of the body, or a connection the peer closed early (the caller compares the
    // count with Content-Length). nullopt when the read itself fails.
    // (InternetReadFile.)
    virtual std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) = 0;
};

// One entry of a folder listing ("." and ".." are never listed).
struct FolderEntry {
    enum class Kind {
        File,
        Folder,
        // A symbolic link or junction, to a file or a folder: removed itself, never followed.
        Link,
    };
    std::string name;
    Kind kind = Kind::File;
};

// FILE_GENERIC_WRITE, the access the rights test asks for.
inline constexpr std::uint32_t kFileGenericWrite = 0x00120116u;

// The registry key under HKEY_CURRENT_USER and its two values.
inline constexpr std::string_view kRegistryKey = "Software\\Vantora";
inline constexpr std::string_view kRegistryLocation = "Location";  // string: the install folder
inline constexpr std::string_view kRegistryInstalled = "Installed";  // DWORD: 1 installed, 0 not yet

class OsServices {
public:
    virtual ~OsServices() = default;

    // ---- HTTP
    // Opens `url` (passed unchanged) for reading: InternetOpenA with the user agent
    // "Vantora", the system's proxy configuration (INTERNET_OPEN_TYPE_PRECONFIG), no proxy
    // name or bypass list, flags 0; then InternetOpenUrlA with no extra headers, flags
    // INTERNET_FLAG_NO_UI (0x200) and context 0, so the platform's cache rules and redirect
    // following apply. nullptr when either handle cannot be opened (no network, host not
    // found, refused connection, certificate failure); nothing stays open then.
    virtual std::unique_ptr<HttpRequest> OpenUrl(const std::string& url) = 0;

    // Deletes from the system's URL cache every entry whose source URL contains `address`
    // (case-sensitive substring). Failures are ignored.
    virtual void PurgeUrlCache(const std::string& address) = 0;

    // ---- Registry: the values of kRegistryKey under HKEY_CURRENT_USER
    // True when the key can be opened for reading (it is never created here).
    virtual bool RegistryKeyExists() = 0;
    // The string value `name`; nullopt when the key or the value is missing or the value
    // is not a string.
    virtual std::optional<std::string> ReadRegistryString(std::string_view name) = 0;
    // The DWORD value `name`; nullopt when the key or the value is missing or the value is
    // not a DWORD.
    virtual std::optional<std::uint32_t> ReadRegistryDword(std::string_view name) = 0;
    // Creates the key when missing and writes the value; false when that fails.
    virtual bool WriteRegistryString(std::string_view name, const std::string& value) = 0;
    virtual bool WriteRegistryDword(std::string_view name, std::uint32_t value) = 0;

    // ---- Rights
    // IsAdmin: true outside the Windows NT family; otherwise whether the service control
    // manager of the local machine opens with SC_MANAGER_ALL_ACCESS.
    virtual bool IsAdmin() = 0;
    // The access test: the access mask the current thread's token is granted on `path` for
    // `desired` (GetFileSecurityA with owner, group and DACL; ImpersonateSelf;
    // OpenThreadToken; AccessCheck with the standard file mapping), or 0 when the
    // descriptor cannot be read (for instance a missing folder), there is no token or the
    // check fails.
    virtual std::uint32_t AccessGranted(const std::string& path, std::uint32_t desired) = 0;

    // ---- Files and folders
    // The file-system path for one of this program's path texts (on Windows the ANSI text
    // converted; natively the backslashes become slashes). Used with the portable readers
    // (checksum, archive extraction, file reads).
    virtual std::filesystem::path DiskPath(const std::string& path) = 0;
    // True when `path` names an existing file; a folder, or nothing, gives false.
    virtual bool FileExists(const std::string& path) = 0;
    // The entries of `folder` (every attribute, "." and ".." left out); nullopt when the
    // folder cannot be listed (missing, not a folder, no access).
    virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) = 0;
    // Clears the read-only and hidden attributes of `path` (keeping the others) and deletes
    // it; for a link, removes the link and never touches its target. False when the entry
    // is still there afterwards.
    virtual bool DeleteFileClearingAttributes(const std::string& path) = 0;
    // Removes an empty folder (or a folder link itself); false when it could not.
    virtual bool RemoveFolder(const std::string& path) = 0;
    // Copies `from` to `to`, replacing an existing `to` (CopyFileA, fail-if-exists false).
    virtual bool CopyFileReplacing(const std::string& from, const std::string& to) = 0;
    // Makes `path` hold exactly `bytes`, never half-written: the bytes go to a new
    // temporary file in the same folder, are flushed to the disk, and the temporary file
    // then replaces `path` in one step (MoveFileExA with MOVEFILE_REPLACE_EXISTING and
    // MOVEFILE_WRITE_THROUGH, or ReplaceFileA). A crash or kill at any moment leaves the
    // old content or the new one under `path`. On failure the temporary file is removed,
    // `path` keeps its old content, and the result is false.
    virtual bool ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) = 0;

    // ---- Programs, shell and system paths
    // Runs a batch file hidden (WinExec with SW_HIDE) without waiting; false when it cannot
    // be started.
    virtual bool RunScript(const std::string& path) = 0;
    // Tells the shell that associations changed (SHChangeNotify SHCNE_ASSOCCHANGED, flags 0,
    // no items), so that new shortcuts are shown.
    virtual void NotifyShellAssociationsChanged() = 0;
    // UI thread only. The folder dialog of the installation: titled `title`, owned by the
    // main window, the whole shell namespace as its root, file-system folders only, new
    // dialog style, `folder` selected when it opens. True when the player chose a folder;
    // `folder` then holds it (without a trailing backslash unless it is a drive's root).
    virtual bool SelectFolder(const std::string& title, std::string& folder) = 0;
    // The Windows directory (GetWindowsDirectoryA), e.g. "C:\\Windows".
    virtual std::string WindowsDirectory() = 0;
    // The running executable's full path, e.g. "D:\\Downloads\\Tirnavel Vantora - Starter.exe".
    virtual std::string ExecutablePath() = 0;
};

}  // namespace vantora::update
