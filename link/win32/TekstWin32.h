// Narrow texts of the launcher's own data are in the system's ANSI code page; the wire,
// COM and the wide process-path queries speak UTF-16. These are the two directions of
// that conversion on Windows.
//
// Contract: both convert through the ANSI code page (CP_ACP); characters the code page
// lacks become its default character. UstawKonwersjeWin32 makes every link object use
// NaUtf16; call it once at start-up, before any link exists.
#pragma once

#include <string>
#include <string_view>

namespace vantora::link::win32 {

std::u16string NaUtf16(std::string_view narrow);
std::string ZUtf16(std::wstring_view wide);

void UstawKonwersjeWin32();

}  // namespace vantora::link::win32
