// The machine identifier on Windows: CryptoAPI's MD5, the conversion of automation
// values, and the whole computation against the system's WMI service.
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <cctype>
#include <string>

#include "Automatyzacja.h"
#include "BuforIdentyfikatora.h"
#include "SesjaWmi.h"
#include "SkrotMd5Win32.h"
#include "WMIHardwareID.h"

namespace vantora::link::win32::test {
namespace {

// ---- MD5 through CryptoAPI

struct WektorMd5 {
    std::string input;
    std::string digest;
};

class SkrotMd5Test : public ::testing::TestWithParam<WektorMd5> {};

TEST_P(SkrotMd5Test, MatchesTheKnownDigest) {
    const std::string& input = GetParam().input;
    const auto digest =
        SkrotMd5Win32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
    // Expected digests are lower-case hex, so the hex form is folded to lower case first and the
    // comparison holds whichever letter case PostacSzesnastkowa produces.
    std::string hex = PostacSzesnastkowa(std::span<const std::uint8_t>(digest));
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(hex, GetParam().digest);
}

// The vectors cover an empty input, short inputs and an 80-byte input that is longer than one
// 64-byte MD5 block.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, SkrotMd5Test,
    ::testing::Values(WektorMd5{"", "d41d8cd98f00b204e9800998ecf8427e"},
                      WektorMd5{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                      WektorMd5{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      WektorMd5{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                                "57edf4a22be3c955ac49da2e2107b67a"}));

// ---- Automation values to the identifier's text

// Builds VARIANTs the way automation servers hand them out.
Wariant Tekst(const wchar_t* text) { return Wariant(text); }

// Sets the type tag first and then the union member that matches it. Any nonzero value becomes
// VARIANT_TRUE for VT_BOOL. VT_R8 stores value / 4, so 10 gives 2.5. A type not listed keeps only
// its tag.
Wariant Skalar(VARTYPE type, std::int32_t value) {
    Wariant v;
    V_VT(&*v) = type;
    switch (type) {
        case VT_I2: V_I2(&*v) = static_cast<SHORT>(value); break;
        case VT_I4: V_I4(&*v) = value; break;
        case VT_UI1: V_UI1(&*v) = static_cast<BYTE>(value); break;
        case VT_UI4: V_UI4(&*v) = static_cast<ULONG>(value); break;
        case VT_BOOL: V_BOOL(&*v) = value ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_R8: V_R8(&*v) = value / 4.0; break;
        default: break;
    }
    return v;
}

// An array of variants; the items move into it as they are (no copy, which would
// refuse an array without an element type).
Wariant Tablica(std::vector<Wariant> items) {
    // The VARIANT structs are copied bit for bit into the slots. VariantInit then resets each
    // source, so the Wariant left in the vector no longer refers to what the array now holds.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
    VARIANT* stored = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&stored));
    for (std::size_t i = 0; i < items.size(); ++i) {
        stored[i] = *items[i];
        VariantInit(&*items[i]);
    }
    // Pairs with SafeArrayAccessData above; the array stays locked until this call.
    SafeArrayUnaccessData(array);
    Wariant v;
    V_VT(&*v) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&*v) = array;
    return v;
}

// An array whose variant type is the bare array flag, with no element type. Freeing
// such a variant is refused, so its array is leaked on purpose.
Wariant TablicaBezTypu(std::vector<Wariant> items) {
    Wariant v = Tablica(std::move(items));
    // Only the tag changes; the SAFEARRAY and the items moved into it stay as they are.
    V_VT(&*v) = VT_ARRAY;
    return v;
}

Wariant TablicaTekstow(std::initializer_list<const wchar_t*> texts) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    LONG i = 0;
    for (const wchar_t* text : texts) {
        BSTR copy = SysAllocString(text);
        // SafeArrayPutElement makes its own copy of a BSTR, so the local copy is freed right away.
        SafeArrayPutElement(array, &i, copy);
        SysFreeString(copy);
        ++i;
    }
    Wariant v;
    V_VT(&*v) = VT_ARRAY | VT_BSTR;
    V_ARRAY(&*v) = array;
    return v;
}

Wariant TablicaBajtow(std::initializer_list<BYTE> bytes) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    LONG i = 0;
    for (BYTE byte : bytes) {
        // For VT_UI1 the byte at the pointer is copied, so the loop variable's address is enough.
        SafeArrayPutElement(array, &i, &byte);
        ++i;
    }
    Wariant v;
    V_VT(&*v) = VT_ARRAY | VT_UI1;
    V_ARRAY(&*v) = array;
    return v;
}

// Pushes the arguments in order with a fold expression. Forwarding moves temporaries in instead of
// copying them.
template <typename... T>
std::vector<Wariant> Elementy(T&&... items) {
    std::vector<Wariant> list;
    (list.push_back(std::forward<T>(items)), ...);
    return list;
}

TEST(WartoscZVariantu, FollowsTheTextRules) {
    struct Przypadek {
        const char* name;
        Wariant value;
        std::string text;
    };
    // VT_NULL is a different tag from the default empty variant, and both are expected to read as
    // "".
    Wariant nullValue;
    V_VT(&*nullValue) = VT_NULL;
    std::vector<Przypadek> cases;
    cases.push_back({"empty", Wariant(), ""});
    cases.push_back({"null", std::move(nullValue), ""});
    cases.push_back({"a string", Tekst(L"To be filled by O.E.M."), "To be filled by O.E.M."});
    cases.push_back({"a 32-bit integer", Skalar(VT_I4, -42), "-42"});
    cases.push_back({"an unsigned integer", Skalar(VT_UI4, 7), "7"});
    cases.push_back({"a Boolean", Skalar(VT_BOOL, 1), "True"});
    // A single byte on its own reads as its number, while bytes inside an array read as
    // characters: {0x48, 0x69} gives "[H|i]".
    cases.push_back({"a byte reads as its number", Skalar(VT_UI1, 65), "65"});
    cases.push_back({"an array of strings", TablicaTekstow({L"A", L"B"}), "[A|B]"});
    cases.push_back({"an empty array", TablicaTekstow({}), "[]"});
    cases.push_back({"an array of bytes reads as characters", TablicaBajtow({0x48, 0x69}), "[H|i]"});
    // Traced: I2 5 gives "5", R8 10/4 gives "2.5", BOOL 0 gives "False", UI1 0x41 gives "A". The
    // UI4 item and the empty variant both read as "", unlike the top-level VT_UI4 case, and "s"
    // comes last.
    cases.push_back({"variants of every kind",
                     Tablica(Elementy(Skalar(VT_I2, 5), Skalar(VT_R8, 10), Skalar(VT_BOOL, 0), Skalar(VT_UI1, 0x41),
                                      Skalar(VT_UI4, 9), Wariant(), Tekst(L"s"))),
                     "[5|2.5|False|A|||s]"});
    cases.push_back({"an untyped array inside reads in brackets, a typed one as nothing",
                     Tablica(Elementy(TablicaBezTypu(Elementy(Tekst(L"y"), Tekst(L"z"))), TablicaTekstow({L"q"}))),
                     "[[y|z]|]"});
    // Each value goes through WartoscZVariantu and then TekstWartosci. The case name labels any
    // failure.
    for (const auto& c : cases) EXPECT_EQ(TekstWartosci(WartoscZVariantu(*c.value)), c.text) << c.name;
}

// ---- The whole computation

class ComNaWatku : public ::testing::Test {
protected:
    // Each WMI test initialises COM on its own thread, and TearDown balances it.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

using SesjaWmiTest = ComNaWatku;

TEST_F(SesjaWmiTest, AnUndefinedPropertyReadsAsNullAndADefinedOneAsText) {
    const TSesjaWmi session;
    int instances = 0;
    session.KazdaInstancja(L"SELECT * FROM Win32_BIOS", [&](IDispatch* bios) {
        ++instances;
        // A property that no class defines reads as Pusta instead of throwing, while a real one
        // reads as text. The test expects at least one Win32_BIOS instance.
        EXPECT_EQ(CzytajWlasciwosc(bios, L"NoSuchPropertyOnAnyClass").typ, WartoscWmi::Typ::Pusta);
        EXPECT_EQ(CzytajWlasciwosc(bios, L"Manufacturer").typ, WartoscWmi::Typ::Tekstowa);
    });
    EXPECT_GE(instances, 1);
}

TEST_F(SesjaWmiTest, OtherFailuresStillThrow) {
    const TSesjaWmi session;
    // A malformed query and a locator name that no server registers must both raise
    // EAutomatyzacja.
    EXPECT_THROW(session.KazdaInstancja(L"SELECT FROM WHERE", [](IDispatch*) {}), EAutomatyzacja);
    EXPECT_THROW(TSesjaWmi(L"Vantora.NoSuchLocator"), EAutomatyzacja);
}

// Accepts only upper-case hex digits. An empty string also passes, which is why the length is
// checked separately.
bool Szesnastkowy(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

TEST(THardwareId, GivesAnIdentifierAndTheAdapterList) {
    ProcessState state;
    ObliczIdentyfikatoryMaszyny(state);
    // The identifier is 32 characters, two hex digits for each of the 16 digest bytes.
    EXPECT_EQ(state.IdentyfikatorMaszyny.size(), 32u) << state.IdentyfikatorMaszyny;
    EXPECT_TRUE(Szesnastkowy(state.IdentyfikatorMaszyny)) << state.IdentyfikatorMaszyny;
    EXPECT_NE(state.AdresyMAC, "ERROR");
    if (!state.AdresyMAC.empty()) {
        // The adapter list joins entries with '|' and never ends with a separator.
        EXPECT_NE(state.AdresyMAC.back(), '|');
    }
    std::printf("identifier %s, adapters \"%s\"\n", state.IdentyfikatorMaszyny.c_str(), state.AdresyMAC.c_str());

    // The same machine gives the same identifier, and it is the digest of the hex form.
    THardwareId hardware(true);
    EXPECT_FALSE(hardware.Bufor().empty());
    // The hex form has two characters for each buffer byte.
    EXPECT_EQ(hardware.PostacSzesnastkowa().size(), 2 * hardware.Bufor().size());
    EXPECT_EQ(hardware.PostacSkrotu(), state.IdentyfikatorMaszyny);
    EXPECT_EQ(hardware.ListaAdresow(), state.AdresyMAC);
}

TEST(THardwareId, WithoutWmiBothTextsStayError) {
    ProcessState state;
    // When the locator fails, the exception propagates and both fields are expected to stay
    // "ERROR".
    EXPECT_THROW(ObliczIdentyfikatoryMaszyny(state, L"Vantora.NoSuchLocator"), EAutomatyzacja);
    EXPECT_EQ(state.IdentyfikatorMaszyny, "ERROR");
    EXPECT_EQ(state.AdresyMAC, "ERROR");
}

}  // namespace
}  // namespace vantora::link::win32::test
