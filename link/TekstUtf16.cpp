/*
 * Holds the process-wide text converter, which defaults to widening each byte into one code point.
 */
#include "TekstUtf16.h"

namespace vantora::link {

namespace {
KonwersjaNaUtf16 g_konwersja = &Latin1NaUtf16;
}

std::u16string Latin1NaUtf16(std::string_view narrow) {
    std::u16string wide;
    wide.reserve(narrow.size());
    // Goes through unsigned char, so byte 0xE9 becomes U+00E9 rather than a sign-extended value.
    for (char c : narrow) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

KonwersjaNaUtf16 KonwersjaTekstu() { return g_konwersja; }

// Passing null restores the default.
void UstawKonwersjeTekstu(KonwersjaNaUtf16 convert) { g_konwersja = convert ? convert : &Latin1NaUtf16; }

}  // namespace vantora::link
