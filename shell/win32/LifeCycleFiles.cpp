#include "LifeCycleFiles.h"

#include <windows.h>

namespace vantora::win32 {

void RemoveSelfUpdateLeftovers() {
    DeleteFileA("del.bat");
    DeleteFileA("starter_nowy");
}

std::string RunRestartScript() {
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(module, length);
    folder.erase(folder.find_last_of('\\') + 1);
    const std::string script = folder + "del.bat";
    if (GetFileAttributesA(script.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    // cmd expands %NAME% in its command line before the script runs, so a folder such as
    // "%PATH% x" would break a full path. The script is started by name from its own folder
    // instead; the process ends right after, so its current directory no longer matters.
    const std::string command =
        SetCurrentDirectoryA(folder.c_str()) ? std::string("\"del.bat\"") : "\"" + script + "\"";
    return WinExec(command.c_str(), SW_HIDE) > 31 ? script : std::string();
}

}  // namespace vantora::win32
