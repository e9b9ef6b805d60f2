#pragma once
// How the window shows an error that reached one of its entry points.
#include <windows.h>

#include <string>

#include "Win32Error.h"

namespace vantora::win32 {

// Shows the text of the exception in flight (or a generic text) in a message box
// owned by `owner`. Never throws: it is what catch-all blocks at entry points call.
void ReportException(HWND owner, const char* where) noexcept;

// Where ReportException's texts go: a message box unless another presenter is set (tests
// set one, as a modal box would stop them). Returns the previous presenter; null
// restores the message box.
using ErrorPresenter = void (*)(HWND owner, const std::string& text);
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

}  // namespace vantora::win32
