#pragma once
// The one error type of the Windows program: a failed platform call carries its
// GetLastError code and the system's text for it, so a message box can say what broke.
#include <windows.h>

#include <stdexcept>
#include <string>

namespace vantora::win32 {

class Win32Error : public std::runtime_error {
public:
    // `what` names the failed operation; the system text of `code` is appended.
    Win32Error(const std::string& what, DWORD code);

    DWORD code() const noexcept { return code_; }

    // The system's text for a code, without the trailing line break; "" when unknown.
    static std::string SystemText(DWORD code);

private:
    DWORD code_;
};

// Throws Win32Error for `what` with the calling thread's last error code.
[[noreturn]] void ThrowLastError(const std::string& what);

// Shows the text of the exception in flight (or a generic text) in a message box
// owned by `owner`. Never throws: it is what catch-all blocks at entry points call.
void ReportException(HWND owner, const char* where) noexcept;

// Where ReportException's texts go: a message box unless another presenter is set (tests
// set one, as a modal box would stop them). Returns the previous presenter; null
// restores the message box.
using ErrorPresenter = void (*)(HWND owner, const std::string& text);
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

}  // namespace vantora::win32
