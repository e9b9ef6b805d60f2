/*
 * Implements the single-instance protocol. A named mutex detects a second start. The second start
 * then broadcasts a registered message, so the running launcher comes forward, and passes on its
 * first command-line parameter through WM_COPYDATA. BringToForeground is what the running side
 * does on that broadcast.
 */
#include "InstanceHandoff.h"

#include <shellapi.h>

namespace vantora::win32 {

bool IsSecondInstance() {
    // Deliberately never closed: the handle marks this process as the running launcher.
    CreateMutexA(nullptr, FALSE, kInstanceMutexName);
    // Read straight after CreateMutexA, which sets ERROR_ALREADY_EXISTS when it opened an existing
    // mutex.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

COPYDATASTRUCT MakeHandOffRecord(const std::string& parameter) {
    COPYDATASTRUCT record{};
    record.dwData = 0;
    // The size counts the terminating zero: "abc" gives cbData 4.
    record.cbData = static_cast<DWORD>(parameter.size() + 1);
    record.lpData = const_cast<char*>(parameter.c_str());
    return record;
}

void HandOffToRunningInstance(const std::string& firstParameter) {
    const UINT handOff = RegisterWindowMessageA(kHandOffMessageName);
    DWORD_PTR ignored = 0;
    // The plain hand-off message goes first, so the running window comes forward before any data
    // arrives.
    SendMessageTimeoutA(HWND_BROADCAST, handOff, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
    if (firstParameter.empty()) return;
    static std::string parameter;  // the record must outlive every receiver's copy
    parameter = firstParameter;
    static COPYDATASTRUCT record;
    record = MakeHandOffRecord(parameter);
    SendMessageTimeoutA(HWND_BROADCAST, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_ABORTIFHUNG, 1000,
                        &ignored);
}

std::string FirstCommandLineParameter() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string parameter;
    if (arguments != nullptr && count > 1) {
        // The first call only measures, and the size includes the terminating zero, so a size of 1
        // means an empty argument and the result stays "".
        const int size = WideCharToMultiByte(CP_ACP, 0, arguments[1], -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            parameter.resize(static_cast<size_t>(size));
            WideCharToMultiByte(CP_ACP, 0, arguments[1], -1, parameter.data(), size, nullptr, nullptr);
            // Drops the terminating zero that the conversion wrote.
            parameter.resize(static_cast<size_t>(size - 1));
        }
    }
    if (arguments != nullptr) LocalFree(arguments);
    return parameter;
}

bool BringToForeground(HWND window) {
    if (!IsWindow(window)) return false;
    const HWND foreground = GetForegroundWindow();
    const bool minimised = (GetWindowLongA(window, GWL_STYLE) & WS_MINIMIZE) != 0;
    // A minimised window can still be the foreground one (nothing else took the
    // activation); it must be shown again all the same.
    if (foreground == window && !minimised) return true;
    if (minimised) ShowWindow(window, SW_SHOWNOACTIVATE);
    // Joining the foreground thread's input lets SetForegroundWindow succeed from this thread; the
    // join is undone right after.
    AttachThreadInput(GetWindowThreadProcessId(foreground, nullptr), GetCurrentThreadId(), TRUE);
    SetForegroundWindow(window);
    AttachThreadInput(GetWindowThreadProcessId(foreground, nullptr), GetCurrentThreadId(), FALSE);
    // Success is judged by asking for the foreground window again.
    return GetForegroundWindow() == window;
}

}  // namespace vantora::win32
