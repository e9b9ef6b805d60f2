// The update and repair phases end to end: a real update host (starter-host publish
// served by a private nginx), or a fault-injecting server for what no honest host sends;
// a recording window, the OS-services fake and a scratch install folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CRCUnit.h"
#include "FakeOsServices.h"
#include "FaultHttpServer.h"
#include "HostLayout.h"
#include "NginxServer.h"
#include "PackedText.h"
#include "PhaseTestSupport.h"
#include "Publisher.h"
#include "RecordingWindow.h"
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
using test::SumOf;
using test::UnpackedFile;
using test::WriteFile;
using test::Zip;
using ::testing::HasSubstr;
using ::testing::Not;

// A worker whose phases the test calls on its own thread; it records every flush range.
class TestWorker : public UpdateWorker {
public:
    using UpdateWorker::UpdateWorker;
    // Holds one (first, last) pair per call of ZapiszZainstalowane, in call order. Only the test
    // clears it, so a test that wants the ranges of one walk alone must empty it first.
    std::vector<std::pair<int, int>> flushes;

protected:
    // Records the range before handing on to the base class, so the worker's own behaviour and
    // return value stay as they are while the flush test reads the exact sequence of ranges.
    bool ZapiszZainstalowane(std::int32_t first, std::int32_t last) override {
        flushes.emplace_back(first, last);
        return UpdateWorker::ZapiszZainstalowane(first, last);
    }
};

// The install folder and the pieces every phase runs against.
class Phases : public ::testing::Test {
protected:
    // Creates scratch/inst before any test runs. It hands the worker that folder with a trailing
    // slash as part of the string.
    Phases() {
        fs::create_directories(scratch / "inst");
        state.installFolder = (scratch / "inst").string() + "/";
    }
    // Builds install paths with forward slashes through std::filesystem, while list entries and
    // status texts use backslashes, e.g. data\sub\b.txt on disk is Installed("data/sub/b.txt").
    fs::path Installed(const std::string& relative) { return scratch / "inst" / relative; }
    // The local list is the packed file "files" in the install folder; reading it goes through
    // UnpackedFile, and writing it goes through Packed.
    std::string LocalListText() { return UnpackedFile(Installed("files")); }
    void WriteLocalList(const std::string& text) { WriteFile(Installed("files"), Packed(text)); }
    // Reaches the repair phase by setting tryb to "Napraw" and running Execute, rather than
    // calling a phase method directly as the update-search tests do.
    void Repair() {
        worker.tryb = "Napraw";
        worker.Execute();
    }

    // Members are built in declaration order, so scratch, os, window and state all exist before
    // worker takes references to window, os and state.
    vantora::test::TestFolder scratch;
    FakeOsServices os;
    RecordingWindow window;
    ProcessState state;
    TestWorker worker{window, os, state};
};

// ---- Against a published host served by nginx

class PublishedHost : public Phases {
protected:
    // server is built after the base Phases, so scratch is already there; nginx serves
    // scratch/www, and Publish writes into its h subfolder.
    PublishedHost() : server(scratch / "www") {
        // Five client files: the two under system become required entries through
        // options.required, and the other three become downloadable archives, which is why the
        // tests count three fetches but five steps in a repair.
        WriteFile(scratch / "client/system/TN.exe", "base client executable");
        WriteFile(scratch / "client/system/base.dll", "base library");
        WriteFile(scratch / "client/data/a.bin", std::string(70000, 'a'));
        WriteFile(scratch / "client/data/sub/b.txt", "bee");
        WriteFile(scratch / "client/readme.txt", "read me");
        // Publishing first means the host list exists before updateHost points the worker at it.
        Publish();
        state.updateHost = HostUrl();
    }
    // The trailing "h/" matches the outDir that Publish writes to, so list and archive URLs
    // resolve under the same folder.
    std::string HostUrl() { return server.url() + "h/"; }
    // Each call regenerates the host from the current client folder; tests edit or remove a client
    // file and call it again to produce a new build.
    void Publish() {
        host::PublishOptions options;
        options.clientDir = scratch / "client";
        options.outDir = scratch / "www/h";
        options.hostUrl = HostUrl();
        options.launcherVersion = std::string(host::kBuiltInLauncherVersion);
        options.website = "http://example.invalid/";
        options.furtherAddress = "http://example.invalid/more";
        options.required = {"system"};
        host::Publish(options);
    }
    // Copies the base client (the required files) into the install folder and installs.
    void InstallEverything() {
        WriteFile(Installed("system/TN.exe"), "base client executable");
        WriteFile(Installed("system/base.dll"), "base library");
        ASSERT_TRUE(worker.Lista().WczytajListe());
        ASSERT_TRUE(worker.SprawdzWymagane());
        // On failure the last status is streamed, naming the step that stopped the download.
        ASSERT_TRUE(worker.PobierzPliki()) << window.LastStatus();
    }
    // Counts the archive fetches seen by nginx through the shared helper; tests compare counts
    // taken before and after a phase to see how many files one phase fetched.
    std::vector<std::string> ArchiveRequests() { return test::ArchiveRequests(server); }

    vantora::test::NginxServer server;
};

TEST_F(PublishedHost, InstallsEveryDownloadableFileAndMarksItInTheLocalList) {
    InstallEverything();
    EXPECT_EQ(ReadAll(Installed("data/a.bin")), std::string(70000, 'a'));
    EXPECT_EQ(ReadAll(Installed("data/sub/b.txt")), "bee");
    EXPECT_EQ(ReadAll(Installed("readme.txt")), "read me");
    // Three fetches, one per downloadable file: a.bin, sub/b.txt and readme.txt; the system files
    // are required and never fetched.
    EXPECT_EQ(ArchiveRequests().size(), 3u);
    // The progress labels count only downloadable entries, from 0 of 3 to 3 of 3.
    EXPECT_EQ(window.Labels().front(), "0 of 3 steps (0%)");
    EXPECT_EQ(window.Labels().back(), "3 of 3 steps (100%)");
    EXPECT_THAT(window.Statuses(), ::testing::Contains("Downloading data\\a.bin"));
    const IniFile local(LocalListText());
    // Sections are named by index, "0", "1", and so on. Each one must be marked Zainstalowany
    // exactly when it is not Wymagany, so required entries stay unmarked after a full install.
    for (std::size_t k = 0; k < local.SectionCount(); ++k) {
        const std::string section = std::to_string(k);
        EXPECT_EQ(local.ReadBool(section, "Zainstalowany", false), !local.ReadBool(section, "Wymagany", false))
            << local.ReadString(section, "Sciezka", "");
    }
}

TEST_F(PublishedHost, UpdateSearchFetchesOnlyTheChangedFileThenRunsBothReports) {
    InstallEverything();
    const std::size_t before = ArchiveRequests().size();
    // Only b.txt changes between the two builds, so exactly one more archive request is expected.
    WriteFile(scratch / "client/data/sub/b.txt", "bee, version two");
    Publish();
    window.Clear();
    worker.SzukajAktualizacji();
    const auto requests = ArchiveRequests();
    ASSERT_EQ(requests.size(), before + 1);
    // The archive for data\sub\b.txt has data_sub_b.txt in its request path; the halfway test
    // finds the same archive on disk by this substring.
    EXPECT_THAT(requests.back(), HasSubstr("data_sub_b.txt"));
    EXPECT_EQ(ReadAll(Installed("data/sub/b.txt")), "bee, version two");
    const auto calls = window.Calls();
    // Checked first because the comparison below takes calls.end() - 4, which needs at least four
    // calls.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(calls.end() - 4, calls.end()),
        (std::vector<std::string>{"start state", "status All updates installed.", "link report", "history report"}));
}

TEST_F(PublishedHost, AnUpdateThatStoppedHalfwayIsFinishedByTheNextSearch) {
    InstallEverything();
    WriteFile(scratch / "client/data/sub/b.txt", "bee, version two");
    Publish();
    fs::path archive;
    for (const auto& item : fs::directory_iterator(scratch / "www/h"))
        if (item.path().filename().string().find("data_sub_b.txt") != std::string::npos) archive = item.path();
    ASSERT_FALSE(archive.empty());
    // Moving the archive aside makes its fetch fail with the host list already replaced, so the
    // second search must still see b.txt as not yet installed.
    fs::rename(archive, archive.string() + ".away");  // the first search fails on that file
    worker.SzukajAktualizacji();
    EXPECT_EQ(window.LastStatus(), "Error while downloading data\\sub\\b.txt");
    fs::rename(archive.string() + ".away", archive);
    worker.SzukajAktualizacji();
    EXPECT_EQ(window.LastStatus(), "All updates installed.");
    EXPECT_EQ(ReadAll(Installed("data/sub/b.txt")), "bee, version two");
}

// Since the build of a.bin is unchanged, the search keeps it installed without reading the disk.
// readme.txt has left the host list, so it is removed from state and the local list, but its file
// is kept.
TEST_F(PublishedHost, UpdateSearchTrustsAnUnchangedBuildAndDropsEntriesNoLongerListed) {
    InstallEverything();
    fs::remove(scratch / "client/readme.txt");
    Publish();
    // Written after the install and with no republish of a.bin, so a search that compared content
    // would have to fetch it again.
    WriteFile(Installed("data/a.bin"), "damaged but same build");
    worker.SzukajAktualizacji();
    EXPECT_EQ(window.LastStatus(), "All updates installed.");
    EXPECT_EQ(ReadAll(Installed("data/a.bin")), "damaged but same build");  // only a repair looks at the disk
    for (const TInstalacja& entry : state.instalacja) EXPECT_NE(entry.Sciezka, "readme.txt");
    EXPECT_THAT(LocalListText(), Not(HasSubstr("readme.txt")));
    EXPECT_TRUE(fs::exists(Installed("readme.txt")));  // no longer managed, not deleted
}

TEST_F(PublishedHost, RepairRestoresADamagedFileAndPicksUpAChangedBuild) {
    InstallEverything();
    // Damage on disk plus a new build of another file: repair must fetch both, hence before + 2.
    WriteFile(Installed("data/a.bin"), "damaged");
    WriteFile(scratch / "client/readme.txt", "read me, build two");
    Publish();
    const std::size_t before = ArchiveRequests().size();
    window.Clear();
    Repair();
    EXPECT_EQ(window.LastStatus(), "All files correct.");
    EXPECT_EQ(ReadAll(Installed("data/a.bin")), std::string(70000, 'a'));
    EXPECT_EQ(ReadAll(Installed("readme.txt")), "read me, build two");
    EXPECT_EQ(ArchiveRequests().size(), before + 2);
    const auto statuses = window.Statuses();
    EXPECT_EQ(statuses.front(), "Checking files...");
    // Repair walks the required system files too, announcing each with a Checking status.
    EXPECT_THAT(statuses, ::testing::Contains("Checking system\\TN.exe"));
    EXPECT_THAT(statuses, ::testing::Contains("Repairing files..."));
    const auto labels = window.Labels();
    EXPECT_EQ(labels.front(), "0 of 5 steps (0%)");  // every entry, required ones included
    EXPECT_THAT(labels, ::testing::Contains("5 of 5 steps (100%)"));
    EXPECT_THAT(window.Calls(), ::testing::Contains("start state"));
}

// A changed build whose new content is already on disk is found correct without a fetch;
// an entry the new list no longer names only advances the step and leaves the list.
TEST_F(PublishedHost, RepairFindsNewContentOnDiskAndDropsEntriesNoLongerListed) {
    // b.txt gets a new build whose content is already on disk, and readme.txt is removed from the
    // host so repair must drop it.
    InstallEverything();
    WriteFile(scratch / "client/data/sub/b.txt", "bee, build two");
    fs::remove(scratch / "client/readme.txt");
    Publish();
    WriteFile(Installed("data/sub/b.txt"), "bee, build two");
    const std::size_t before = ArchiveRequests().size();
    window.Clear();
    Repair();
    EXPECT_EQ(window.LastStatus(), "All files correct.");
    EXPECT_EQ(ArchiveRequests().size(), before);
    // The Downloading status for b.txt still appears even though no archive is fetched, because
    // the on-disk content is found correct at that step.
    EXPECT_THAT(window.Statuses(), ::testing::Contains("Downloading data\\sub\\b.txt"));
    EXPECT_THAT(window.Statuses(), ::testing::Contains("Checking readme.txt"));
    EXPECT_THAT(window.Labels(), ::testing::Contains("5 of 5 steps (100%)"));
    EXPECT_THAT(LocalListText(), Not(HasSubstr("readme.txt")));
    // Four entries remain: the two required system files, a.bin and b.txt.
    EXPECT_EQ(state.instalacja.size(), 4u);
}

// With every file matching its list entry, repair shows its success status without a single
// archive request.
TEST_F(PublishedHost, RepairOfAnIntactInstallationFetchesNothing) {
    InstallEverything();
    const std::size_t before = ArchiveRequests().size();
    Repair();
    EXPECT_EQ(window.LastStatus(), "All files correct.");
    EXPECT_EQ(ArchiveRequests().size(), before);
}

TEST_F(PublishedHost, AFileAlreadyCorrectOnDiskIsMarkedWithoutAFetch) {
    // a.bin is placed with the published content before the install, so only b.txt and readme.txt
    // are fetched; a.bin is still announced with a Downloading status.
    WriteFile(Installed("data/a.bin"), std::string(70000, 'a'));
    InstallEverything();
    EXPECT_EQ(ArchiveRequests().size(), 2u);
    EXPECT_THAT(window.Statuses(), ::testing::Contains("Downloading data\\a.bin"));
}

// A list write that fails stops the phase at once, whether it is the new list itself or a
// flush of installed marks after a fetched file; the list on disk still unpacks, and the
// next run of the same phase finishes the job.
struct ListWriteFailure {
    // Shown only as the case label.
    const char* name;
    // Selects the repair phase instead of the update search.
    bool repair;
    int writesBeforeRefusal;  // the new list is the first write, the first flush the second
};

// Runs each write-failure case on a published host, through either repair or the update search,
// chosen by the parameter.
class ListWriteFailures : public PublishedHost, public ::testing::WithParamInterface<ListWriteFailure> {
protected:
    void RunPhase() {
        // Clearing first means LastStatus and Calls describe this run only, not the install or an
        // earlier run.
        window.Clear();
        if (GetParam().repair)
            Repair();
        else
            worker.SzukajAktualizacji();
    }
};

TEST_P(ListWriteFailures, StopThePhaseAndTheNextRunFinishesIt) {
    InstallEverything();
    WriteFile(scratch / "client/data/sub/b.txt", "bee, version two");
    Publish();
    int writes = 0;
    // Every replace attempt bumps the counter, and refusal starts once it passes the limit. With a
    // limit of 1, the first write (1 > 1 is false) goes through and the second (2 > 1) is refused.
    os.refuseReplace = [&](const std::string&) { return ++writes > GetParam().writesBeforeRefusal; };
    RunPhase();
    EXPECT_EQ(window.LastStatus(), "Failed to write file list!");
    // The phase stops before it reaches the start state call, which successful runs emit near the
    // end.
    EXPECT_THAT(window.Calls(), Not(::testing::Contains("start state")));
    // However the phase stopped, the list left on disk must still unpack and parse as an IniFile.
    EXPECT_NO_THROW(IniFile{LocalListText()});

    // With the hook cleared, every replace goes through, so the rerun can finish the job the
    // refused run left behind.
    os.refuseReplace = nullptr;
    RunPhase();
    EXPECT_EQ(window.LastStatus(), GetParam().repair ? "All files correct." : "All updates installed.");
    EXPECT_EQ(ReadAll(Installed("data/sub/b.txt")), "bee, version two");
}

// Two phases times two write points. A limit of 0 refuses the new list itself, and a limit of 1
// refuses the first flush after a fetched file.
INSTANTIATE_TEST_SUITE_P(Phases, ListWriteFailures,
                         ::testing::Values(ListWriteFailure{"update search, new list", false, 0},
                                           ListWriteFailure{"update search, first flush", false, 1},
                                           ListWriteFailure{"repair, checked list", true, 0},
                                           ListWriteFailure{"repair, first flush", true, 1}));

// ---- The failure tables, against a server that hands out exactly what each case needs

struct FetchFailure {
    const char* name;
    // Runs before the entry is copied into state; it can replace the archive route, change the OS
    // fake, or edit the entry.
    std::function<void(FaultHttpServer&, FakeOsServices&, TInstalacja&)> arrange;
    std::string status;  // the last status shown
};

class PobierzPlikiFailures : public Phases, public ::testing::WithParamInterface<FetchFailure> {};

TEST_P(PobierzPlikiFailures, StopWithTheirStatus) {
    // The entry's Lokalizacja is the fault server's root and its Nazwa is a.zip, so its archive is
    // fetched from the route "/a.zip".
    FaultHttpServer server;
    const std::string content = "the file's content";
    TInstalacja entry;
    entry.Nazwa = "a.zip";
    entry.Sciezka = "data\\a.bin";
    entry.Lokalizacja = server.url();
    // The checksum matches the packed content, so the default route would succeed; each case
    // breaks one thing.
    entry.Suma = SumOf(content);
    server.Route("/a.zip", FaultReply::Ok(Zip("data/a.bin", content)));
    GetParam().arrange(server, os, entry);
    state.instalacja = {entry};
    // A one-section local list is written so the test can check that a failed fetch leaves the
    // file byte for byte as it was.
    WriteLocalList("[0]\r\nSciezka=" + entry.Sciezka + "\r\n");
    const std::string listBefore = ReadAll(Installed("files"));

    EXPECT_FALSE(worker.PobierzPliki());
    EXPECT_EQ(window.LastStatus(), GetParam().status);
    EXPECT_FALSE(state.instalacja[0].Zainstalowany);
    // Nothing is flushed on failure: the entry stays unmarked and the list on disk is unchanged.
    EXPECT_EQ(ReadAll(Installed("files")), listBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PobierzPlikiFailures,
    ::testing::Values(
        FetchFailure{"archive missing",
                     [](FaultHttpServer& s, FakeOsServices&, TInstalacja&) {
                         FaultReply reply = FaultReply::Ok("not here");
                         reply.status = 404;
                         s.Route("/a.zip", reply);
                     },
                     "Error while downloading data\\a.bin"},
        FetchFailure{"archive 500",
                     [](FaultHttpServer& s, FakeOsServices&, TInstalacja&) {
                         FaultReply reply = FaultReply::Ok("x");
                         reply.status = 500;
                         s.Route("/a.zip", reply);
                     },
                     "Error while downloading data\\a.bin"},
        FetchFailure{"archive cut short",
                     [](FaultHttpServer& s, FakeOsServices&, TInstalacja&) {
                         FaultReply reply = FaultReply::Ok(Zip("data/a.bin", std::string(50000, 'z')));
                         // Only the first 100 bytes of a 50000-byte archive are sent, so the body
                         // ends early.
                         reply.sendBytes = 100;
                         s.Route("/a.zip", reply);
                     },
                     "Error while downloading data\\a.bin"},
        FetchFailure{"archive declares 3 GB",
                     [](FaultHttpServer& s, FakeOsServices&, TInstalacja&) {
                         FaultReply reply = FaultReply::Ok("PK");
                         // The declared length is 3 × 1024³ bytes while the body is two bytes.
                         reply.contentLength = "3221225472";
                         s.Route("/a.zip", reply);
                     },
                     "Error while downloading data\\a.bin"},
        FetchFailure{"archive is garbage",
                     [](FaultHttpServer& s, FakeOsServices&, TInstalacja&) {
                         s.Route("/a.zip", FaultReply::Ok("this is not an archive"));
                     },
                     "Error extracting file a.zip"},
        FetchFailure{"archive under another password",
                     [](FaultHttpServer& s, FakeOsServices&, TInstalacja&) {
                         s.Route("/a.zip", FaultReply::Ok(Zip("data/a.bin", "the file's content", "other")));
                     },
                     "Error extracting file a.zip"},
        FetchFailure{"archive holds another path",
                     [](FaultHttpServer& s, FakeOsServices&, TInstalacja&) {
                         // The archive unpacks but holds a different path, so the expected file is
                         // not found afterwards.
                         s.Route("/a.zip", FaultReply::Ok(Zip("data/other.bin", "the file's content")));
                     },
                     "File data\\a.bin is missing!"},
        FetchFailure{"checksum differs", [](FaultHttpServer&, FakeOsServices&, TInstalacja& e) { e.Suma += 1; },
                     "File data\\a.bin is corrupted!"},
        FetchFailure{"absolute path",
                     [](FaultHttpServer&, FakeOsServices&, TInstalacja& e) { e.Sciezka = "/etc/hostile.bin"; },
                     "Error while downloading /etc/hostile.bin"},
        FetchFailure{"parent segments",
                     [](FaultHttpServer&, FakeOsServices&, TInstalacja& e) { e.Sciezka = "data\\..\\..\\hostile.bin"; },
                     "Error while downloading data\\..\\..\\hostile.bin"},
        FetchFailure{"drive prefix",
                     [](FaultHttpServer&, FakeOsServices&, TInstalacja& e) { e.Sciezka = "C:\\hostile.bin"; },
                     "Error while downloading C:\\hostile.bin"},
        FetchFailure{"UNC prefix",
                     [](FaultHttpServer&, FakeOsServices&, TInstalacja& e) { e.Sciezka = "\\\\server\\share\\x"; },
                     "Error while downloading \\\\server\\share\\x"}));

TEST_F(Phases, NoRightsAskForAdministratorAndCloseTheWindow) {
    // One entry that is neither required nor installed, so there is something to download once the
    // rights check passes.
    state.instalacja.resize(1);
    state.instalacja[0].Sciezka = "a";
    os.writable = false;
    EXPECT_FALSE(worker.PobierzPliki());
    EXPECT_EQ(window.Of("message "),
              std::vector<std::string>{"Starter 64 Updating requires administrator rights!\r\nRestart Starter as "
                                       "administrator."});
    // After the administrator message the window is closed as the last call, and no status is ever
    // shown.
    EXPECT_EQ(window.Calls().back(), "close");
    EXPECT_TRUE(window.Statuses().empty());
}

TEST_F(Phases, HostilePathsTouchNothing) {
    FaultHttpServer server;
    state.updateHost = server.url();
    // Each path either climbs out of the install folder or names a root, drive or share;
    // scratch/outside.bin sits one level above inst.
    const std::vector<std::string> hostile = {"..\\outside.bin", "C:\\outside.bin", "\\outside.bin",
                                              "\\\\host\\share\\outside.bin", "data\\..\\..\\outside.bin"};
    WriteFile(scratch / "outside.bin", "must stay");
    // Builds five list sections with the same archive name and location, so that required and
    // downloadable variants differ only in the Wymagany flag.
    const auto listOf = [&](bool required) {
        std::string list;
        for (std::size_t k = 0; k < hostile.size(); ++k)
            list += "[" + std::to_string(k) + "]\r\nSciezka=" + hostile[k] + "\r\nWymagany=" + (required ? "1" : "0") +
                    "\r\nNazwa=x.zip\r\nLokalizacja=" + server.url() + "\r\n";
        return list;
    };
    WriteLocalList(listOf(true));
    ASSERT_TRUE(worker.Lista().WczytajListe());
    EXPECT_FALSE(worker.SprawdzWymagane());
    // The required check stops at the first entry as missing, even though a file does exist at
    // scratch/outside.bin.
    EXPECT_EQ(window.LastStatus(), "File ..\\outside.bin is missing!");

    // The host serves the same paths as downloadable entries, so repair and the search both get to
    // the download step.
    server.Route("/files", FaultReply::Ok(Packed(listOf(false))));
    WriteLocalList(listOf(false));
    Repair();  // checks nothing on disk for them; the download then refuses the first
    EXPECT_EQ(window.LastStatus(), "Error while downloading ..\\outside.bin");
    // The update search keeps them unmarked (they never were installed), and the download
    // refuses them again without a fetch.
    worker.SzukajAktualizacji();
    EXPECT_EQ(window.LastStatus(), "Error while downloading ..\\outside.bin");
    // None of the file paths recorded by the OS fake may mention outside, and the real file keeps
    // its content.
    for (const std::string& touched : os.Touched()) EXPECT_THAT(touched, Not(HasSubstr("outside"))) << touched;
    EXPECT_EQ(ReadAll(scratch / "outside.bin"), "must stay");
    // The refusal happens before any fetch: x.zip is never requested.
    EXPECT_THAT(server.Requests(), Not(::testing::Contains("/x.zip")));
}

TEST_F(Phases, ListFailuresOfTheUpdateSearchAndTheRepairKeepTheLocalList) {
    FaultHttpServer server;
    state.updateHost = server.url();
    // A local list with one installed entry; each bad host list must leave these exact bytes in
    // place.
    WriteLocalList("[0]\r\nSciezka=a\r\nZainstalowany=1\r\n");
    const std::string before = ReadAll(Installed("files"));
    FaultReply huge = FaultReply::Ok("x");
    huge.contentLength = "3221225472";
    FaultReply cut = FaultReply::Ok(Packed(std::string(5000, 'q')));
    cut.sendBytes = 20;
    std::string bigText = "[0]\r\n";
    // A thousand keys make a packed body large enough that cutting 30 bytes off its end damages
    // it; the values run up to 999 × 7919 = 7911081.
    for (int i = 0; i < 1000; ++i) bigText += "Key" + std::to_string(i) + "=" + std::to_string(i * 7919) + "\r\n";
    const std::string packedBig = Packed(bigText);
    // The first case runs before any route is set, so the fetch of /files gets no list.
    for (const auto& [name, reply] : std::vector<std::pair<std::string, std::optional<FaultReply>>>{
             {"unreachable", std::nullopt},
             {"garbage", FaultReply::Ok("garbage instead of a packed list")},
             {"damaged body", FaultReply::Ok(packedBig.substr(0, packedBig.size() - 30))},
             {"3 GB", huge},
             {"cut short", cut}}) {
        if (reply) server.Route("/files", *reply);
        // Each bad list is tried against both phases, and both must report the same missing-list
        // status.
        for (const bool repair : {false, true}) {
            window.Clear();
            if (repair)
                Repair();
            else
                worker.SzukajAktualizacji();
            EXPECT_EQ(window.LastStatus(), "File list not found!") << name << (repair ? " repair" : " update");
            EXPECT_EQ(ReadAll(Installed("files")), before) << name;
        }
    }
}

TEST_F(Phases, UnwritableListStopsTheUpdateSearch) {
    FaultHttpServer server;
    state.updateHost = server.url();
    server.Route("/files", FaultReply::Ok(Packed("[0]\r\nSciezka=a\r\n")));
    WriteLocalList("[0]\r\nSciezka=a\r\n");
    // Every replace is refused, so the new list itself cannot be written and the search stops
    // there.
    os.refuseReplace = [](const std::string&) { return true; };
    worker.SzukajAktualizacji();
    EXPECT_EQ(window.LastStatus(), "Failed to write file list!");
    EXPECT_THAT(window.Calls(), Not(::testing::Contains("start state")));
}

// ---- Required files

struct RequiredCase {
    const char* name;
    bool present;
    bool intact;
    bool protectedEntry;
    // An empty status means SprawdzWymagane returns true and shows no status.
    const char* status;  // "" when the check passes
};

class Required : public Phases, public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(Required, MissingOrDamaged) {
    const RequiredCase& c = GetParam();
    TInstalacja base;
    base.Sciezka = "system\\TN.exe";
    base.Wymagany = true;
    base.Chroniony = c.protectedEntry;
    base.Suma = SumOf("original");
    // Listed before the required entry and absent from disk; the check passing or failing on
    // system\TN.exe alone shows this entry is skipped.
    TInstalacja downloaded;  // not required: never looked at
    downloaded.Sciezka = "data\\absent.bin";
    state.instalacja = {downloaded, base};
    // "patched" differs from the content whose sum the entry holds, which is the damaged case.
    if (c.present) WriteFile(Installed("system/TN.exe"), c.intact ? "original" : "patched");
    EXPECT_EQ(worker.SprawdzWymagane(), std::string(c.status).empty()) << c.name;
    EXPECT_EQ(window.LastStatus(), c.status) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Required,
    ::testing::Values(RequiredCase{"intact", true, true, true, ""},
                      RequiredCase{"missing", false, true, true, "File system\\TN.exe is missing!"},
                      RequiredCase{"damaged", true, false, true, "File system\\TN.exe is damaged!"},
                      RequiredCase{"damaged, unprotected", true, false, false, ""}));

// With no entries at all, the required check passes.
TEST_F(Phases, RequiredCheckOfAnEmptyTablePasses) { EXPECT_TRUE(worker.SprawdzWymagane()); }

// ---- The flush rule

TEST_F(Phases, TwoHundredFiftyEntriesFlushAtTheDocumentedIndices) {
    // All 250 files are written with their listed sums, so the walk fetches nothing and only marks
    // entries, which isolates the flush ranges.
    std::string list;
    for (int i = 0; i < 250; ++i) {
        const std::string content = "file " + std::to_string(i);
        WriteFile(Installed("data/f" + std::to_string(i)), content);  // correct on disk: no download
        list += "[" + std::to_string(i) + "]\r\nSciezka=data\\f" + std::to_string(i) +
                "\r\nSuma=" + std::to_string(SumOf(content)) + "\r\n";
    }
    WriteLocalList(list);
    ASSERT_TRUE(worker.Lista().WczytajListe());
    ASSERT_TRUE(worker.PobierzPliki());
    // The expected ranges are (0,0), then (0,100), then (50,150) through (149,249): 102 ranges in
    // all.
    std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 100}};
    for (int i = 150; i < 250; ++i) expected.emplace_back(i - 100, i);
    EXPECT_EQ(worker.flushes, expected);
    const IniFile local(LocalListText());
    for (int i = 0; i < 250; ++i) EXPECT_TRUE(local.ReadBool(std::to_string(i), "Zainstalowany", false)) << i;

    // A second walk finds everything installed: it writes nothing.
    worker.flushes.clear();
    // Compared against the OS fake's replace count, so a second walk may neither flush nor replace
    // any file.
    const int replacements = os.replacements;
    ASSERT_TRUE(worker.PobierzPliki());
    EXPECT_TRUE(worker.flushes.empty());
    EXPECT_EQ(os.replacements, replacements);
}

TEST_F(Phases, RequiredEntriesAreNeitherCountedNorLookedAt) {
    TInstalacja required;
    required.Sciezka = "system\\TN.exe";
    required.Wymagany = true;
    TInstalacja installed;
    installed.Sciezka = "data\\x";
    installed.Zainstalowany = true;
    // A required entry plus one already installed: only the installed entry counts as a step, and
    // neither gets a status.
    state.instalacja = {required, installed};
    EXPECT_TRUE(worker.PobierzPliki());
    EXPECT_EQ(window.Labels(), (std::vector<std::string>{"0 of 1 steps (0%)", "1 of 1 steps (100%)"}));
    EXPECT_TRUE(window.Statuses().empty());
    // The required file is never touched through the OS services.
    for (const std::string& touched : os.Touched()) EXPECT_THAT(touched, Not(HasSubstr("TN.exe")));
}

}  // namespace
}  // namespace vantora::update
