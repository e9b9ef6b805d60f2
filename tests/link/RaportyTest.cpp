// The data sources of the reports (file check, character record, process scan) and the
// two report workers on one link.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "AktualizacjaDanych.h"
#include "AktualizacjaHistorii.h"
#include "CRCUnit.h"
#include "FakeGniazdo.h"
#include "FakeProcesy.h"
#include "HistoriaPostaci.h"
#include "PlikIni.h"
#include "SprawdzanieChronionych.h"
#include "TestFolder.h"

namespace vantora::link::test {
namespace {

#ifdef _WIN32
// Sciezka ends with the platform separator, so relative client paths can be appended directly.
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// An install folder in a scratch folder, written the way the launcher keeps it.
class FolderKlienta {
public:
    // The system folder is created up front because both the file checks and the history record
    // look inside it.
    FolderKlienta() { std::filesystem::create_directories(folder_ / "system"); }
    std::string Sciezka() const { return folder_.path().string() + kSeparator; }
    // Writes a client file (relative path with backslashes) and returns its checksum.
    std::int32_t Zapisz(const std::string& relative, const std::string& content) {
        // Client paths use backslashes. Turning them into '/' gives a path the local filesystem
        // accepts.
        std::string local = relative;
        for (char& c : local)
            if (c == '\\') c = '/';
        const auto path = folder_.path() / local;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        // The checksum is taken over exactly the bytes written, so a table entry holding it
        // matches the file.
        return SumaDanych(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    }
    bool Istnieje(const std::string& relative) const {
        std::string local = relative;
        for (char& c : local)
            if (c == '\\') c = '/';
        return std::filesystem::exists(folder_.path() / local);
    }

private:
    vantora::test::TestFolder folder_;
};

// ---- SprawdzChronione

TEST(SprawdzChronione, IntactFilesAndFilesOutsideSystemGiveNone) {
    FolderKlienta client;
    const std::int32_t sum = client.Zapisz("system\\tn.exe", "game");
    client.Zapisz("system\\free.dat", "anything");
    // A third field of true asks for the checksum to be compared, while false only asks that the
    // file exist. Only entries under a lowercase "system\" prefix are checked.
    const std::vector<PlikKlienta> entries = {
        {"system\\tn.exe", sum, true},
        {"system\\free.dat", sum + 1, false},  // wrong sum, but only its presence counts
        {"data\\gone.dat", 0, true},  // outside system\: never checked
        {"System\\gone.dat", 0, true},  // a capital S is another folder to this check
    };
    // A result with no problems carries count 0 and the text "NONE".
    const ProblemyPlikow result = SprawdzChronione(client.Sciezka(), entries);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.text, "NONE");
}

TEST(SprawdzChronione, NamesEachProblemInTableOrder) {
    FolderKlienta client;
    const std::int32_t sum = client.Zapisz("system\\tn.exe", "game");
    const std::vector<PlikKlienta> entries = {
        {"system\\gone.dat", 0, false},
        {"system\\tn.exe", sum ^ 1, true},
    };
    const ProblemyPlikow result = SprawdzChronione(client.Sciezka(), entries);
    EXPECT_EQ(result.count, 2);
    // Problems are joined with ", " in table order, so the missing file comes before the changed
    // one.
    EXPECT_EQ(result.text, "system\\gone.dat is missing, system\\tn.exe is changed");
}

TEST(SprawdzChronione, StopsAtTheEleventhProblem) {
    FolderKlienta client;
    std::vector<PlikKlienta> entries;
    std::string expected;
    // Fourteen files are missing, and only the first ten are expected by name.
    for (int i = 1; i <= 14; ++i) {
        entries.push_back({"system\\f" + std::to_string(i) + ".dat", 0, true});
        if (i <= 10) expected += (i > 1 ? ", " : "") + entries.back().Sciezka + " is missing";
    }
    const ProblemyPlikow result = SprawdzChronione(client.Sciezka(), entries);
    // Checking stops once an eleventh problem is found. So the count is 11, not 14, and the text
    // ends with "..." after the tenth name.
    EXPECT_EQ(result.count, 11);
    EXPECT_EQ(result.text, expected + "...");
}

TEST(SprawdzChronione, AFolderIsNotAFile) {
    FolderKlienta client;
    client.Zapisz("system\\sub\\x.dat", "x");
    // A directory at the entry's path counts as missing, even though no checksum is asked for.
    const std::vector<PlikKlienta> entries = {{"system\\sub", 0, false}};
    EXPECT_EQ(SprawdzChronione(client.Sciezka(), entries).text, "system\\sub is missing");
}

// ---- CzytajHistorie

struct HistoriaCase {
    const char* name;
    const char* record;  // nullptr: no record at all
    const char* list;
    // This says whether HistoriaDoWyslania accepts the list for reporting.
    bool sent;
};

class CzytajHistorieTest : public ::testing::TestWithParam<HistoriaCase> {};

TEST_P(CzytajHistorieTest, ReadsAndDeletesTheRecord) {
    const HistoriaCase& c = GetParam();
    FolderKlienta client;
    // In the nullptr case no file is written at all.
    if (c.record) client.Zapisz("system\\log.ini", c.record);
    const std::string list = CzytajHistorie(client.Sciezka());
    EXPECT_EQ(list, c.list) << c.name;
    EXPECT_EQ(HistoriaDoWyslania(list), c.sent) << c.name;
    // The record is gone after every read, also when it held nothing worth sending.
    EXPECT_FALSE(client.Istnieje("system\\log.ini")) << c.name;
}

// Names are each followed by ';', and a missing numbered name becomes "<Brak>" and ends the list.
// A count that is absent, zero or not a plain number gives an empty list. Only the Characters
// section is read, whatever the case of its name and keys. A list holding an empty name or the
// marker text in any case is not sent.
INSTANTIATE_TEST_SUITE_P(
    Records, CzytajHistorieTest,
    ::testing::Values(HistoriaCase{"two names", "[Characters]\r\nCount=2\r\n1=A\r\n2=B\r\n", "A;B;", true},
                      HistoriaCase{"one empty name", "[Characters]\r\nCount=1\r\n1=\r\n", ";", false},
                      HistoriaCase{"a missing name", "[Characters]\r\nCount=3\r\n1=A\r\n2=B\r\n", "A;B;<Brak>;", false},
                      HistoriaCase{"count zero", "[Characters]\r\nCount=0\r\n1=A\r\n", "", false},
                      HistoriaCase{"no count", "[Characters]\r\n1=A\r\n", "", false},
                      HistoriaCase{"a malformed count", "[Characters]\r\nCount=2x\r\n1=A\r\n2=B\r\n", "", false},
                      HistoriaCase{"no record", nullptr, "", false},
                      HistoriaCase{"names and keys in any case, blanks trimmed",
                                   "[characters]\ncount = 2\n1 = Zed \n2=\"Ann Lee\"\n", "Zed;Ann Lee;", true},
                      HistoriaCase{"a huge count stops at the first missing name",
                                   "[Characters]\nCount=2000000000\n1=A\n", "A;<Brak>;", false},
                      HistoriaCase{"a name that spells the marker", "[Characters]\nCount=1\n1=x<BRAK>y\n", "x<BRAK>y;",
                                   false},
                      HistoriaCase{"another section's names", "[Other]\nCount=1\n1=A\n", "", false}));

// Both links' history workers race for one record: exactly one of them gets it.
TEST(CzytajHistorie, OfTwoRacingReadersExactlyOneGetsTheRecord) {
    FolderKlienta client;
    // Fifty rounds give the two readers many chances to interleave. The record is rewritten each
    // round because a successful read deletes it.
    for (int round = 0; round < 50; ++round) {
        client.Zapisz("system\\log.ini", "[Characters]\nCount=2\n1=A\n2=B\n");
        std::string first, second;
        std::thread other([&] { second = CzytajHistorie(client.Sciezka()); });
        first = CzytajHistorie(client.Sciezka());
        other.join();
        // The joined text is "A;B;" when one reader got the whole list and the other got an empty
        // string.
        EXPECT_EQ(first + second, "A;B;") << "round " << round;
    }
}

TEST(PlikIni, ReadsNumbersTheWayTheProfileFunctionsDo) {
    // Key "a" appears twice, "$1F" and "0x10" are hex, and e, f and g hold no valid 32-bit number.
    const PlikIni ini("[S]\na=12\nb=-7\nc=$1F\nd=0x10\ne=99999999999\nf=\ng=1 2\na=5\n");
    // Section names match regardless of case.
    EXPECT_EQ(ini.CzytajLiczbe("s", "a", 0), 12) << "the first of two lines wins";
    EXPECT_EQ(ini.CzytajLiczbe("S", "b", 0), -7);
    EXPECT_EQ(ini.CzytajLiczbe("S", "c", 0), 31);
    EXPECT_EQ(ini.CzytajLiczbe("S", "d", 0), 16);
    // 99999999999 does not fit in 32 bits, so the default comes back.
    EXPECT_EQ(ini.CzytajLiczbe("S", "e", 3), 3);
    EXPECT_EQ(ini.CzytajLiczbe("S", "f", 4), 4);
    EXPECT_EQ(ini.CzytajLiczbe("S", "g", 5), 5);
    EXPECT_EQ(ini.CzytajLiczbe("S", "missing", 6), 6);
}

// ---- SkanujProcesy

TEST(SkanujProcesy, CountsOurClientsAndListsEveryPathOnce) {
    const std::string install = "C:\\Games\\Tirnavel\\";
    FakeProcesy processes({
        {4, "System", ""},
        {10, "explorer.exe", "C:\\Windows\\explorer.exe"},
        {11, "TN.exe", install + "system\\tn.exe"},  // launched, from the install folder
        {12, "tn.exe", install + "system\\tn.exe"},  // same program started by hand
        {13, "TN.BIN", ""},  // a game client whose path cannot be read
        {14, "tn.exe", install + "System\\tn.exe"},  // launched, path differs in case only
        {15, "a.exe", "C:\\WINDOWS\\EXPLORER.EXE"},  // already listed, other case
        {16, "b.exe", "C:\\Windows\\explorer"},  // contained in a listed path
        {17, "tn.dll", "D:\\x\\tn.dll"},
    });
    // Launched clients are pids with the path recorded at launch, which may be empty.
    const std::vector<TKlient> launched = {{11, install + "system\\tn.exe"}, {14, ""}, {13, ""}};
    const WynikSkanu result = SkanujProcesy(processes, launched, install);
    EXPECT_EQ(result.Nasze, 1);
    EXPECT_EQ(result.Obce, 3);
    // Each readable path is listed once, in first-seen order, and followed by ';'. Empty paths are
    // left out, a path equal to a listed one except for case is dropped, and so is a path
    // contained in a listed one.
    EXPECT_EQ(result.lista, "C:\\Windows\\explorer.exe;" + install + "system\\tn.exe;D:\\x\\tn.dll;");
}

TEST(SkanujProcesy, NoPathGivesEmptyAndNoSnapshotGivesNothing) {
    FakeProcesy unreadable({{1, "tn.exe", ""}});
    const WynikSkanu noPaths = SkanujProcesy(unreadable, {}, "C:\\G\\");
    // A snapshot whose processes have no readable path gives "EMPTY". The unlaunched tn.exe still
    // counts in Obce.
    EXPECT_EQ(noPaths.lista, "EMPTY");
    EXPECT_EQ(noPaths.Obce, 1);
    // Passing false makes the fake report that no snapshot could be taken, which gives an empty
    // list and zero counts.
    FakeProcesy none({}, false);
    const WynikSkanu noSnapshot = SkanujProcesy(none, {}, "C:\\G\\");
    EXPECT_EQ(noSnapshot.lista, "");
    EXPECT_EQ(noSnapshot.Nasze + noSnapshot.Obce, 0);
}

// ---- the workers

struct RaportStatusu {
    // The fields appear in the order the status packet carries them, after its 0xAA marker and
    // code 0x0B.
    std::string version;
    std::int32_t clientNumber;
    std::string id, macs;
    std::int32_t problemCount;
    std::string problems;
    std::int32_t nasze, obce;
    std::string processes;
};

class RaportyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads launched and entries through this only when a worker calls it, so tests
        // may set them after SetUp.
        sources.dane = [this] {
            DaneRaportu data;
            data.installFolder = client.Sciezka();
            data.launchedClients = launched;
            data.entries = entries;
            data.IdentyfikatorMaszyny = "0123456789ABCDEF0123456789ABCDEF";
            data.AdresyMAC = "00:11:22:33:44:55|66:77:88:99:AA:BB";
            return data;
        };
        // The workers see the fixture's processes by pointer, so assigning a new FakeProcesy in a
        // test changes what the scan finds.
        sources.procesy = &processes;
        sources.wersja = "1.2.0.1";
        sources.numerKlienta = 408327;
    }

    void Aktywuj() {
        // Receiving the plain first packet makes the link active, so the reports after it are
        // scrambled.
        socket.Przygotuj({0x03, 0x00, 0x05});
        auto hold = link.Zablokuj();
        ASSERT_TRUE(link.Odbierz());
    }

    // The next packet the launcher sent, unscrambled as the server does.
    Bytes Odebrany(std::size_t index) {
        Bytes packet = socket.Wyslane().at(index);
        // The little-endian length field must equal the packet's size.
        EXPECT_EQ(packet[0] | (packet[1] << 8), static_cast<int>(packet.size()));
        // serverKey persists across calls, so packets must be unscrambled in the order they were
        // sent.
        Odszyfruj(std::span<std::uint8_t>(packet).subspan(2), serverKey);
        return packet;
    }

    static RaportStatusu Rozbierz(const Bytes& packet) {
        ByteReader reader(packet.data(), packet.size());
        // This skips the length field. The two bytes that follow are the marker and the status
        // code.
        reader.skip(2);
        EXPECT_EQ(reader.u8(), 0xAA);
        EXPECT_EQ(reader.u8(), 0x0B);
        RaportStatusu r;
        r.version = CzytajTekst(reader);
        r.clientNumber = reader.i32();
        r.id = CzytajTekst(reader);
        r.macs = CzytajTekst(reader);
        r.problemCount = reader.i32();
        r.problems = CzytajTekst(reader);
        r.nasze = reader.i32();
        r.obce = reader.i32();
        r.processes = CzytajTekst(reader);
        // A leftover byte would mean the packet holds more than these fields.
        EXPECT_TRUE(reader.atEnd());
        return r;
    }

    FolderKlienta client;
    std::vector<TKlient> launched;
    std::vector<PlikKlienta> entries;
    FakeProcesy processes;
    FakeGniazdo socket;
    TKomunikacja link{socket};
    ZrodlaRaportow sources;
    // It starts at zero, like the link's send key, which keeps the two in step.
    Klucz serverKey{};
};

TEST_F(RaportyTest, InactiveLinkGetsGreetingsAndKeepsTheRecord) {
    client.Zapisz("system\\log.ini", "[Characters]\nCount=1\n1=A\n");
    // On an inactive link each worker sends only its plain greeting, code 0 for the status worker
    // and 1 for the history worker, and returns Powitanie.
    EXPECT_EQ(TAktualizacjaDanych(link, sources).Execute(), WynikRaportu::Powitanie);
    EXPECT_EQ(TAktualizacjaHistorii(link, sources).Execute(), WynikRaportu::Powitanie);
    EXPECT_EQ(socket.Wyslane(), (std::vector<Bytes>{{0x04, 0x00, 0xAA, 0x00}, {0x04, 0x00, 0xAA, 0x01}}));
    // The history record is not read, so it stays in place.
    EXPECT_TRUE(client.Istnieje("system\\log.ini"));
}

TEST_F(RaportyTest, NoGameClientMeansNoStatusReport) {
    Aktywuj();
    processes = FakeProcesy({{10, "explorer.exe", "C:\\Windows\\explorer.exe"}});
    // With no game client among the processes the status worker skips sending, and the send key is
    // left untouched.
    EXPECT_EQ(TAktualizacjaDanych(link, sources).Execute(), WynikRaportu::Pominiety);
    EXPECT_TRUE(socket.Wyslane().empty());
    EXPECT_EQ(LicznikKlucza(link.KluczWysylki()), 0u);
}

TEST_F(RaportyTest, StatusReportCarriesEveryField) {
    Aktywuj();
    const std::string exe = client.Sciezka() + "system\\tn.exe";
    const std::int32_t sum = client.Zapisz("system\\tn.exe", "game");
    // tn.exe matches its checksum and gone.dat is missing, which gives exactly one problem.
    entries = {{"system\\tn.exe", sum, true}, {"system\\gone.dat", 0, false}};
    // Pid 77 was launched from the install folder and runs with that path, so it counts as one of
    // ours.
    launched = {{77, exe}};
    processes = FakeProcesy({{10, "explorer.exe", "C:\\Windows\\explorer.exe"}, {77, "TN.exe", exe}});
    ASSERT_EQ(TAktualizacjaDanych(link, sources).Execute(), WynikRaportu::Wyslany);
    const RaportStatusu r = Rozbierz(Odebrany(0));
    EXPECT_EQ(r.version, "1.2.0.1");
    EXPECT_EQ(r.clientNumber, 408327);
    EXPECT_EQ(r.id, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(r.macs, "00:11:22:33:44:55|66:77:88:99:AA:BB");
    EXPECT_EQ(r.problemCount, 1);
    EXPECT_EQ(r.problems, "system\\gone.dat is missing");
    EXPECT_EQ(r.nasze, 1);
    EXPECT_EQ(r.obce, 0);
    EXPECT_EQ(r.processes, "C:\\Windows\\explorer.exe;" + exe + ";");
}

TEST_F(RaportyTest, AHugeProcessListIsCutToFitOnePacket) {
    Aktywuj();
    std::vector<FakeProcesy::Wpis> many = {{1, "tn.exe", ""}};
    for (std::uint32_t i = 0; i < 2000; ++i)
        many.push_back({100 + i, "p.exe", "C:\\Programs\\vendor\\product-" + std::to_string(i) + "\\program.exe"});
    processes = FakeProcesy(many);
    ASSERT_EQ(TAktualizacjaDanych(link, sources).Execute(), WynikRaportu::Wyslany);
    const Bytes packet = Odebrany(0);
    EXPECT_LE(packet.size(), kNajwiekszyPakiet);
    // The packet ends within 200 bytes of the limit, so only entries that do not fit are cut.
    EXPECT_GT(packet.size(), kNajwiekszyPakiet - 200) << "the cut keeps every whole entry that fits";
    const RaportStatusu r = Rozbierz(packet);
    ASSERT_GE(r.processes.size(), 4u);
    // A cut list ends with "..." after the last whole entry's ';'.
    EXPECT_EQ(r.processes.substr(r.processes.size() - 4), ";...");
    EXPECT_EQ(r.processes.rfind("C:\\Programs\\vendor\\product-0\\program.exe;", 0), 0u);
    // The pathless tn.exe is not a launched client, so it counts as foreign.
    EXPECT_EQ(r.obce, 1);
}

TEST(PrzytnijListe, KeepsWholeEntries) {
    // The limit is counted in 16-bit units. "ab;cd;" fits exactly in 6 and is kept whole.
    EXPECT_EQ(PrzytnijListe(u"ab;cd;", 6), u"ab;cd;");
    // Worked case: with limit 8, "ab;cd;..." would need 9 units, so the result falls back to
    // "ab;...", which needs 6.
    EXPECT_EQ(PrzytnijListe(u"ab;cd;ef;", 8), u"ab;...");
    EXPECT_EQ(PrzytnijListe(u"ab;cd;ef;", 6), u"ab;...");
    // With limit 5 even "ab;..." (6 units) is too long, leaving "..." alone.
    EXPECT_EQ(PrzytnijListe(u"ab;cd;ef;", 5), u"...");
    EXPECT_EQ(PrzytnijListe(u"abcdefgh;", 4), u"...");
    // When not even "..." fits, the result is empty.
    EXPECT_EQ(PrzytnijListe(u"abcdefgh;", 2), u"");
}

TEST_F(RaportyTest, AFailedScanSendsNothing) {
    Aktywuj();
    // Zawodz makes the fake's snapshot fail. The worker then returns Blad and sends nothing.
    processes.Zawodz();
    EXPECT_EQ(TAktualizacjaDanych(link, sources).Execute(), WynikRaportu::Blad);
    EXPECT_TRUE(socket.Wyslane().empty());
}

TEST_F(RaportyTest, HistoryReportSendsTheListAndDeletesTheRecord) {
    Aktywuj();
    client.Zapisz("system\\log.ini", "[Characters]\r\nCount=2\r\n1=A\r\n2=B\r\n");
    ASSERT_EQ(TAktualizacjaHistorii(link, sources).Execute(), WynikRaportu::Wyslany);
    EXPECT_FALSE(client.Istnieje("system\\log.ini"));
    const Bytes packet = Odebrany(0);
    ByteReader reader(packet.data(), packet.size());
    reader.skip(2);
    EXPECT_EQ(reader.u8(), 0xAA);
    // 0x0C is the history report code, and the machine id comes before the list.
    EXPECT_EQ(reader.u8(), 0x0C);
    EXPECT_EQ(CzytajTekst(reader), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(CzytajTekst(reader), "A;B;");
    EXPECT_TRUE(reader.atEnd());

    client.Zapisz("system\\log.ini", "[Characters]\r\nCount=1\r\n1=\r\n");
    // A list with an empty name is skipped, but the record is still deleted, and the earlier
    // packet stays the only one sent.
    EXPECT_EQ(TAktualizacjaHistorii(link, sources).Execute(), WynikRaportu::Pominiety);
    EXPECT_FALSE(client.Istnieje("system\\log.ini"));
    EXPECT_EQ(socket.Wyslane().size(), 1u);
}

TEST_F(RaportyTest, AHistoryTooLongForOnePacketIsNotSent) {
    Aktywuj();
    std::string record = "[Characters]\nCount=4000\n";
    // Four thousand names of about twenty characters each, written as 16-bit units, exceed one
    // packet.
    for (int i = 1; i <= 4000; ++i) record += std::to_string(i) + "=character-name-" + std::to_string(i) + "\n";
    client.Zapisz("system\\log.ini", record);
    // The worker returns Blad rather than cutting the list.
    EXPECT_EQ(TAktualizacjaHistorii(link, sources).Execute(), WynikRaportu::Blad);
    EXPECT_TRUE(socket.Wyslane().empty());
    EXPECT_EQ(LicznikKlucza(link.KluczWysylki()), 0u) << "nothing scrambled, so the keys stay in step";
}

}  // namespace
}  // namespace vantora::link::test
