/*
 * Builds the exception text for a failed Windows call from the operation's name, the numeric code
 * and the system's own message, and throws it with the thread's last error code.
 */
#include "Win32Error.h"

namespace vantora::win32 {

namespace {
std::string Compose(const std::string& what, DWORD code) {
    std::string text = what + " failed (error " + std::to_string(code) + ")";
    const std::string system = Win32Error::SystemText(code);
    if (!system.empty()) text += ": " + system;
    return text;
}
}  // namespace

Win32Error::Win32Error(const std::string& what, DWORD code) : std::runtime_error(Compose(what, code)), code_(code) {}

std::string Win32Error::SystemText(DWORD code) {
    char* buffer = nullptr;
    // The system allocates the buffer itself, so it is released with LocalFree whatever the
    // outcome.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text;
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    if (buffer != nullptr) LocalFree(buffer);
    // Trims the trailing line break, spaces and full stops so the text can follow a colon.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

void ThrowLastError(const std::string& what) { throw Win32Error(what, GetLastError()); }

}  // namespace vantora::win32
