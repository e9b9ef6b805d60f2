// The process facts on Windows: the toolhelp snapshot, both branches of the path
// lookup, and the scan over this machine's processes with a stand-in game client.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "SciezkaProcesu.h"
#include "TekstWin32.h"
#include "TestFolder.h"
#include "Toolhelp.h"
#include "ZrodloProcesowWin32.h"

namespace vantora::link::win32::test {
namespace {

std::wstring WlasnaSciezka() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return buffer;
}

std::string Zloz(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Restores automatic branch choice whatever a test forced.
class GalazWymuszona {
public:
    explicit GalazWymuszona(GalazSciezki branch) { UstawGalazSciezki(branch); }
    ~GalazWymuszona() { UstawGalazSciezki(GalazSciezki::WedlugSystemu); }
};

// The stand-in game client, copied into a scratch install folder as "system\\" + name
// and started from there; ended and awaited when the test ends.
class KlientGry {
public:
    explicit KlientGry(const std::string& name = "TN.exe") : name_(name) {
        std::filesystem::create_directories(folder_.path() / "system");
        const std::filesystem::path helper = std::filesystem::path(WlasnaSciezka()).parent_path() / "link_test_tn.exe";
        std::filesystem::copy_file(helper, folder_.path() / "system" / name);
        // The folder in the form the launcher keeps: a Windows path ending in a backslash.
        wchar_t full[MAX_PATH + 1] = {};
        GetFullPathNameW(folder_.path().wstring().c_str(), MAX_PATH, full, nullptr);
        installFolder_ = std::wstring(full) + L"\\";
        const std::wstring eventName =
            L"VantoraTestClient-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
        const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        std::wstring command =
            L"\"" + installFolder_ + L"system\\" + std::wstring(name.begin(), name.end()) + L"\" " + eventName;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        const bool created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                            &startup, &process_) != FALSE;
        // A process just created has no module list yet; psapi's lookup needs one.
        if (created) WaitForSingleObject(started, 20000);
        CloseHandle(started);
        if (!created) throw std::runtime_error("cannot start the stand-in game client");
    }
    ~KlientGry() {
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, INFINITE);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    std::uint32_t Id() const { return process_.dwProcessId; }
    std::string Folder() const { return ZUtf16(installFolder_); }
    std::string Sciezka() const { return Folder() + "system\\" + name_; }

private:
    std::string name_;
    vantora::test::TestFolder folder_;
    std::wstring installFolder_;
    PROCESS_INFORMATION process_{};
};

TEST(Toolhelp, ResolvesOnceAndListsThisProcess) {
    const TToolhelp& toolhelp = TToolhelp::Wezwij();
    EXPECT_EQ(&toolhelp, &TToolhelp::Wezwij());
    ASSERT_TRUE(toolhelp.Zaladowany());
    ZrodloProcesowWin32 source;
    const auto snapshot = source.Migawka();
    ASSERT_TRUE(snapshot.has_value());
    bool found = false;
    for (const auto& process : *snapshot)
        if (process.id == GetCurrentProcessId()) {
            found = true;
            EXPECT_EQ(Zloz(process.nazwa), "link_win32_tests.exe");
        }
    EXPECT_TRUE(found);
}

class SciezkaProcesuTest : public ::testing::TestWithParam<GalazSciezki> {};

TEST_P(SciezkaProcesuTest, GivesTheFullPathOrNothing) {
    const GalazWymuszona forced(GetParam());
    EXPECT_EQ(Zloz(ZUtf16(SciezkaProcesu(GetCurrentProcessId()))), Zloz(ZUtf16(WlasnaSciezka())));
    const KlientGry client;
    EXPECT_EQ(ZUtf16(SciezkaProcesu(client.Id())), client.Sciezka());
    // No process has this id (ids are multiples of four).
    EXPECT_EQ(SciezkaProcesu(0xFFFFFFF1u), L"");
}

INSTANTIATE_TEST_SUITE_P(Branches, SciezkaProcesuTest,
                         ::testing::Values(GalazSciezki::WedlugSystemu, GalazSciezki::Wersja6, GalazSciezki::Psapi));

TEST(SciezkaProcesu, OlderSystemsGiveNothing) {
    const GalazWymuszona forced(GalazSciezki::Zadna);
    EXPECT_EQ(SciezkaProcesu(GetCurrentProcessId()), L"");
}

TEST(SkanujProcesy, ListsThisProgramAndNoGameClient) {
    const WynikSkanu scan = SkanujProcesy({}, "C:\\Game\\");
    EXPECT_EQ(scan.Nasze, 0);
    EXPECT_EQ(scan.Obce, 0);
    EXPECT_NE(Zloz(scan.lista).find(Zloz(ZUtf16(WlasnaSciezka())) + ";"), std::string::npos) << scan.lista;
}

struct PrzypadekKlienta {
    const char* name;
    const char* file;  // the client's file name in "system\\"
    bool launched;  // its id is in the launched-client list
    bool folderInOtherCase;  // the install folder given differs from the real one in letter case
    std::int32_t nasze;
    std::int32_t obce;
};

class SkanujProcesyKlientTest : public ::testing::TestWithParam<PrzypadekKlienta> {};

// The scan compares a launched client's path with install folder + "system\\tn.exe"
// exactly: only a client launched from that very spelling counts as ours.
TEST_P(SkanujProcesyKlientTest, CountsTheGameClient) {
    const auto& c = GetParam();
    const KlientGry client(c.file);
    std::vector<TKlient> launched;
    if (c.launched) launched.push_back({static_cast<std::int32_t>(client.Id()), client.Sciezka()});
    std::string folder = client.Folder();
    if (c.folderInOtherCase) {
        folder = Zloz(folder);
        ASSERT_NE(folder, client.Folder()) << "the scratch folder has no capital letter";
    }
    const WynikSkanu scan = SkanujProcesy(launched, folder);
    EXPECT_EQ(scan.Nasze, c.nasze) << c.name;
    EXPECT_EQ(scan.Obce, c.obce) << c.name;
    EXPECT_NE(scan.lista.find(client.Sciezka() + ";"), std::string::npos) << scan.lista;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkanujProcesyKlientTest,
    ::testing::Values(PrzypadekKlienta{"launched from the install folder", "tn.exe", true, false, 1, 0},
                      PrzypadekKlienta{"the same file started by hand", "tn.exe", false, false, 0, 1},
                      PrzypadekKlienta{"launched, the folder spelt in another case", "tn.exe", true, true, 0, 1},
                      PrzypadekKlienta{"launched, the file named TN.exe", "TN.exe", true, false, 0, 1}));

}  // namespace
}  // namespace vantora::link::win32::test
