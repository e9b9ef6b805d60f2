#pragma once
// Single-instance guard and the hand-off between a second start and the running launcher.
#include <windows.h>

#include <string>

namespace vantora::win32 {

inline constexpr const char* kInstanceMutexName = "VantoraStarterMutex";
inline constexpr const char* kHandOffMessageName = "VantoraStarterMessage";
inline constexpr LRESULT kCopyDataAnswer = 2006;

// Creates the instance mutex and keeps it for the life of the process (the system
// releases it at exit). True when another launcher already owns it. A mutex that cannot
// be created for another reason counts as a first instance.
bool IsSecondInstance();

// What a second instance does before it exits: broadcast the hand-off message, then,
// for a non-empty parameter, broadcast WM_COPYDATA with it (terminating zero counted).
// Each broadcast skips hung windows and waits at most a second per window.
void HandOffToRunningInstance(const std::string& firstParameter);

// The record a second instance broadcasts for `parameter`; exposed for the tests.
COPYDATASTRUCT MakeHandOffRecord(const std::string& parameter);

// The first command-line parameter of this process ("" when there is none).
std::string FirstCommandLineParameter();

// Brings `window` to the foreground, attaching to the foreground thread's input for the
// duration so that the system lets this process take the focus. True when it worked.
bool BringToForeground(HWND window);

}  // namespace vantora::win32
