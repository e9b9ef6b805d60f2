/*
 * Opens the process for limited query, checks through its exit code that it is still running, then
 * reads its image path; any failed step yields "".
 */
#include "ProcessPath.h"

#include <windows.h>

#include "Win32Handles.h"

namespace vantora::win32 {

std::string ExecutablePathOfProcess(std::int32_t pid) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process) return {};
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.Get(), &exitCode) || exitCode != STILL_ACTIVE) return {};
    char path[MAX_PATH * 2];
    DWORD size = sizeof(path);
    if (!QueryFullProcessImageNameA(process.Get(), 0, path, &size)) return {};
    // `size` now holds the characters written, without the terminator.
    return std::string(path, size);
}

}  // namespace vantora::win32
