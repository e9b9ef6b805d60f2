// A stand-in launcher for the restart-script tests: writes its own full path into
// "ran.txt" next to itself and ends, so a test sees which executable the script started.
#include <windows.h>

#include <string>
#include <string_view>

int main() {
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::string_view path(module, length);
    const std::string marker = std::string(path.substr(0, path.find_last_of('\\') + 1)) + "ran.txt";
    HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, module, length, &written, nullptr);
    CloseHandle(file);
    return 0;
}
