/*
 * Decides where the client is installed and whether the launcher may write there. The default
 * folder comes from the Windows directory's drive, and ChosenInstallFolder normalises the player's
 * choice. Both are stored in ProcessState::installFolder under its lock, where RepairAllowed and
 * the worker read them. Rights checks and recursive deletion go only through OsServices.
 */
#include "InstallFolder.h"

#include <mutex>

namespace vantora::update {
namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The drive part of a path: "C:" for "C:\\Windows", "\\\\server\\share" for a UNC path.
std::string_view Drive(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        const std::size_t server = path.find('\\', 2);
        // A bare "\\\\server" with no share yields the whole text as its drive.
        if (server == std::string_view::npos) return path;
        const std::size_t share = path.find('\\', server + 1);
        return share == std::string_view::npos ? path : path.substr(0, share);
    }
    // A relative path has no drive, so the default becomes "\\Program Files" alone.
    return {};
}

}  // namespace

std::string DefaultInstallFolder(std::string_view windowsDirectory) {
    return std::string(Drive(windowsDirectory)) + "\\Program Files";
}

std::string ChosenInstallFolder(std::string folder) {
    // For example, "C:\\Program Files" becomes "C:\\Program Files\\Tirnavel\\" and a drive root
    // "D:\\" becomes "D:\\Tirnavel\\", while "D:\\Games" only gains its backslash.
    if (!EndsWith(folder, "\\")) folder += '\\';
    if (EndsWith(folder, "Program Files\\") || EndsWith(folder, ":\\") || EndsWith(folder, "Program Files (x86)\\"))
        folder += "Tirnavel\\";
    return folder;
}

bool SprawdzPrawa(OsServices& os, const std::string& folder) {
    // AccessGranted gives 0 for a folder that does not exist yet, so a non-admin passes only on an
    // existing folder that grants the full write mask.
    return os.IsAdmin() || os.AccessGranted(folder, kFileGenericWrite) == kFileGenericWrite;
}

bool UsunKatalog(OsServices& os, const std::string& base, const std::string& folder) {
    const std::string full = base + folder;
    bool result = true;
    // A folder that cannot be listed, such as a missing one, deletes nothing and still yields
    // true.
    if (const auto entries = os.ListFolder(full)) {
        for (const FolderEntry& entry : *entries) {
            if (entry.kind == FolderEntry::Kind::Folder) {
                UsunKatalog(os, base, folder + "\\" + entry.name);  // its result does not count
            } else if (!os.DeleteFileClearingAttributes(full + "\\" + entry.name)) {
                result = false;
            }
        }
    }
    os.RemoveFolder(full);
    return result;
}

InstallChoice ChooseInstallFolder(OsServices& os, ProcessState& state) {
    std::string folder = DefaultInstallFolder(os.WindowsDirectory());
    {
        std::lock_guard lock(state.lock);
        // Stored before the dialog, so a cancelled choice leaves the default in the shared state.
        state.installFolder = folder;
    }
    if (!os.SelectFolder(std::string(kSelectFolderTitle), folder)) return InstallChoice::Cancelled;
    folder = ChosenInstallFolder(std::move(folder));
    {
        std::lock_guard lock(state.lock);
        state.installFolder = folder;
    }
    return SprawdzPrawa(os, folder) ? InstallChoice::Start : InstallChoice::NoRights;
}

bool RepairAllowed(OsServices& os, ProcessState& state) {
    std::string folder;
    {
        std::lock_guard lock(state.lock);
        // Copied under the lock so that the rights check runs without holding it.
        folder = state.installFolder;
    }
    return SprawdzPrawa(os, folder);
}

}  // namespace vantora::update
