/*
 * Turns a Win32 error code into readable text and throws it as std::runtime_error.
 */
#include "Win32Failure.h"

#include <stdexcept>

namespace vantora::update::win32 {

std::string SystemErrorText(DWORD code) {
    char* buffer = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text;
    // The buffer that FormatMessageA allocates must be freed with LocalFree.
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    if (buffer != nullptr) LocalFree(buffer);
    // For example, code 2 yields "The system cannot find the file specified".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

void ThrowLastError(const std::string& what) {
    // The code is read first, before any later call can overwrite it.
    const DWORD code = GetLastError();
    std::string text = what + " failed (error " + std::to_string(code) + ")";
    const std::string system = SystemErrorText(code);
    if (!system.empty()) text += ": " + system;
    throw std::runtime_error(text);
}

}  // namespace vantora::update::win32
