// Texts travel as UTF-16 on the wire while the launcher keeps its own data in the
// system's narrow code page; on Windows client paths are widened the same way before
// files are opened. The conversion is the platform's: the Windows side installs one
// built on the ANSI code page; the portable default reads every byte as the code point
// of the same number (ISO 8859-1), which is exact for ASCII.
//
// Contract: the converter is set once before any link exists and never changes
// afterwards, so readers need no lock.
#pragma once

#include <string>
#include <string_view>

namespace vantora::link {

using KonwersjaNaUtf16 = std::u16string (*)(std::string_view narrow);

std::u16string Latin1NaUtf16(std::string_view narrow);

// The converter every link uses; Latin1NaUtf16 unless the program installed another.
KonwersjaNaUtf16 KonwersjaTekstu();
void UstawKonwersjeTekstu(KonwersjaNaUtf16 convert);

}  // namespace vantora::link
