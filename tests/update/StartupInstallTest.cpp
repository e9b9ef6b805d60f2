// The start-up check, the self-update and the installation end to end: a host that
// starter-host publish made, served by a private nginx (or a fault-injecting server for
// broken launcher archives); a recording window, the OS-services fake and scratch folders
// for the download folder the launcher runs from and the install folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FakeOsServices.h"
#include "FaultHttpServer.h"
#include "IniFile.h"
#include "LauncherVersion.h"
#include "NginxServer.h"
#include "PackedText.h"
#include "PhaseTestSupport.h"
#include "Publisher.h"
#include "RecordingWindow.h"
#include "RestartScript.h"
#include "TestFolder.h"
#include "UpdateTestFiles.h"
#include "UpdateWorker.h"

namespace vantora::update {
namespace {

namespace fs = std::filesystem;
using test::FakeOsServices;
using test::FaultHttpServer;
using test::FaultReply;
using test::Packed;
using test::ReadAll;
using test::RecordingWindow;
using test::UnpackedFile;
using test::WriteFile;
using test::Zip;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A window whose shortcut call fails as the real one does when the target is missing.
class ShortcutWindow : public RecordingWindow {
public:
    // The call is recorded first, so the failed shortcut still shows in Calls(). ELackOfFile is
    // thrown only when the target file does not exist.
    void UtworzSkrot(const std::string& target, int kind) override {
        RecordingWindow::UtworzSkrot(target, kind);
        if (!fs::exists(target)) throw ELackOfFile("File \"" + target + "\" not found!");
    }
};

// The content of the launcher in dl/. Tests expect it to arrive unchanged in the install folder
// and to survive a failed self-update.
const std::string kLauncherBytes = "the running launcher";

// The launcher runs from dl/, installs into inst/; the host lies under www/h/ and the
// bootstrap file at www/starter/host.
class StartupAndInstall : public ::testing::Test {
protected:
    // Builds the client tree, publishes it under www/h and writes the packed bootstrap file naming
    // the host with a trailing CRLF. It then places the running launcher in dl/. The server is
    // built from scratch/www, which works only because scratch is declared before server.
    StartupAndInstall() : server(scratch / "www") {
        WriteFile(scratch / "client/base/core.dll", "base library");
        WriteFile(scratch / "client/system/TN.exe", "client executable");
        WriteFile(scratch / "client/data/a.bin", std::string(70000, 'a'));
        WriteFile(scratch / "client/data/sub/b.txt", "bee");
        Publish();
        WriteFile(scratch / "www/starter/host", Packed(HostUrl() + "\r\n"));
        WriteFile(scratch / "dl" / std::string(kLauncherFileName), kLauncherBytes);
        fs::create_directories(scratch / "inst");
        // RunningFolder already ends in a slash, so the launcher name is appended directly.
        os.executablePath = RunningFolder() + std::string(kLauncherFileName);
        state.installFolder = InstallFolder();
        state.updateHost = HostUrl();  // as the start-up check left it; it finds it itself
    }
    std::string HostUrl() { return server.url() + "h/"; }
    std::string RunningFolder() { return (scratch / "dl").string() + "/"; }
    std::string InstallFolder() { return (scratch / "inst").string() + "/"; }
    fs::path Installed(const std::string& relative) { return scratch / "inst" / relative; }
    fs::path Script() { return scratch / "dl" / std::string(kRestartScriptName); }

    // The default kLauncherVersion means the start-up check finds no other version. Another
    // version with a launcher file makes the check take the self-update path. base is the one
    // required folder, and the install tests expect base\core.dll to be checked.
    void Publish(const std::string& version = kLauncherVersion, std::optional<fs::path> launcher = {}) {
        host::PublishOptions options;
        options.clientDir = scratch / "client";
        options.outDir = scratch / "www/h";
        options.hostUrl = HostUrl();
        options.launcherVersion = version;
        options.website = "http://example.invalid/site";
        options.furtherAddress = "http://example.invalid/more";
        options.discord = "http://example.invalid/discord";
        options.launcherExe = launcher;
        options.required = {"base"};
        host::Publish(options);
    }
    // Writes the required base file with its published content; installation refuses a folder
    // where this file is missing or differs.
    void PlaceBaseClient() { WriteFile(Installed("base/core.dll"), "base library"); }
    // Execute returns only after the whole mode has run, so tests inspect the window and files
    // right after it.
    void Run(const std::string& mode) {
        worker.tryb = mode;
        worker.Execute();
    }
    std::vector<std::string> ArchiveRequests() { return test::ArchiveRequests(server); }
    // Runs a full install, then removes the restart script and clears the window, so the following
    // run is checked on its own. If close was not the last call, the failure message shows the
    // last status.
    void InstallFresh() {
        PlaceBaseClient();
        Run("Instaluj");
        ASSERT_EQ(window.Calls().back(), "close") << window.LastStatus();
        fs::remove(Script());
        window.Clear();
    }

    vantora::test::TestFolder scratch;
    vantora::test::NginxServer server;
    FakeOsServices os;
    ShortcutWindow window;
    ProcessState state;
    // The worker is declared last, after the window, services and state it is given, and it reads
    // the bootstrap file at starter/host.
    UpdateWorker worker{window, os, state, server.url() + "starter/host"};
};

// The stale file in system/ must be gone afterwards, which shows the system folder is emptied
// before the copy.
TEST_F(StartupAndInstall, FreshInstallationRecordsCopiesLinksAndRestartsFromTheInstallFolder) {
    PlaceBaseClient();
    WriteFile(Installed("system/stale.dat"), "left by something else");
    Run("Instaluj");

    EXPECT_EQ(window.Statuses().front(), "Starting installation...");
    EXPECT_EQ(window.Labels().front(), "0 of 6 steps (0%)");
    EXPECT_THAT(window.Labels(), Contains("6 of 6 steps (100%)"));
    EXPECT_FALSE(fs::exists(Installed("system/stale.dat")));
    EXPECT_EQ(ReadAll(Installed("system/TN.exe")), "client executable");
    EXPECT_EQ(ReadAll(Installed("data/sub/b.txt")), "bee");
    // The installed list and the host list are both packed, so each is decoded before their
    // section counts are compared.
    EXPECT_EQ(IniFile(UnpackedFile(Installed("files"))).SectionCount(),
              IniFile(UnpackedFile(scratch / "www/h/files")).SectionCount());
    EXPECT_EQ(std::get<std::string>(os.registry.at("Location")), InstallFolder());
    EXPECT_EQ(std::get<std::uint32_t>(os.registry.at("Installed")), 1u);
    EXPECT_EQ(ReadAll(Installed(std::string(kLauncherFileName))), kLauncherBytes);

    // The run ends with two shortcuts to the installed launcher, kinds 0 and 3, then close, and
    // notify is the last OS service used.
    const std::string target = InstallFolder() + std::string(kLauncherFileName);
    const auto calls = window.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"shortcut " + target + " 0", "shortcut " + target + " 3", "close"}));
    EXPECT_EQ(os.Touched().back(), "notify");

    const std::string F = RunningFolder();
    const std::string I = InstallFolder();
    EXPECT_EQ(ReadAll(Script()),
              "chcp 1250\r\n"
              ":repeat\r\n"
              "DEL \"" +
                  F +
                  "Tirnavel Vantora - Starter.exe\"\r\n"
                  "IF Exist \"" +
                  F +
                  "Tirnavel Vantora - Starter.exe\" GoTo repeat\r\n"
                  "Start \"Starter\" \"" +
                  I +
                  "Tirnavel Vantora - Starter.exe\"\r\n"
                  "DEL \"" +
                  F + "del.bat\"\r\n");
}

// Started from the install folder, the move reports an error, yet the window still closes. The
// script is written to the install folder and has no wait loop, because no other launcher copy
// must go first.
TEST_F(StartupAndInstall, LauncherStartedFromTheInstallFolderRestartsItselfWithoutWaiting) {
    PlaceBaseClient();
    WriteFile(Installed(std::string(kLauncherFileName)), kLauncherBytes);
    os.executablePath = InstallFolder() + std::string(kLauncherFileName);
    Run("Instaluj");
    EXPECT_THAT(window.Statuses(), Contains("Error while moving the Starter!"));
    EXPECT_EQ(window.Calls().back(), "close");
    const std::string I = InstallFolder();
    EXPECT_EQ(ReadAll(Installed("del.bat")),
              "chcp 1250\r\n"
              "Start \"Starter\" \"" +
                  I +
                  "Tirnavel Vantora - Starter.exe\"\r\n"
                  "DEL \"" +
                  I + "del.bat\"\r\n");
}

// The launcher path names a file that does not exist, so the copy fails and the first shortcut
// throws. The run stops there: no second shortcut, no close and no script, though the registry
// already says Installed.
TEST_F(StartupAndInstall, MissingShortcutTargetEndsTheInstallationWithoutScriptOrClose) {
    PlaceBaseClient();
    os.executablePath = RunningFolder() + "gone.exe";  // the copy fails, so the target is missing
    Run("Instaluj");
    EXPECT_EQ(window.LastStatus(), "Error while moving the Starter!");
    EXPECT_THAT(window.Of("shortcut "), ElementsAre(InstallFolder() + "gone.exe 0"));
    EXPECT_THAT(window.Calls(), Not(Contains("close")));
    EXPECT_FALSE(fs::exists(Script()));
    EXPECT_EQ(std::get<std::uint32_t>(os.registry.at("Installed")), 1u);
}

// Without base\core.dll nothing is touched: foreign files stay, no list is written, the registry
// stays empty and no archive is fetched.
TEST_F(StartupAndInstall, FolderWithoutTheBaseClientIsRefusedBeforeAnythingIsDeleted) {
    WriteFile(Installed("system/belongs/elsewhere.dat"), "keep me");
    Run("Instaluj");
    EXPECT_EQ(window.LastStatus(), "File base\\core.dll is missing!");
    EXPECT_EQ(ReadAll(Installed("system/belongs/elsewhere.dat")), "keep me");
    EXPECT_FALSE(fs::exists(Installed("files")));
    EXPECT_TRUE(os.registry.empty());
    EXPECT_TRUE(ArchiveRequests().empty());
}

// A base file that is present but has different content is reported as damaged.
TEST_F(StartupAndInstall, DamagedBaseClientIsRefusedToo) {
    WriteFile(Installed("base/core.dll"), "not the base library");
    Run("Instaluj");
    EXPECT_EQ(window.LastStatus(), "File base\\core.dll is damaged!");
    EXPECT_FALSE(fs::exists(Installed("files")));
}

// The fake refuses to delete a file directly in system, so the folder deletion fails and the run
// stops before the list and the registry are written.
TEST_F(StartupAndInstall, UndeletableSystemFolderStopsBeforeListAndRegistry) {
    PlaceBaseClient();
    WriteFile(Installed("system/locked.dat"), "in use");
    os.undeletable = {InstallFolder() + "system\\locked.dat"};
    Run("Instaluj");
    EXPECT_EQ(window.LastStatus(), "Failed deleting system directory!");
    EXPECT_FALSE(fs::exists(Installed("files")));
    EXPECT_TRUE(os.registry.empty());
}

// With the host's files list removed, nothing reaches the registry.
TEST_F(StartupAndInstall, UnreachableListStopsTheInstallation) {
    fs::remove(scratch / "www/h/files");
    PlaceBaseClient();
    Run("Instaluj");
    EXPECT_EQ(window.LastStatus(), "File list not found!");
    EXPECT_TRUE(os.registry.empty());
}

// An interrupted installation: one file was not installed yet when the launcher ended.
TEST_F(StartupAndInstall, ResumeFetchesOnlyWhatIsNotInstalledAndFinishes) {
    InstallFresh();
    IniFile local(UnpackedFile(Installed("files")));
    // Sections are numbered from 0, so looping up to SectionCount finds the entry by its Sciezka
    // value.
    for (std::size_t k = 0; k < local.SectionCount(); ++k)
        if (local.ReadString(std::to_string(k), "Sciezka", "") == "data\\sub\\b.txt")
            local.WriteBool(std::to_string(k), "Zainstalowany", false);
    WriteFile(Installed("files"), Packed(local.Text()));
    fs::remove(Installed("data/sub/b.txt"));
    os.registry["Installed"] = std::uint32_t{0};
    // Counts the archive requests made so far, so that only the resume's fetches are compared.
    const std::size_t before = ArchiveRequests().size();

    Run("Serwer Aktualizacji");
    // The message is recorded as caption, flags and text. The window's default answer accepts the
    // resume question.
    EXPECT_THAT(window.Of("message "),
                ElementsAre("Vantora Starter 36 Do you want to resume the installation process?"));
    EXPECT_THAT(window.Statuses(), Contains("Resuming the installation..."));
    const auto requests = ArchiveRequests();
    // Exactly one archive is fetched, and its name carries the file's path with underscores
    // between the parts.
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_THAT(requests.back(), HasSubstr("data_sub_b.txt"));
    EXPECT_EQ(ReadAll(Installed("data/sub/b.txt")), "bee");
    EXPECT_EQ(std::get<std::uint32_t>(os.registry.at("Installed")), 1u);
    EXPECT_EQ(window.Calls().back(), "close");
    EXPECT_TRUE(fs::exists(Script()));
}

// Resuming re-checks the base file taken from the local list and stops without close when that
// file is missing.
TEST_F(StartupAndInstall, ResumeChecksTheBaseClientOfTheLocalList) {
    InstallFresh();
    os.registry["Installed"] = std::uint32_t{0};
    fs::remove(Installed("base/core.dll"));
    Run("Serwer Aktualizacji");
    EXPECT_EQ(window.LastStatus(), "File base\\core.dll is missing!");
    EXPECT_THAT(window.Calls(), Not(Contains("close")));
}

// Without write rights the resume shows a message instead of fetching anything, then closes the
// window.
TEST_F(StartupAndInstall, ResumeWithoutRightsAsksForAdministratorAndCloses) {
    InstallFresh();
    os.registry["Installed"] = std::uint32_t{0};
    os.writable = false;
    const std::size_t before = ArchiveRequests().size();
    Run("Serwer Aktualizacji");
    EXPECT_THAT(window.Of("message Starter "),
                ElementsAre("64 Install requires administrator rights!\r\nRestart Starter as administrator."));
    EXPECT_EQ(window.Calls().back(), "close");
    EXPECT_EQ(ArchiveRequests().size(), before);
}

// ---- The start-up decisions with the launcher's own version published

struct StartupCase {
    const char* name;
    std::function<void(StartupAndInstall&)> arrange;  // registry and local list
    std::vector<std::string> tail;  // the last window calls
    bool asked = false;  // the resume question was shown
};

// Exposes fixture members to the table's arrange functions, which receive a StartupAndInstall& and
// cast it back.
class StartupDecision : public StartupAndInstall, public ::testing::WithParamInterface<StartupCase> {
public:
    FakeOsServices& Os() { return os; }
    RecordingWindow& Window() { return window; }
    void LocalListFromHost() { WriteFile(Installed("files"), ReadAll(scratch / "www/h/files")); }
    // Marks the registry key present with Location set to the install folder, and writes Installed
    // only when a value is given.
    void Registry(std::optional<std::uint32_t> installed) {
        os.registryKey = true;
        os.registry["Location"] = InstallFolder();
        if (installed) os.registry["Installed"] = *installed;
    }
};

// The closing calls of a run that offers a fresh installation: install state, the ready status and
// a full 3 of 3 gauge.
const std::vector<std::string> kReady = {"install state", "status Starter ready for installation.",
                                         "steps 3/3 3 of 3 steps (100%)"};

// Only the last calls are compared, so each case states only how the run must end. The shared
// checks cover the links read from the info file and the purge of the host URL.
TEST_P(StartupDecision, FollowsTheRegistryAndTheLocalList) {
    PlaceBaseClient();
    GetParam().arrange(*this);
    Run("Serwer Aktualizacji");
    const auto calls = window.Calls();
    ASSERT_GE(calls.size(), GetParam().tail.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<std::ptrdiff_t>(GetParam().tail.size()), calls.end()),
              GetParam().tail);
    EXPECT_EQ(!window.Of("message ").empty(), GetParam().asked);
    EXPECT_EQ(window.Statuses().front(), "Loading...");
    EXPECT_EQ(state.updateHost, HostUrl());  // the line break after it is trimmed away
    EXPECT_EQ(state.website, "http://example.invalid/site");
    EXPECT_EQ(state.spareLink, "http://example.invalid/more");
    EXPECT_EQ(state.discord, "http://example.invalid/discord");
    EXPECT_THAT(os.Touched(), Contains("purge " + HostUrl()));
}

// Only Installed 1 with a local list reaches the start state. A missing key or a missing list
// offers installation. Installed 0 with a list asks to resume, and answering no offers
// installation. A key without Installed stops at 2 of 3.
INSTANTIATE_TEST_SUITE_P(
    Table, StartupDecision,
    ::testing::Values(StartupCase{"no_key", [](StartupAndInstall&) {}, kReady},
                      StartupCase{"installed_with_list",
                                  [](StartupAndInstall& t) {
                                      auto& d = static_cast<StartupDecision&>(t);
                                      d.Registry(1);
                                      d.LocalListFromHost();
                                  },
                                  {"start state", "status All updates installed.", "link report", "history report"}},
                      StartupCase{"installed_without_list",
                                  [](StartupAndInstall& t) { static_cast<StartupDecision&>(t).Registry(1); }, kReady},
                      StartupCase{"half_installed_declined",
                                  [](StartupAndInstall& t) {
                                      auto& d = static_cast<StartupDecision&>(t);
                                      d.Registry(0);
                                      d.LocalListFromHost();
                                      d.Window().answer = kIdNo;
                                  },
                                  kReady, true},
                      StartupCase{"half_installed_without_list",
                                  [](StartupAndInstall& t) { static_cast<StartupDecision&>(t).Registry(0); }, kReady},
                      StartupCase{"key_without_installed_value",
                                  [](StartupAndInstall& t) { static_cast<StartupDecision&>(t).Registry(std::nullopt); },
                                  {"steps 2/3 2 of 3 steps (66%)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the bootstrap file the run stops right after Loading...
TEST_F(StartupAndInstall, UnreachableBootstrapShowsTheServerWasNotFound) {
    fs::remove(scratch / "www/starter/host");
    Run("Serwer Aktualizacji");
    EXPECT_THAT(window.Statuses(), ElementsAre("Loading...", "The update server was not found!"));
}

// Without the host's info file the run never reaches the install state.
TEST_F(StartupAndInstall, MissingVersionFileFailsTheVersionCheck) {
    fs::remove(scratch / "www/h/info");
    Run("Serwer Aktualizacji");
    EXPECT_EQ(window.LastStatus(), "Checking the Starter version has failed!");
    EXPECT_THAT(window.Calls(), Not(Contains("install state")));
}

// ---- Self-update

TEST_F(StartupAndInstall, OtherVersionReplacesTheLauncherThroughTheScript) {
    // A published launcher of another version is downloaded into dl/starter. The script waits for
    // the running file to go, renames starter into its place and starts it.
    WriteFile(scratch / "newer.exe", "the newer launcher");
    Publish("9.9.9.9", scratch / "newer.exe");
    Run("Serwer Aktualizacji");
    EXPECT_THAT(window.Statuses(), Contains("Updating the Starter..."));
    EXPECT_EQ(ReadAll(scratch / "dl/starter"), "the newer launcher");
    EXPECT_EQ(window.Calls().back(), "close");
    const std::string F = RunningFolder();
    EXPECT_EQ(ReadAll(Script()),
              "chcp 1250\r\n"
              ":repeat\r\n"
              "DEL \"" +
                  F +
                  "Tirnavel Vantora - Starter.exe\"\r\n"
                  "IF Exist \"" +
                  F +
                  "Tirnavel Vantora - Starter.exe\" GoTo repeat\r\n"
                  "RENAME \"" +
                  F +
                  "starter\" \"Tirnavel Vantora - Starter.exe\"\r\n"
                  "Start \"Starter\" \"" +
                  F +
                  "Tirnavel Vantora - Starter.exe\"\r\n"
                  "DEL \"" +
                  F + "del.bat\"\r\n");
}

// Without rights only the message appears: no updating status, no script, and the window closes.
TEST_F(StartupAndInstall, SelfUpdateWithoutRightsAsksForAdministratorAndCloses) {
    WriteFile(scratch / "newer.exe", "the newer launcher");
    Publish("9.9.9.9", scratch / "newer.exe");
    os.writable = false;
    Run("Serwer Aktualizacji");
    EXPECT_THAT(
        window.Of("message Starter "),
        ElementsAre("64 Updating the Starter requires administrator rights!\r\nRestart Starter as administrator."));
    EXPECT_EQ(window.Calls().back(), "close");
    EXPECT_THAT(window.Statuses(), Not(Contains("Updating the Starter...")));
    EXPECT_FALSE(fs::exists(Script()));
}

// arrange routes the fault server's starter archive, or leaves it unrouted, and may put a file in
// the running folder first.
struct BadLauncher {
    const char* name;
    std::function<void(FaultHttpServer&, const fs::path& running)> arrange;
    std::string status;
};

class SelfUpdateFailure : public ::testing::TestWithParam<BadLauncher> {};

TEST_P(SelfUpdateFailure, WritesNoScriptAndKeepsTheWindowOpen) {
    vantora::test::TestFolder scratch;
    FaultHttpServer server;
    server.Route("/starter/host", FaultReply::Ok(Packed(server.url() + "h/")));
    server.Route("/h/info", FaultReply::Ok(Packed("9.9.9.9\r\nsite\r\nmore\r\n")));
    const fs::path running = scratch / "dl";
    WriteFile(running / std::string(kLauncherFileName), kLauncherBytes);
    GetParam().arrange(server, running);
    FakeOsServices os;
    os.executablePath = running.string() + "/" + std::string(kLauncherFileName);
    RecordingWindow window;
    ProcessState state;
    UpdateWorker worker(window, os, state, server.url() + "starter/host");
    worker.tryb = "Serwer Aktualizacji";
    worker.Execute();
    EXPECT_EQ(window.LastStatus(), GetParam().status);
    EXPECT_FALSE(fs::exists(running / "del.bat"));
    EXPECT_THAT(window.Calls(), Not(Contains("close")));
    EXPECT_EQ(ReadAll(running / std::string(kLauncherFileName)), kLauncherBytes);
}

// A missing archive fails the download. Garbage, an archive without starter, an empty starter, or
// a stale starter with none inside all fail the update itself.
INSTANTIATE_TEST_SUITE_P(
    Table, SelfUpdateFailure,
    ::testing::Values(
        BadLauncher{"archive_missing", [](FaultHttpServer&, const fs::path&) {}, "Starter download failed!"},
        BadLauncher{"not_an_archive",
                    [](FaultHttpServer& s, const fs::path&) { s.Route("/h/starter", FaultReply::Ok("garbage")); },
                    "Starter update failed!"},
        BadLauncher{"no_starter_inside",
                    [](FaultHttpServer& s, const fs::path&) {
                        s.Route("/h/starter", FaultReply::Ok(Zip("readme.txt", "no launcher here")));
                    },
                    "Starter update failed!"},
        BadLauncher{
            "empty_starter",
            [](FaultHttpServer& s, const fs::path&) { s.Route("/h/starter", FaultReply::Ok(Zip("starter", ""))); },
            "Starter update failed!"},
        BadLauncher{"stale_starter_and_none_inside",
                    [](FaultHttpServer& s, const fs::path& running) {
                        // The stale dl/starter must not be taken for a freshly extracted launcher.
                        WriteFile(running / "starter", "left by an earlier attempt");
                        s.Route("/h/starter", FaultReply::Ok(Zip("readme.txt", "no launcher here")));
                    },
                    "Starter update failed!"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The version file as the start-up check reads it

struct VersionFileCase {
    const char* name;
    std::string info;  // unpacked text; "@" stands for this launcher's version
    std::string lastStatus;
    std::string discord;
    std::string votes;
};

class VersionFile : public ::testing::TestWithParam<VersionFileCase> {};

// The bootstrap line has a leading blank and a trailing CRLF, and both are trimmed from
// updateHost. Lines four and five of the info file become discord and voteList when present.
TEST_P(VersionFile, DecidesAndKeepsTheLinks) {
    std::string info = GetParam().info;
    // Only the first @ is replaced.
    if (const auto at = info.find('@'); at != std::string::npos) info.replace(at, 1, kLauncherVersion);
    FaultHttpServer server;
    server.Route("/starter/host", FaultReply::Ok(Packed(" " + server.url() + "h/\r\n")));
    server.Route("/h/info", FaultReply::Ok(Packed(info)));
    vantora::test::TestFolder scratch;
    FakeOsServices os;
    os.executablePath = scratch.path().string() + "/" + std::string(kLauncherFileName);
    RecordingWindow window;
    ProcessState state;
    UpdateWorker worker(window, os, state, server.url() + "starter/host");
    worker.tryb = "Serwer Aktualizacji";
    worker.Execute();
    EXPECT_EQ(window.LastStatus(), GetParam().lastStatus);
    EXPECT_EQ(state.updateHost, server.url() + "h/");
    EXPECT_EQ(state.discord, GetParam().discord);
    EXPECT_EQ(state.voteList, GetParam().votes);
}

// Fewer than three lines fails the version check. A blank after the version makes it differ from
// this launcher's version, so a self-update is tried and fails, because no starter archive is
// routed.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionFile,
    ::testing::Values(
        VersionFileCase{"three_lines", "@\r\nsite\r\nmore", "Starter ready for installation.", "", ""},
        VersionFileCase{"four_lines", "@\r\nsite\r\nmore\r\ndisc\r\n", "Starter ready for installation.", "disc", ""},
        VersionFileCase{"five_lines", "@\nsite\nmore\ndisc\na;b\n", "Starter ready for installation.", "disc", "a;b"},
        VersionFileCase{"version_with_a_trailing_blank", "@ \r\nsite\r\nmore\r\n", "Starter download failed!", "", ""},
        VersionFileCase{"two_lines", "@\r\nsite\r\n", "Checking the Starter version has failed!", "", ""},
        VersionFileCase{"empty", "", "Checking the Starter version has failed!", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The restart scripts' texts

struct AwkwardFolder {
    const char* name;
    std::string folder;  // as the program holds it
    std::string written;  // as the script writes it
};

class ScriptFolders : public ::testing::TestWithParam<AwkwardFolder> {};

// Folders go into the scripts verbatim, except that each % is doubled. Blanks, parentheses, &, ^
// and quotes are all left as they are inside the double quotes.
TEST_P(ScriptFolders, OnlyPercentSignsAreDoubled) {
    const std::string& F = GetParam().folder;
    const std::string& W = GetParam().written;
    EXPECT_EQ(BatchPathText(F), W);
    EXPECT_EQ(SelfUpdateScript(F), "chcp 1250\r\n:repeat\r\nDEL \"" + W +
                                       "Tirnavel Vantora - Starter.exe\"\r\nIF Exist \"" + W +
                                       "Tirnavel Vantora - Starter.exe\" GoTo repeat\r\nRENAME \"" + W +
                                       "starter\" \"Tirnavel Vantora - Starter.exe\"\r\nStart \"Starter\" \"" + W +
                                       "Tirnavel Vantora - Starter.exe\"\r\nDEL \"" + W + "del.bat\"\r\n");
    // When the running and install folders are the same, the restart script has no wait-and-delete
    // loop.
    EXPECT_EQ(InstallRestartScript(F, F), "chcp 1250\r\nStart \"Starter\" \"" + W +
                                              "Tirnavel Vantora - Starter.exe\"\r\nDEL \"" + W + "del.bat\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptFolders,
                         ::testing::Values(AwkwardFolder{"plain", "C:\\Games\\", "C:\\Games\\"},
                                           AwkwardFolder{"blanks_and_x86", "C:\\Program Files (x86)\\Tirnavel\\",
                                                         "C:\\Program Files (x86)\\Tirnavel\\"},
                                           AwkwardFolder{"ampersand_caret_quote", "D:\\R&D ^x 'q'\\",
                                                         "D:\\R&D ^x 'q'\\"},
                                           AwkwardFolder{"percent", "D:\\100% Games\\", "D:\\100%% Games\\"},
                                           AwkwardFolder{"variable_lookalike", "D:\\%PATH%\\", "D:\\%%PATH%%\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantora::update
