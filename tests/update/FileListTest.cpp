/*
 * Checks the file-list parts of the updater: IsPathInsideInstallFolder against hostile path texts,
 * UnpackText's bounds on forged and damaged input, and InstalledList as it reads, fetches, matches
 * and flushes the packed list "files" in a scratch install folder. ListFixture ties one
 * FaultHttpServer, FakeOsServices and RecordingWindow to a ProcessState, with the Downloader and
 * InstalledList built over them. Each test scripts the server's /files reply or writes the local
 * file before calling the list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ByteReader.h"
#include "FakeOsServices.h"
#include "FaultHttpServer.h"
#include "InstalledList.h"
#include "Limits.h"
#include "LZRW1.h"
#include "ListPaths.h"
#include "MemoryStream.h"
#include "PackedText.h"
#include "RecordingWindow.h"
#include "TestFolder.h"
#include "UpdateTestFiles.h"

namespace vantora::update {
namespace {

namespace fs = std::filesystem;
using test::FakeOsServices;
using test::FaultHttpServer;
using test::FaultReply;
using test::Packed;
using test::ReadAll;
using test::RecordingWindow;

// ---- Hostile paths

TEST(ListPaths, OnlyPathsThatStayInsideTheInstallFolder) {
    // Relative paths made of plain segments are accepted, including one that starts with a dot.
    for (const char* good : {"system\\tn.exe", "a", "data/x.bin", "Data\\Sub Folder\\file.name.txt", ".hidden"})
        EXPECT_TRUE(IsPathInsideInstallFolder(good)) << good;
    // Refused: empty, rooted, drive or network paths, any "." or ".." segment, empty segments, a
    // trailing separator, segments ending in a dot or a blank, stream suffixes, control
    // characters, device names and the pipe.
    for (const char* bad : {"",
                            "\\Windows\\x.dll",
                            "/etc/passwd",
                            "C:\\Windows\\x.dll",
                            "C:x.dll",
                            "\\\\server\\share\\x",
                            "//server/x",
                            "..\\x",
                            "system\\..\\..\\x",
                            "system/../x",
                            "..",
                            "system\\..",
                            ".\\x",
                            "system\\\\x",
                            "system\\",
                            "x.\\y",
                            "x \\y",
                            "...\\x",
                            "x::$DATA",
                            "a\tb",
                            "system\\tn.exe:stream",
                            "nul .txt",
                            "system\\com0.dat",
                            "a|b"})
        EXPECT_FALSE(IsPathInsideInstallFolder(bad)) << bad;
}

// ---- Bounded unpacking

TEST(PackedText, RoundTripsAndRefusesHugeDeclaredSizes) {
    const std::string text = "[0]\r\nNazwa=a\r\n";
    auto packed = PackText(text);
    UnpackedText unpacked = UnpackText(packed);
    EXPECT_TRUE(unpacked.complete());
    EXPECT_EQ(unpacked.text, text);
    EXPECT_TRUE(UnpackText({}).complete());  // the empty text packs to nothing

    // A declared size above the bound, or negative: refused before decoding.
    for (std::int64_t declared : {limits::kMaxUnpackedListBytes + 1, std::int64_t{-1}, std::int64_t{INT32_MAX}}) {
        auto forged = packed;
        const auto size = static_cast<std::uint32_t>(declared);
        for (int b = 0; b < 4; ++b) forged[4 + b] = static_cast<std::uint8_t>(size >> (8 * b));
        const UnpackedText refused = UnpackText(forged);
        EXPECT_EQ(refused.outcome, UnpackedText::Outcome::TooLarge) << declared;
        // A refused stream yields no text at all, not a prefix.
        EXPECT_TRUE(refused.text.empty());
    }
    // A 100,000-entry list fits.
    std::string big;
    for (int k = 0; k < 100000; ++k)
        big += "[" + std::to_string(k) + "]\r\nNazwa=data_file" + std::to_string(k) +
               ".bin.17.zip\r\nSciezka=data\\file" + std::to_string(k) +
               ".bin\r\nLokalizacja=https://updates.example.net/client/\r\nKonstrukcja=17\r\nSuma=-1234567890\r\n"
               "Wymagany=0\r\nChroniony=1\r\nZainstalowany=1\r\n\r\n";
    // The list must stay under the bound for the complete result below to say anything.
    ASSERT_LT(static_cast<std::int64_t>(big.size()), limits::kMaxUnpackedListBytes);
    // Packed in the fast mode: the slower codec adds nothing to what is checked here.
    MemoryStream input(big.data(), big.size());
    MemoryStream output;
    Tlzrw1 codec;
    codec.UseStream = true;
    codec.CompressMode = TCompressMode::Fast;
    codec.InputStream = &input;
    codec.OutputStream = &output;
    codec.Compress();
    const UnpackedText unpackedBig = UnpackText(output.bytes());
    EXPECT_TRUE(unpackedBig.complete());
    EXPECT_EQ(unpackedBig.text.size(), big.size());
}

TEST(PackedText, GarbageAndTruncationAreNotComplete) {
    const std::string garbage = "this is no packed stream at all";
    EXPECT_EQ(UnpackText({reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()}).outcome,
              UnpackedText::Outcome::Damaged);
    std::string text;
    for (int k = 0; k < 2000; ++k) text += "[" + std::to_string(k) + "]\r\nSciezka=f" + std::to_string(k) + "\r\n";
    auto packed = PackText(text);
    // Half a stream may decode in part, but the result is expected not to be complete, whatever
    // outcome it reports.
    packed.resize(packed.size() / 2);
    EXPECT_FALSE(UnpackText(packed).complete());
    // Five bytes end inside the declared-size field at bytes 4 to 7, which is expected to read as
    // Damaged.
    packed.resize(5);
    EXPECT_EQ(UnpackText(packed).outcome, UnpackedText::Outcome::Damaged);
}

// ---- The list operations

class ListFixture : public ::testing::Test {
protected:
    ListFixture() {
        fs::create_directories(scratch / "inst");
        // Both the folder and the host texts end with a slash.
        state.installFolder = (scratch / "inst").string() + "/";
        state.updateHost = server.url();
    }
    void WriteLocal(const std::string& text) {
        std::ofstream(scratch / "inst/files", std::ios::binary) << Packed(text);
    }
    std::string LocalText() { return test::UnpackedFile(scratch / "inst/files"); }

    vantora::test::TestFolder scratch;
    FaultHttpServer server;
    FakeOsServices os;
    RecordingWindow window;
    ProcessState state;
    // Members are built in declaration order, so state exists before the downloader takes its
    // gauge value by reference and before the list takes state and downloader.
    Downloader downloader{os, window, state.fileGaugeValue};
    InstalledList list{os, window, state, downloader};
};

TEST_F(ListFixture, EntryKReadsFromSectionKWithDefaults) {
    // Sections 0, 1 and 5 give three entries, read from sections 0, 1 and 2, so section 5 is never
    // read and entry 2 takes the defaults of an absent section.
    WriteLocal(
        "[0]\r\nNazwa=a.zip\r\nSciezka=a\r\nLokalizacja=http://h/\r\nKonstrukcja=3\r\nSuma=-7\r\nWymagany=1\r\n"
        "Chroniony=0\r\nZainstalowany=7\r\n[1]\r\nSciezka=b\r\nKonstrukcja=x\r\n[5]\r\nSciezka=five\r\n");
    ASSERT_TRUE(list.WczytajListe());
    ASSERT_EQ(state.instalacja.size(), 3u);
    const TInstalacja& a = state.instalacja[0];
    EXPECT_EQ(a.Nazwa, "a.zip");
    EXPECT_EQ(a.Lokalizacja, "http://h/");
    EXPECT_EQ(a.Konstrukcja, 3);
    EXPECT_EQ(a.Suma, -7);
    EXPECT_TRUE(a.Wymagany);
    EXPECT_FALSE(a.Chroniony);
    EXPECT_TRUE(a.Zainstalowany);  // 7 reads as true
    // A non-numeric Konstrukcja reads as 0.
    EXPECT_EQ(state.instalacja[1].Konstrukcja, 0);
    const TInstalacja& third = state.instalacja[2];  // section "2" is absent
    EXPECT_EQ(third.Sciezka, "");
    EXPECT_TRUE(third.Chroniony);
    EXPECT_FALSE(third.Wymagany);
    EXPECT_FALSE(third.Zainstalowany);
    // A local list that exists is used without asking the server.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(list.LiczPobierane(), 2);

    // After a flush that covers it, 7 is stored as "1".
    state.instalacja[1].Zainstalowany = true;
    ASSERT_TRUE(list.ZapiszZainstalowane(0, 1));
    const IniFile saved(LocalText());
    EXPECT_EQ(saved.Value("0", "Zainstalowany").value_or(""), "1");
    EXPECT_EQ(saved.Value("1", "Zainstalowany").value_or(""), "1");
    // Only entries in the flushed range are written, and section 5 belongs to none of them.
    EXPECT_FALSE(saved.Value("5", "Zainstalowany").has_value());
}

TEST_F(ListFixture, MissingLocalListIsFetchedAndSavedByteForByte) {
    const std::string published = Packed("[0]\r\nSciezka=a\r\n[1]\r\nSciezka=b\r\nWymagany=1\r\n");
    server.Route("/files", FaultReply::Ok(published));
    ASSERT_TRUE(list.WczytajListe());
    // The fetched bytes are stored exactly as they came, not unpacked and packed again.
    EXPECT_EQ(ReadAll(scratch / "inst/files"), published);
    EXPECT_EQ(state.instalacja.size(), 2u);
    EXPECT_EQ(list.LiczPobierane(), 1);
}

TEST_F(ListFixture, FetchFailureLeavesTheTable) {
    state.instalacja.resize(4);
    // With no route the server answers 404.
    EXPECT_FALSE(list.WczytajListe());
    EXPECT_EQ(window.LastStatus(), "File list not found!");
    EXPECT_EQ(state.instalacja.size(), 4u);

    server.Route("/files", FaultReply::Ok("garbage, not a packed list"));
    EXPECT_FALSE(list.WczytajListe());
    EXPECT_EQ(window.LastStatus(), "File list not found!");
    // A reply that does not unpack is never written to disk.
    EXPECT_FALSE(fs::exists(scratch / "inst/files"));

    server.Route("/files", FaultReply::Ok(Packed("[0]\r\n")));
    os.refuseReplace = [](const std::string&) { return true; };
    EXPECT_FALSE(list.WczytajListe());
    EXPECT_EQ(window.LastStatus(), "Failed to write file list!");
    // In every failure the table keeps the four entries it had.
    EXPECT_EQ(state.instalacja.size(), 4u);
}

TEST_F(ListFixture, DamagedLocalListGivesWhatDecodes) {
    std::ofstream(scratch / "inst/files", std::ios::binary) << "not packed";
    // Unlike a fetched list, a local one that does not unpack still loads, here with no entries.
    ASSERT_TRUE(list.WczytajListe());
    EXPECT_TRUE(state.instalacja.empty());
}

TEST_F(ListFixture, UnreadableOrHugeLocalListEndsTheWorker) {
    fs::create_directories(scratch / "inst/files");  // a folder where the list should be
    // A folder in place of the file is expected to throw ListError instead of returning false.
    EXPECT_THROW(list.ZapiszZainstalowane(0, 0), ListError);
    fs::remove(scratch / "inst/files");
    auto forged = PackText("[0]\r\n");
    forged[7] = 0x7F;  // declares about 2 GB
    std::ofstream(scratch / "inst/files", std::ios::binary)
        .write(reinterpret_cast<const char*>(forged.data()), static_cast<std::streamsize>(forged.size()));
    EXPECT_THROW(list.WczytajListe(), ListError);
}

TEST_F(ListFixture, SectionsMatchByExactPathAndTheHighestWins) {
    state.instalacja.resize(3);
    state.instalacja[0].Sciezka = "a";
    state.instalacja[1].Sciezka = "B";
    state.instalacja[2].Sciezka = "gone";
    // Two sections say "a", and "b" differs from "B" only in case.
    const IniFile fresh("[0]\nSciezka=a\n[1]\nSciezka=b\n[2]\nSciezka=a\n[3]\nSciezka=B\n");
    list.DopasujSekcje(fresh);
    EXPECT_EQ(state.instalacja[0].Sekcja, 2);
    EXPECT_EQ(state.instalacja[1].Sekcja, 3);  // case-sensitive: "b" is another path
    EXPECT_EQ(state.instalacja[2].Sekcja, -1);
}

TEST_F(ListFixture, FlushIsAtomicAndLeavesNoTemporaryFiles) {
    WriteLocal("[0]\r\nSciezka=a\r\n[1]\r\nSciezka=b\r\n");
    ASSERT_TRUE(list.WczytajListe());
    const std::string before = ReadAll(scratch / "inst/files");
    state.instalacja[0].Zainstalowany = true;
    os.refuseReplace = [](const std::string&) { return true; };
    EXPECT_FALSE(list.ZapiszZainstalowane(0, 1));
    // A refused replacement leaves the old file byte for byte.
    EXPECT_EQ(ReadAll(scratch / "inst/files"), before);
    os.refuseReplace = nullptr;
    EXPECT_TRUE(list.ZapiszZainstalowane(0, 1));
    EXPECT_NE(ReadAll(scratch / "inst/files"), before);
    int entries = 0;
    // Only the list remains in the folder, so neither call left a temporary file behind.
    for (const auto& entry : fs::directory_iterator(scratch / "inst")) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "files");
    }
    EXPECT_EQ(entries, 1);
}

// The list kept in memory between flushes never hides a list someone else wrote.
TEST_F(ListFixture, AListWrittenElsewhereIsReadAgain) {
    WriteLocal("[0]\r\nSciezka=a\r\n[1]\r\nSciezka=b\r\n");
    ASSERT_TRUE(list.WczytajListe());
    state.instalacja[0].Zainstalowany = true;
    ASSERT_TRUE(list.ZapiszZainstalowane(0, 0));

    WriteLocal("[0]\r\nSciezka=other\r\n[1]\r\nSciezka=b\r\n");  // another size
    // The flush sees that the file's size changed, reads it again and writes on top of it.
    ASSERT_TRUE(list.ZapiszZainstalowane(0, 0));
    EXPECT_EQ(IniFile(LocalText()).ReadString("0", "Sciezka", ""), "other");

    WriteLocal("[0]\r\nSciezka=again\r\n[1]\r\nSciezka=b\r\n");  // same size, another time
    // Same size as before, so only the later modification time shows the change.
    fs::last_write_time(scratch / "inst/files", fs::last_write_time(scratch / "inst/files") + std::chrono::hours(1));
    ASSERT_TRUE(list.ZapiszZainstalowane(0, 0));
    EXPECT_EQ(IniFile(LocalText()).ReadString("0", "Sciezka", ""), "again");
    // The flag set in memory is written into the list found on disk.
    EXPECT_TRUE(IniFile(LocalText()).ReadBool("0", "Zainstalowany", false));
}

TEST_F(ListFixture, FetchedListMustUnpackCompletely) {
    std::string text;
    for (int k = 0; k < 3000; ++k) text += "[" + std::to_string(k) + "]\r\nSciezka=f" + std::to_string(k) + "\r\n";
    const std::string good = Packed(text);
    server.Route("/files", FaultReply::Ok(good));
    // Each call fetches again, so changing the route between calls changes the result.
    ASSERT_TRUE(list.PobierzNowaListe().has_value());
    EXPECT_EQ(list.PobierzNowaListe()->SectionCount(), 3000u);
    // Forty bytes short of the end must fail, even though most of the stream decodes.
    server.Route("/files", FaultReply::Ok(good.substr(0, good.size() - 40)));
    EXPECT_FALSE(list.PobierzNowaListe().has_value());
    server.Route("/files", FaultReply::Ok("garbage garbage garbage"));
    EXPECT_FALSE(list.PobierzNowaListe().has_value());
    server.Route("/files", FaultReply::Ok(""));  // an empty list is a list
    ASSERT_TRUE(list.PobierzNowaListe().has_value());
}

}  // namespace
}  // namespace vantora::update
