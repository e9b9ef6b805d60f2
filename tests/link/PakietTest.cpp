// Packets of one link: building, scrambling with its key counters, and splitting what
// the socket delivers into packets.
#include <gtest/gtest.h>

#include "FakeGniazdo.h"
#include "KomunikacjaUnit.h"
#include "ObslugaLacza.h"

namespace vantora::link::test {
namespace {

// Each test gets a fresh fake socket and a link bound to it, so the keys, the activity flag and
// any buffered bytes start out zeroed and inactive.
class PakietTest : public ::testing::Test {
protected:
    FakeGniazdo socket;
    TKomunikacja link{socket};

    // Makes the link active the way a server's first (plain) packet does.
    void Aktywuj() {
        // This is a three-byte packet: a little-endian length 3 that counts its own two header
        // bytes, then one body byte. As the first packet on the link it is read plain.
        socket.Przygotuj({0x03, 0x00, 0x07});
        // The tests call the link's methods only while the hold returned by Zablokuj is alive.
        auto hold = link.Zablokuj();
        ASSERT_TRUE(link.Odbierz());
        ASSERT_TRUE(link.Aktywne());
    }
};

TEST_F(PakietTest, ScramblesTheExampleBodyAndCountsItsBytes) {
    Aktywuj();
    auto hold = link.Zablokuj();
    link.NowyPakiet();
    for (std::uint8_t b : {0xAA, 0x0C, 0x41, 0x00}) link.DopiszBajt(b);
    ASSERT_TRUE(link.Wyslij());
    // The length field 6 counts the two header bytes plus the four body bytes. The 0xAA marker
    // goes out as given, and the body bytes after it go out scrambled.
    EXPECT_EQ(socket.Wyslane().back(), (Bytes{0x06, 0x00, 0xAA, 0xA6, 0xE7, 0xE7}));
    Klucz expected{};
    // Only byte 8 of the send key differs from zero, because the four body bytes advanced it by
    // four.
    expected[8] = 4;
    EXPECT_EQ(link.KluczWysylki(), expected);
    EXPECT_EQ(LicznikKlucza(link.KluczOdbioru()), 0u) << "the plain first packet must not advance the receive key";
}

TEST_F(PakietTest, InactiveLinkSendsPlainAndKeepsItsKey) {
    auto hold = link.Zablokuj();
    link.NowyPakiet();
    link.DopiszBajt(0xAA);
    link.DopiszBajt(0x00);
    ASSERT_TRUE(link.Wyslij());
    // Before activation the body goes out unchanged and the send key's counter stays at zero.
    EXPECT_EQ(socket.Wyslane().back(), (Bytes{0x04, 0x00, 0xAA, 0x00}));
    EXPECT_EQ(LicznikKlucza(link.KluczWysylki()), 0u);
}

TEST_F(PakietTest, BuildsFieldsLittleEndianWithZeroEndedTexts) {
    auto hold = link.Zablokuj();
    // Rezerwuj returns -1 when there is no current packet.
    EXPECT_EQ(link.Rezerwuj(1), -1) << "no packet yet";
    link.NowyPakiet();
    // A new packet is only its two-byte length field, which already counts itself.
    EXPECT_EQ(link.Bufor(), (Bytes{0x02, 0x00}));
    link.DopiszBajt(0xAA);
    link.DopiszLiczbe(408327);
    link.DopiszLiczbe(-2);
    link.DopiszTekst(std::string_view(""));
    link.DopiszTekst(std::string_view("A\xE9"));
    // Worked count: 2 header bytes + 1 marker + 4 for 408327 (07 3B 06 00) + 4 for -2 (FE FF FF
    // FF) + 2 for the empty text's zero end + 6 for "A\xE9" written as 16-bit units with a 16-bit
    // zero end = 19 = 0x13.
    const Bytes expected{0x13, 0x00, 0xAA, 0x07, 0x3B, 0x06, 0x00, 0xFE, 0xFF, 0xFF,
                         0xFF, 0x00, 0x00, 0x41, 0x00, 0xE9, 0x00, 0x00, 0x00};
    EXPECT_EQ(link.Bufor(), expected);
    // Rezerwuj returns the offset where the reserved bytes begin, which is the old size 19, and
    // raises the length field to 22.
    EXPECT_EQ(link.Rezerwuj(3), 19);
    EXPECT_EQ(link.Bufor()[0], 22);
}

TEST_F(PakietTest, RefusesToGrowPastTheLengthField) {
    auto hold = link.Zablokuj();
    link.NowyPakiet();
    // Filling the packet to kNajwiekszyPakiet bytes puts 0xFF 0xFF in the length field, the
    // largest value it can hold. The reservation starts right after the header, at offset 2.
    EXPECT_EQ(link.Rezerwuj(kNajwiekszyPakiet - 2), 2);
    EXPECT_EQ(link.Bufor()[0], 0xFF);
    EXPECT_EQ(link.Bufor()[1], 0xFF);
    EXPECT_EQ(link.Rezerwuj(1), -1);
    EXPECT_EQ(link.Bufor().size(), kNajwiekszyPakiet) << "a refused reservation changes nothing";
    // ZaDlugi stays set after a refused reservation until NowyPakiet starts over, and Wyslij
    // refuses to send while it is set.
    EXPECT_TRUE(link.ZaDlugi());
    EXPECT_FALSE(link.Wyslij()) << "a packet whose length would wrap is never sent";
    EXPECT_TRUE(socket.Wyslane().empty());
    link.NowyPakiet();
    EXPECT_FALSE(link.ZaDlugi());
}

TEST_F(PakietTest, ScrambledPacketsRoundTripThroughTheServerSide) {
    Aktywuj();
    Klucz serverKey{};
    // Each packet continues from the key left by the one before, so the sizes exercise scrambling
    // across several body lengths in one sequence.
    for (std::size_t size : {1u, 15u, 16u, 17u, 300u, 5u}) {
        Bytes body(size);
        // Body bytes depend on both the index and the size, truncated to 8 bits, so packets of
        // different sizes get different content.
        for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>(i * 37 + size);
        {
            auto hold = link.Zablokuj();
            link.NowyPakiet();
            for (std::uint8_t b : body) link.DopiszBajt(b);
            ASSERT_TRUE(link.Wyslij());
        }
        Bytes sent = socket.Wyslane().back();
        // The server key is kept across the loop, so unscrambling must see the packets in send
        // order to stay in step with the link's send key.
        Odszyfruj(std::span<std::uint8_t>(sent).subspan(2), serverKey);
        EXPECT_EQ(Bytes(sent.begin() + 2, sent.end()), body) << size;
    }
    EXPECT_EQ(LicznikKlucza(serverKey), LicznikKlucza(link.KluczWysylki()));
    // Worked sum: 1 + 15 + 16 + 17 + 300 + 5 = 354 body bytes, which is the counter both keys
    // reached.
    EXPECT_EQ(LicznikKlucza(serverKey), 354u);
}

TEST_F(PakietTest, ResetMakesTheLinkInactiveWithZeroKeys) {
    Aktywuj();
    {
        auto hold = link.Zablokuj();
        link.NowyPakiet();
        link.DopiszBajt(0xAA);
        ASSERT_TRUE(link.Wyslij());
        // Length 4 announces two more bytes that never arrive, so the Odbierz below finds no whole
        // packet.
        socket.Przygotuj({0x04, 0x00});  // half a packet, forgotten by the reset
    }
    {
        auto hold = link.Zablokuj();
        EXPECT_FALSE(link.Odbierz());
        // Resetuj drops the buffered half packet along with the activity flag and the keys.
        // Otherwise the next packet's bytes would be read after the stale header.
        link.Resetuj();
        EXPECT_FALSE(link.Aktywne());
        EXPECT_EQ(link.KluczWysylki(), Klucz{});
        EXPECT_EQ(link.KluczOdbioru(), Klucz{});
    }
    // After the reset this packet is again the plain first one.
    socket.Przygotuj({0x03, 0x00, 0x05});
    auto hold = link.Zablokuj();
    ASSERT_TRUE(link.Odbierz()) << "the reset dropped the stale half packet";
    EXPECT_EQ(link.CzytajBajt(), 5);
}

// What the server sends in each read, and what the launcher must make of it.
struct OdbiorCase {
    const char* name;
    std::vector<Bytes> reads;
    std::vector<std::uint8_t> codes;  // request codes handled, in order
    // This is true when a whole packet was received, which is what activates the link.
    bool activeAfter;
};

class OdbiorTest : public ::testing::TestWithParam<OdbiorCase> {};

TEST_P(OdbiorTest, SplitsReadsIntoPackets) {
    const OdbiorCase& c = GetParam();
    FakeGniazdo socket;
    TKomunikacja link(socket);
    std::vector<std::uint8_t> codes;
    for (const Bytes& read : c.reads) {
        socket.Przygotuj(read);
        auto hold = link.Zablokuj();
        // Odbierz reads from the socket and reports whether a whole packet is ready.
        // NastepnyPakiet moves on to a further packet already buffered, so every packet of one
        // read is handled before the next read is prepared.
        for (bool whole = link.Odbierz(); whole; whole = link.NastepnyPakiet()) codes.push_back(link.CzytajBajt());
    }
    EXPECT_EQ(codes, c.codes) << c.name;
    auto hold = link.Zablokuj();
    EXPECT_EQ(link.Aktywne(), c.activeAfter) << c.name;
}

// Server packets after the first are scrambled with the launcher's receive key; these
// bodies are prepared with a server send key that starts at zero.
Bytes Zaszyfrowany(std::vector<std::uint8_t> body, Klucz& serverKey) {
    Zaszyfruj(body, serverKey);
    // The high length byte is zero, which holds for the short bodies built here.
    Bytes packet{static_cast<std::uint8_t>(body.size() + 2), 0};
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

std::vector<OdbiorCase> OdbiorCases() {
    // One key scrambles both bodies in order, so the launcher must receive second before third for
    // its receive key to match.
    Klucz key{};
    const Bytes second = Zaszyfrowany({0x06, 0x11, 0x22}, key);
    const Bytes third = Zaszyfrowany({0x05}, key);
    Bytes both = {0x03, 0x00, 0x05};
    both.insert(both.end(), second.begin(), second.end());
    Bytes tail = third;
    Bytes all = both;
    all.insert(all.end(), third.begin(), third.end());
    // A length field below 3 discards the whole read it came in, including any valid packet after
    // it, and the following read starts clean. Packets split at any byte are held until they are
    // complete.
    return {
        {"two bytes are not a packet yet", {{0x03, 0x00}}, {}, false},
        {"a length below 3 is dropped with the rest of its read", {{0x02, 0x00, 0x05, 0x03, 0x00, 0x05}}, {}, false},
        {"a zero length field", {{0x00, 0x00, 0x05}}, {}, false},
        {"a packet of length 3", {{0x03, 0x00, 0x05}}, {5}, true},
        {"bytes past the first packet start the next", {{0x03, 0x00, 0x06, 0x03}}, {6}, true},
        {"two packets in one read are both handled", {both}, {5, 6}, true},
        {"three packets, the last split over three reads",
         {both, Bytes(tail.begin(), tail.begin() + 1), Bytes(tail.begin() + 1, tail.begin() + 2),
          Bytes(tail.begin() + 2, tail.end())},
         {5, 6, 5},
         true},
        {"a first packet split across reads is reassembled", {{0x04}, {0x00, 0x06}, {0x09}}, {6}, true},
        {"everything in one read", {all}, {5, 6, 5}, true},
        {"one byte at a time", {{0x03}, {0x00}, {0x05}}, {5}, true},
        {"a lost step recovers on the next read", {{0x01, 0x00, 0x05}, {0x03, 0x00, 0x06}}, {6}, true},
        {"an unknown request is still read", {{0x03, 0x00, 0x63}}, {0x63}, true},
    };
}

INSTANTIATE_TEST_SUITE_P(Reads, OdbiorTest, ::testing::ValuesIn(OdbiorCases()));

TEST(OdbiorSzyfrowany, SecondPacketIsUnscrambledWithAZeroCounterKey) {
    FakeGniazdo socket;
    TKomunikacja link(socket);
    Klucz serverKey{};
    socket.Przygotuj({0x03, 0x00, 0x05});
    socket.Przygotuj(Zaszyfrowany({0x06, 0x01, 0x02, 0x03}, serverKey));
    auto hold = link.Zablokuj();
    ASSERT_TRUE(link.Odbierz());
    // The first packet is plain and leaves the receive key's counter at zero.
    EXPECT_EQ(LicznikKlucza(link.KluczOdbioru()), 0u);
    ASSERT_TRUE(link.Odbierz());
    // Bufor shows the body already unscrambled in place, with the header unchanged.
    EXPECT_EQ(link.Bufor(), (Bytes{0x06, 0x00, 0x06, 0x01, 0x02, 0x03}));
    EXPECT_EQ(link.CzytajBajt(), 6);
    // Position 3 is the two header bytes plus the one byte just read.
    EXPECT_EQ(link.Pozycja(), 3);
    // The counter advanced by the four body bytes.
    EXPECT_EQ(LicznikKlucza(link.KluczOdbioru()), 4u);
}

}  // namespace
}  // namespace vantora::link::test
