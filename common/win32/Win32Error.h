#pragma once
// The one error type of the Windows code: a failed platform call carries its
// GetLastError code and the system's text for it, so a message box can say what broke.
#include <windows.h>

#include <stdexcept>
#include <string>

namespace vantora::win32 {

class Win32Error : public std::runtime_error {
public:
    // `what` names the failed operation; the text reads "<what> failed (error N): <system text>".
    Win32Error(const std::string& what, DWORD code);

    DWORD code() const noexcept { return code_; }

    // The system's text for a code, without the trailing line break; "" when unknown.
    static std::string SystemText(DWORD code);

private:
    DWORD code_;
};

// Throws Win32Error for `what` with the calling thread's last error code.
[[noreturn]] void ThrowLastError(const std::string& what);

}  // namespace vantora::win32
