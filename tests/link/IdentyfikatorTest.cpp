// The identifier's text rules: property values to text, the hex form and the digest
// form, with the digest supplied the way the platform supplies it.
#include <gtest/gtest.h>

#include <map>

#include "BuforIdentyfikatora.h"

namespace vantora::link::test {
namespace {

using W = WartoscWmi;

// name only labels a failing case; text is the result expected from TekstWartosci.
struct WartoscCase {
    const char* name;
    WartoscWmi value;
    std::string text;
};

class TekstWartosciTest : public ::testing::TestWithParam<WartoscCase> {};

TEST_P(TekstWartosciTest, Converts) { EXPECT_EQ(TekstWartosci(GetParam().value), GetParam().text) << GetParam().name; }

// A scalar of a type that is neither string nor byte: alone it reads as its text 7, inside an
// array as nothing.
W Inna() { return {W::Typ::Inna, "7", 0, {}}; }

// A byte alone reads as its number (65), but inside an array it reads as its character (0x41 gives
// A). Arrays join elements with bars inside square brackets, keep nested brackets and write a null
// element as nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, TekstWartosciTest,
    ::testing::Values(WartoscCase{"null", W{}, ""},
                      WartoscCase{"a string", W::Tekst("To be filled by O.E.M."), "To be filled by O.E.M."},
                      WartoscCase{"a scalar byte reads as its number", W::Znak(65), "65"},
                      WartoscCase{"a scalar of another type reads as its text", Inna(), "7"},
                      WartoscCase{"two strings", W::Lista({W::Tekst("A"), W::Tekst("B")}), "[A|B]"},
                      WartoscCase{"an empty array", W::Lista({}), "[]"},
                      WartoscCase{"numbers, a Boolean and an empty element",
                                  W::Lista({W::Tekst("-3"), W::Tekst("2.5"), W::Tekst("True"), W{}}), "[-3|2.5|True|]"},
                      WartoscCase{"bytes read as characters", W::Lista({W::Znak(0x41), W::Znak(0x42)}), "[A|B]"},
                      WartoscCase{"a nested untyped array",
                                  W::Lista({W::Tekst("x"), W::Lista({W::Tekst("y"), W::Tekst("z")})}), "[x|[y|z]]"},
                      WartoscCase{"other element types read as nothing", W::Lista({Inna(), W::Tekst("k"), Inna()}),
                                  "[|k|]"}));

// Values join with no separator. The null adds nothing and the array keeps its brackets, giving
// Board[A|B].
TEST(BuforIdentyfikatora, ConcatenatesValuesWithoutSeparators) {
    TBuforIdentyfikatora id;
    id.DopiszWartosc(W::Tekst("Board"));
    id.DopiszWartosc(W{});  // a null serial number adds nothing
    id.DopiszWartosc(W::Lista({W::Tekst("A"), W::Tekst("B")}));
    EXPECT_EQ(id.Bufor(), "Board[A|B]");
}

// Only adapters flagged true with a non-null address count. Bars go only between entries, and no
// entries give an empty text.
TEST(BuforIdentyfikatora, ListsIpEnabledAdaptersWithOneBarBetween) {
    TBuforIdentyfikatora id;
    EXPECT_EQ(id.ListaAdresow(), "");
    id.DopiszAdapter(true, W::Tekst("00:11:22:33:44:55"));
    id.DopiszAdapter(false, W::Tekst("66:66:66:66:66:66"));
    id.DopiszAdapter(true, W{});
    id.DopiszAdapter(true, W::Tekst("AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(id.ListaAdresow(), "00:11:22:33:44:55|AA:BB:CC:DD:EE:FF");
}

// The explicit length 4 keeps the leading zero byte; each byte gives two digits, so 0x0F becomes
// 0F.
TEST(PostacSzesnastkowa, TwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(PostacSzesnastkowa(std::string_view("")), "");
    EXPECT_EQ(PostacSzesnastkowa(std::string_view("ABC")), "414243");
    EXPECT_EQ(PostacSzesnastkowa(std::string_view("\x00\x0F\xF0\xFF", 4)), "000FF0FF");
}

// Stands in for the platform's MD5 with digests of known inputs (RFC 1321 and md5sum).
std::array<std::uint8_t, 16> ZnanySkrot(std::span<const std::uint8_t> bytes) {
    // Keyed by the exact text PostacSkrotu digests, which is the hex form: ABC arrives as 414243
    // and [A|B] as 5B417C425D.
    static const std::map<std::string, std::string> known = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"414243", "a61b501e661d955f2dd32d933b3c03b5"},
        {"5B417C425D", "76c4528dcd1c49631d472104dcfa7f77"},
    };
    const auto found = known.find(std::string(bytes.begin(), bytes.end()));
    std::array<std::uint8_t, 16> digest{};
    // An unexpected text fails the test but still returns a zeroed array, so the caller goes on to
    // its own check.
    if (found == known.end()) {
        ADD_FAILURE() << "digest asked of an unexpected text: " << std::string(bytes.begin(), bytes.end());
        return digest;
    }
    // Parses each byte from two lower-case hex digits of the known digest.
    for (std::size_t i = 0; i < 16; ++i)
        digest[i] = static_cast<std::uint8_t>(std::stoi(found->second.substr(2 * i, 2), nullptr, 16));
    return digest;
}

// Digests each buffer's hex form and writes the digest back as upper-case hex; the empty buffer
// digests the empty text.
TEST(PostacSkrotu, DigestsTheHexFormInUpperCase) {
    TBuforIdentyfikatora empty;
    EXPECT_EQ(empty.PostacSkrotu(ZnanySkrot), "D41D8CD98F00B204E9800998ECF8427E");
    TBuforIdentyfikatora abc;
    abc.DopiszWartosc(W::Tekst("ABC"));
    EXPECT_EQ(abc.PostacSkrotu(ZnanySkrot), "A61B501E661D955F2DD32D933B3C03B5");
    TBuforIdentyfikatora array;
    array.DopiszWartosc(W::Lista({W::Tekst("A"), W::Tekst("B")}));
    EXPECT_EQ(array.PostacSkrotu(ZnanySkrot), "76C4528DCD1C49631D472104DCFA7F77");
}

}  // namespace
}  // namespace vantora::link::test
