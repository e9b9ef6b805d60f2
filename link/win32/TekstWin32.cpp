/*
 * Converts between the ANSI code page and UTF-16 with two calls, one to measure and one to fill;
 * empty or unconvertible input gives the empty text.
 */
#include "TekstWin32.h"

#include <windows.h>

#include "TekstUtf16.h"

namespace vantora::link::win32 {

std::u16string NaUtf16(std::string_view narrow) {
    // A zero length would make the measuring call fail, so empty input returns first.
    if (narrow.empty()) return {};
    const int size = static_cast<int>(narrow.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, narrow.data(), size, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), size, wide.data(), units);
    // wchar_t is 16 bits on Windows, so the units copy one to one.
    return std::u16string(wide.begin(), wide.end());
}

std::string ZUtf16(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

void UstawKonwersjeWin32() { UstawKonwersjeTekstu(&NaUtf16); }

}  // namespace vantora::link::win32
