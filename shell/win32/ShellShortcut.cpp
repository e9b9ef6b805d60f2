/*
 * Makes a shell link to an installed file and saves it in a folder named by the current user's
 * Shell Folders registry key. UtworzSkrot keeps COM for the call through ComScope, gets
 * IShellLinkA and its IPersistFile, checks the target, asks ShortcutFolder for the destination and
 * saves under a path widened from the ANSI code page. The unique_ptr wrappers release the COM
 * objects and close the registry key on every return.
 */
#include "ShellShortcut.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <memory>
#include <vector>

#include "PobieranieUnit.h"

namespace vantora::win32 {
namespace {

struct ComReleaser {
    // Lets unique_ptr call Release instead of delete, giving back the one reference each pointer
    // was handed.
    void operator()(IUnknown* object) const noexcept { object->Release(); }
};
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ComReleaser>;

struct RegistryKeyCloser {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

// Keeps COM initialised on this thread for one call, unless the thread already had it.
class ComScope {
public:
    // S_FALSE (COM already set up in this apartment) also counts as success and also needs its
    // CoUninitialize; a failure such as a different apartment mode leaves nothing to undo.
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A directory at the path counts as missing, so the target must be a file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ReadString(HKEY key, const char* name) {
    DWORD type = 0;
    DWORD size = 0;
    // The first query learns only the type and byte size; the buffer then gets one extra zero byte
    // so the text ends even without a stored terminator.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return {};
    std::vector<char> buffer(size + 1, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return {};
    return std::string(buffer.data());  // the stored text may or may not carry its terminator
}

std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    // The counted length includes the terminator, e.g. 4 for "abc", so dropping one leaves the
    // three characters.
    wide.resize(static_cast<std::size_t>(length) - 1);
    return wide;
}

}  // namespace

std::string ShortcutFolder(int kind, const std::string& shellFoldersKey) {
    const char* value = kind == 0 ? "Desktop" : kind == 3 ? "Programs" : nullptr;
    if (value == nullptr) return {};
    HKEY raw = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shellFoldersKey.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return {};
    const RegistryKey key(raw);
    std::string folder = ReadString(key.get(), value);
    if (folder.empty()) return {};
    if (kind == 3) folder += std::string("\\") + kShortcutName;
    return folder;
}

bool UtworzSkrot(const std::string& target, int kind, const std::string& shellFoldersKey) {
    const ComScope com;
    IShellLinkA* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&rawLink))) ||
        rawLink == nullptr)
        return false;
    const ComPtr<IShellLinkA> link(rawLink);
    IPersistFile* rawFile = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile))) || rawFile == nullptr)
        return false;
    const ComPtr<IPersistFile> file(rawFile);

    // This runs only after both COM objects exist, so a failure to create them returns false even
    // when the target is missing.
    if (!FileExists(target)) throw update::ELackOfFile("File \"" + target + "\" not found!");
    link->SetPath(target.c_str());
    // With no backslash, find_last_of gives npos; npos + 1 wraps to 0, so the working directory is
    // empty.
    link->SetWorkingDirectory(target.substr(0, target.find_last_of('\\') + 1).c_str());

    const std::string folder = ShortcutFolder(kind, shellFoldersKey);
    if (folder.empty()) return false;
    CreateDirectoryA(folder.c_str(), nullptr);  // one level; an existing folder is fine
    const std::wstring path = Wide(folder + "\\" + kShortcutName + ".lnk");
    return !path.empty() && SUCCEEDED(file->Save(path.c_str(), FALSE));
}

}  // namespace vantora::win32
