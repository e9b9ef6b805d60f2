// Broken invariants of the Windows OS services: a platform call that cannot fail in a
// working system did. Expected failures are never reported this way (see OsServices.h).
#pragma once

#include <windows.h>

#include <string>

namespace vantora::update::win32 {

// "what failed (error N): system text", from GetLastError's code; thrown as
// std::runtime_error, which the program's entry points show in a message box.
[[noreturn]] void ThrowLastError(const std::string& what);

// The system's text for a Win32 error code, without the trailing line break; "" when unknown.
std::string SystemErrorText(DWORD code);

}  // namespace vantora::update::win32
