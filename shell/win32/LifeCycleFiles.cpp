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
    std::string script(module, length);
    script.erase(script.find_last_of('\\') + 1);
    script += "del.bat";
    if (GetFileAttributesA(script.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    // Quoted: the install folder may hold spaces and shell characters.
    const std::string command = "\"" + script + "\"";
    return WinExec(command.c_str(), SW_HIDE) > 31 ? script : std::string();
}

}  // namespace vantora::win32
