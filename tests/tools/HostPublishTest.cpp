// starter-host publish/verify/sum end to end: a small client is published,
// checked from disk and over HTTP from a private nginx (the set-up installs it, so
// its absence fails the test), republished after a change, tampered with, and fed
// every kind of bad input.
#include "FileList.h"
#include "HostLayout.h"
#include "HostCommands.h"
#include "NginxServer.h"
#include "PakerUnit.h"
#include "PublishedTree.h"
#include "Publisher.h"

#include "CRCUnit.h"
#include "Limits.h"
#include "TestFolder.h"
#include "ZipError.h"
#include "ZipNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace vantora::host {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Exit code and captured standard output and error of one in-process command run.
struct CommandResult {
    int code;
    std::string out, err;
};

// Runs a command entry point in this process while gtest captures both streams. Capture starts
// before the call and is read after it, so everything the command prints ends up in the result.
// The exit code is returned as it is, with no process involved.
CommandResult Invoke(int (*command)(const std::vector<std::string>&), const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = command(args);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {code, out, err};
}

// Reads a whole file as bytes. Binary mode keeps the "\r\n" line endings the published files use.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the parent folders first, so one call can write a nested client path. The temporary
// ofstream is flushed and closed at the end of the statement.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The output depends only on seed, so SetUp builds the same client on every run, and the random
// parts barely compress.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

class HostPublish : public ::testing::Test {
protected:
    // The client holds six files in system, data/maps, base and the root, including an empty
    // readme.txt and a world.dat made of 300000 repeated bytes plus a random tail. The launcher
    // binary sits outside the client and is passed with --starter.
    void SetUp() override {
        WriteBytes(client_ / "system/TN.exe", RandomBytes(70000, 1));
        WriteBytes(client_ / "system/Option.ini", "[Video]\r\nWidth=1024\r\n");
        WriteBytes(client_ / "system/log.ini", "[Log]\r\n");
        WriteBytes(client_ / "data/maps/world.dat", std::string(300000, 'w') + RandomBytes(5000, 2));
        WriteBytes(client_ / "base/core.bin", RandomBytes(1000, 3));
        WriteBytes(client_ / "readme.txt", "");
        WriteBytes(dir_ / "launcher.exe", RandomBytes(20000, 4));
    }

    // "--required base" marks everything under base, and "--unprotected" takes the backslash form
    // of a path, as the list writes it. Only --out and --host-url change between calls.
    std::vector<std::string> PublishArgs(const fs::path& out, const std::string& hostUrl = "http://127.0.0.1/") {
        return {client_.string(),
                "--out",
                out.string(),
                "--host-url",
                hostUrl,
                "--website",
                "http://127.0.0.1/site",
                "--further-url",
                "http://127.0.0.1/more",
                "--required",
                "base",
                "--unprotected",
                "system\\log.ini",
                "--starter",
                (dir_ / "launcher.exe").string()};
    }

    // Unpacks the tree's "files" with RozpakujPlik and parses it. Parse problems are recorded as a
    // non-fatal failure, and the entries are still returned so the caller can keep checking.
    std::vector<FileListEntry> Entries(const fs::path& tree) {
        const FileList list = ReadFileListText(RozpakujPlik((tree / "files").string()));
        EXPECT_THAT(list.problems, ::testing::IsEmpty());
        return list.entries;
    }

    // Keyed by sciezka in its backslash form. A path listed twice would keep only its last entry.
    std::map<std::string, FileListEntry> BySciezka(const fs::path& tree) {
        std::map<std::string, FileListEntry> entries;
        for (const FileListEntry& entry : Entries(tree)) entries[entry.sciezka] = entry;
        return entries;
    }

    test::TestFolder folder_;
    // folder_ is declared first, so its path() exists before these paths are built from it.
    const fs::path dir_ = folder_.path();
    const fs::path client_ = dir_ / "client";
    const fs::path out_ = dir_ / "out";
};

TEST_F(HostPublish, PublishedTreeVerifiesFromDiskAndOverHttp) {
    const CommandResult published = Invoke(RunPublish, PublishArgs(out_));
    ASSERT_EQ(published.code, 0) << published.err;

    // The list, read back section by section as the launcher reads it.
    const std::string text = RozpakujPlik((out_ / "files").string());
    // The sections are numbered from 0, and each begins with its Nazwa line.
    EXPECT_THAT(text, HasSubstr("[0]\r\nNazwa="));
    const std::vector<FileListEntry> entries = Entries(out_);
    // One entry per client file: the launcher passed with --starter is not listed.
    ASSERT_EQ(entries.size(), 6u);
    for (std::size_t k = 0; k < entries.size(); ++k) EXPECT_THAT(text, HasSubstr("[" + std::to_string(k) + "]\r\n"));
    std::map<std::string, FileListEntry> bySciezka = BySciezka(out_);
    ASSERT_TRUE(bySciezka.contains("system\\TN.exe"));
    const FileListEntry& exe = bySciezka["system\\TN.exe"];
    EXPECT_EQ(exe.suma, SumaPliku(client_ / "system/TN.exe"));
    EXPECT_GT(exe.konstrukcja, 0);
    // A first publish gives every entry the same konstrukcja.
    for (const FileListEntry& entry : entries) EXPECT_EQ(entry.konstrukcja, exe.konstrukcja) << entry.sciezka;
    EXPECT_EQ(exe.lokalizacja, "http://127.0.0.1/");
    // nazwa is relative to the tree root; it is the file name the archive is stored and served
    // under.
    EXPECT_TRUE(fs::is_regular_file(out_ / exe.nazwa));
    EXPECT_TRUE(exe.chroniony);
    EXPECT_FALSE(exe.wymagany);
    EXPECT_TRUE(bySciezka["base\\core.bin"].wymagany);
    // A required entry has an empty nazwa, meaning no archive. This is why the loops below skip
    // required entries when they look at archives.
    EXPECT_EQ(bySciezka["base\\core.bin"].nazwa, "");
    EXPECT_FALSE(bySciezka["system\\log.ini"].chroniony);
    EXPECT_THAT(text, HasSubstr("Sciezka=data\\maps\\world.dat\r\n"));

    // "info" holds the launcher version, the --website value and the --further-url value, each
    // ending in "\r\n".
    EXPECT_EQ(RozpakujPlik((out_ / "info").string()),
              std::string(kBuiltInLauncherVersion) + "\r\nhttp://127.0.0.1/site\r\nhttp://127.0.0.1/more\r\n");
    EXPECT_EQ(RozpakujPlik((out_ / "host").string()), "http://127.0.0.1/\r\n");
    EXPECT_TRUE(fs::is_regular_file(out_ / "starter"));

    const CommandResult fromDisk = Invoke(RunVerify, {out_.string()});
    EXPECT_EQ(fromDisk.code, 0) << fromDisk.out << fromDisk.err;
    // Five archives: six entries, less the required base\core.bin, which has none.
    EXPECT_THAT(fromDisk.out, HasSubstr("5 archives checked"));

    ASSERT_TRUE(test::NginxServer::Available()) << "nginx is not installed (setup.sh installs it)";
    // The same client published for the address the server will have.
    const fs::path served = dir_ / "served";
    test::NginxServer server(served);
    ASSERT_EQ(Invoke(RunPublish, PublishArgs(served, server.url())).code, 0);
    const CommandResult overHttp = Invoke(RunVerify, {server.url()});
    EXPECT_EQ(overHttp.code, 0) << overHttp.out << overHttp.err;
    EXPECT_THAT(overHttp.out, HasSubstr("5 archives checked"));
    // Each archive was fetched with status 200, which shows verify downloads the archives rather
    // than only the list.
    for (const FileListEntry& entry : Entries(served))
        if (!entry.wymagany) {
            EXPECT_THAT(server.accessLog(), HasSubstr("GET /" + entry.nazwa + " 200"));
        }
    EXPECT_THAT(server.accessLog(), HasSubstr("GET /starter 200"));

    // A response without Content-Length, which the launcher cannot read; the
    // substitution filter drops the header even when nothing matches.
    {
        test::NginxServer::Options options;
        options.serverConfig = "location = /info { sub_filter_types *; sub_filter 'no-such-text' ''; }";
        // This second server serves the same tree, but with the option below applied to "info".
        test::NginxServer chunked(served, options);
        const CommandResult withoutLength = Invoke(RunVerify, {chunked.url()});
        // Exit code 1 means verify ran and found problems, as distinct from 2 for bad arguments in
        // BadInputIsOneClearError.
        EXPECT_EQ(withoutLength.code, 1);
        EXPECT_THAT(withoutLength.out, HasSubstr(chunked.url() + "info: the server sent no Content-Length"));
    }

    server.stop();
    // With the server stopped, the first thing verify cannot read is the list, and that is what it
    // reports.
    const CommandResult unreachable = Invoke(RunVerify, {server.url()});
    EXPECT_EQ(unreachable.code, 1);
    EXPECT_THAT(unreachable.out, HasSubstr("files: " + server.url() + "files is missing or unreadable"));
}

TEST_F(HostPublish, RepublishChangesOnlyTheChangedFile) {
    ASSERT_EQ(Invoke(RunPublish, PublishArgs(out_)).code, 0);
    const std::map<std::string, FileListEntry> first = BySciezka(out_);
    std::map<std::string, std::string> archives;
    for (const auto& [path, entry] : first)
        if (!entry.wymagany) archives[path] = ReadBytes(out_ / entry.nazwa);
    const std::string firstList = ReadBytes(out_ / "files");
    const std::string firstLauncher = ReadBytes(out_ / "starter");

    // Nothing changed: the tree is the same, byte for byte.
    ASSERT_EQ(Invoke(RunPublish, PublishArgs(out_)).code, 0);
    EXPECT_EQ(ReadBytes(out_ / "files"), firstList);
    EXPECT_EQ(ReadBytes(out_ / "starter"), firstLauncher);

    // One file changed, one added and one removed, so the entry count stays at six.
    WriteBytes(client_ / "system/Option.ini", "[Video]\r\nWidth=1280\r\n");
    WriteBytes(client_ / "system/added.dat", "new");
    fs::remove(client_ / "readme.txt");
    const CommandResult again = Invoke(RunPublish, PublishArgs(out_));
    ASSERT_EQ(again.code, 0) << again.err;
    const std::map<std::string, FileListEntry> second = BySciezka(out_);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_FALSE(second.contains("readme.txt"));
    // The removed file's archive is deleted from the tree, not left behind.
    EXPECT_FALSE(fs::exists(out_ / first.at("readme.txt").nazwa));
    for (const auto& [path, entry] : second) {
        if (path == "system\\added.dat") {
            // The added file shares the new build of the changed Option.ini, and that build is
            // above the first publish's, so a single republish hands out a single new number.
            EXPECT_GT(entry.konstrukcja, first.at("system\\Option.ini").konstrukcja);
            EXPECT_EQ(entry.konstrukcja, second.at("system\\Option.ini").konstrukcja);
            continue;
        }
        const FileListEntry& before = first.at(path);
        if (path == "system\\Option.ini") {
            EXPECT_GT(entry.konstrukcja, before.konstrukcja);
            EXPECT_NE(entry.nazwa, before.nazwa);
            EXPECT_EQ(entry.suma, SumaPliku(client_ / "system/Option.ini"));
            // The streamed text is only the failure message shown if the old archive still exists.
            EXPECT_FALSE(fs::exists(out_ / before.nazwa)) << "the old archive stays behind";
        } else {
            // Unchanged entries keep every field, and their archives keep their bytes.
            EXPECT_EQ(entry, before) << path;
            if (!entry.wymagany) {
                EXPECT_EQ(ReadBytes(out_ / entry.nazwa), archives[path]) << path;
            }
        }
    }
    EXPECT_EQ(Invoke(RunVerify, {out_.string()}).code, 0);

    // A tree published elsewhere against --previous makes the same decisions.
    const fs::path elsewhere = dir_ / "elsewhere";
    std::vector<std::string> args = PublishArgs(elsewhere);
    // --previous supplies the earlier tree, so a brand-new --out folder gets the same entries,
    // builds included, as the in-place republish.
    args.insert(args.end(), {"--previous", out_.string()});
    ASSERT_EQ(Invoke(RunPublish, args).code, 0);
    EXPECT_EQ(BySciezka(elsewhere), second);
    // No staging folder (".tmp-" in its name) may remain beside the trees after successful
    // publishes.
    for (const fs::directory_entry& sibling : fs::directory_iterator(dir_))
        EXPECT_THAT(sibling.path().filename().string(), ::testing::Not(HasSubstr(".tmp-")));
}

TEST_F(HostPublish, PathsThatFlattenToOneArchiveNameGetTwoArchives) {
    WriteBytes(client_ / "a/b.txt", "one");
    WriteBytes(client_ / "a_b.txt", "two");
    WriteBytes(client_ / "c/D.txt", "three");  // meets "c_d.txt" on a case-insensitive web server
    WriteBytes(client_ / "c_d.txt", "four");
    ASSERT_EQ(Invoke(RunPublish, PublishArgs(out_)).code, 0);
    std::set<std::string> names;
    for (const FileListEntry& entry : Entries(out_))
        if (!entry.wymagany) {
            // Names are compared after FoldCase, so two archive names that differ only in letter
            // case count as one clash.
            EXPECT_TRUE(names.insert(FoldCase(entry.nazwa)).second) << entry.nazwa;
        }
    EXPECT_EQ(Invoke(RunVerify, {out_.string()}).code, 0);
}

// One way of damaging a published copy, paired with the text verify must print for it.
struct Tamper {
    const char* name;
    void (*apply)(const fs::path& tree, const FileListEntry& victim);
    const char* expected;
};

// apply receives the copied tree and the entry to damage. The cases about info, host and the list
// itself ignore the entry.
const Tamper kTampers[] = {
    {"damaged archive",
     [](const fs::path& tree, const FileListEntry& victim) {
         std::string bytes = ReadBytes(tree / victim.nazwa);
         // Inverts bytes 40 to 59 inside the archive. The victim's archive holds world.dat's
         // incompressible random tail, so it is far longer than 60 bytes.
         for (std::size_t i = 40; i < 60; ++i) bytes[i] = static_cast<char>(~bytes[i]);
         WriteBytes(tree / victim.nazwa, bytes);
     },
     "bad archive"},
    {"missing archive", [](const fs::path& tree, const FileListEntry& victim) { fs::remove(tree / victim.nazwa); },
     "is missing or unreadable"},
    {"wrong Suma",
     [](const fs::path& tree, const FileListEntry& victim) {
         std::string text = RozpakujPlik((tree / "files").string());
         // Flips the lowest bit of the victim's Suma and repacks the list. The archive stays
         // intact, so only the checksum comparison can fail.
         const std::string key = "Suma=" + std::to_string(victim.suma) + "\r\n";
         text.replace(text.find(key), key.size(), "Suma=" + std::to_string(victim.suma ^ 1) + "\r\n");
         PakujDoPliku(text, (tree / "files").string());
     },
     "wrong checksum"},
    {"archive of another file",
     [](const fs::path& tree, const FileListEntry& victim) {
         // Overwrites the victim's archive with the first other archive listed. The result is a
         // valid archive that holds the wrong file.
         for (const FileListEntry& other : ReadFileListText(RozpakujPlik((tree / "files").string())).entries)
             if (!other.wymagany && other.nazwa != victim.nazwa) {
                 fs::copy_file(tree / other.nazwa, tree / victim.nazwa, fs::copy_options::overwrite_existing);
                 return;
             }
     },
     "does not hold this file"},
    {"missing info", [](const fs::path& tree, const FileListEntry&) { fs::remove(tree / "info"); }, "info:"},
    {"missing host", [](const fs::path& tree, const FileListEntry&) { fs::remove(tree / "host"); }, "host:"},
    {"unpacked list",
     [](const fs::path& tree, const FileListEntry&) { WriteBytes(tree / "files", "[0]\r\nNazwa=x\r\n"); }, "files:"},
    {"list declaring more than the launcher unpacks",
     [](const fs::path& tree, const FileListEntry&) {
         std::string bytes = ReadBytes(tree / "files");
         bytes.replace(4, 4, "\xff\xff\xff\x7f");  // the unpacked size field: 2 GiB - 1
         WriteBytes(tree / "files", bytes);
     },
     "Lzrw1 : unpacked size of 2147483647 bytes is above the limit"},
};

TEST_F(HostPublish, VerifyReportsEachTamperedPart) {
    ASSERT_EQ(Invoke(RunPublish, PublishArgs(out_)).code, 0);
    const std::map<std::string, FileListEntry> entries = BySciezka(out_);
    // world.dat is damaged in every case that targets an archive.
    const FileListEntry victim = entries.at("data\\maps\\world.dat");
    for (const Tamper& tamper : kTampers) {
        SCOPED_TRACE(tamper.name);
        // Each case starts from a fresh recursive copy of the published tree, so one case's damage
        // never reaches the next.
        const fs::path copy = dir_ / "tampered";
        fs::remove_all(copy);
        fs::copy(out_, copy, fs::copy_options::recursive);
        tamper.apply(copy, victim);
        const CommandResult result = Invoke(RunVerify, {copy.string()});
        EXPECT_EQ(result.code, 1);
        EXPECT_THAT(result.out, HasSubstr(tamper.expected));
        // Verify ends with a count line, "1 problem" or "N problems".
        EXPECT_THAT(result.out, ::testing::ContainsRegex("[0-9]+ problems?\n"));
        // Expected texts that contain ':' ("info:", "host:", "files:", "Lzrw1 :") are about a
        // whole part of the tree. Only the other cases are about the victim, so only they must
        // name its path.
        if (std::string(tamper.expected).find(':') == std::string::npos) {
            EXPECT_THAT(result.out, HasSubstr("data\\maps\\world.dat"));
        }
    }
}

// One invalid invocation: the command to run, its arguments and the text expected on standard
// error.
struct BadInput {
    const char* name;
    int (*command)(const std::vector<std::string>&);
    std::vector<std::string> args;  // "CLIENT", "OUT", "DIR" stand for the fixture's folders
    const char* expected;
};

// Every case must exit with 2, print exactly one line on standard error containing the expected
// text, and never create --out. Folders that are not published trees must keep their contents.
TEST_F(HostPublish, BadInputIsOneClearError) {
    WriteBytes(dir_ / "plain-file", "x");
    // "foreign" holds an unrelated file, so it is not a tree publish may replace.
    WriteBytes(dir_ / "foreign/keep.txt", "operator's own file");
    // A folder whose "files" is not a packed list: with --previous given, publish must report it
    // as empty or damaged rather than overwrite it.
    WriteBytes(dir_ / "foreign-with-files/files", "operator's own file named files");
    fs::create_directories(dir_ / "prev");
    // "prev" holds a valid packed one-entry list, so the cases that give --previous fail only
    // because of --out.
    PakujDoPliku(WriteFileListText({FileListEntry{"a.1.zip", "a", "http://h/", 1, 0, false, true}}),
                 (dir_ / "prev/files").string());
    const std::vector<BadInput> cases = {
        {"missing client folder",
         RunPublish,
         {"DIR/nope", "--out", "OUT", "--host-url", "http://h/"},
         "does not exist"},
        {"unwritable out", RunPublish, {"CLIENT", "--out", "DIR/plain-file/out", "--host-url", "http://h/"}, "--out"},
        {"out is a foreign folder",
         RunPublish,
         {"CLIENT", "--out", "DIR/foreign", "--host-url", "http://h/"},
         "refusing to replace it"},
        {"out is a foreign folder, --previous given",
         RunPublish,
         {"CLIENT", "--out", "DIR/foreign", "--host-url", "http://h/", "--previous", "DIR/prev"},
         "refusing to replace it"},
        {"out holds a foreign \"files\", --previous given",
         RunPublish,
         {"CLIENT", "--out", "DIR/foreign-with-files", "--host-url", "http://h/", "--previous", "DIR/prev"},
         "empty or damaged"},
        {"out inside the client",
         RunPublish,
         {"CLIENT", "--out", "CLIENT/site", "--host-url", "http://h/"},
         "inside each other"},
        {"host URL without slash",
         RunPublish,
         {"CLIENT", "--out", "OUT", "--host-url", "http://h/update"},
         "must end in \"/\""},
        {"host URL not http", RunPublish, {"CLIENT", "--out", "OUT", "--host-url", "ftp://h/"}, "http"},
        {"starter and bootstrap collide",
         RunPublish,
         {"CLIENT", "--out", "OUT", "--host-url", "https://h/", "--bootstrap-url", "https://h/starter/host"},
         "share one web root"},
        {"required names nothing",
         RunPublish,
         {"CLIENT", "--out", "OUT", "--host-url", "http://h/", "--required", "nope/x"},
         "names no file"},
        {"unknown option",
         RunPublish,
         {"CLIENT", "--out", "OUT", "--host-url", "http://h/", "--colour"},
         "unknown option --colour"},
        {"missing host URL", RunPublish, {"CLIENT", "--out", "OUT"}, "--host-url is missing"},
        {"verify bad URL", RunVerify, {"ftp://h/"}, "not an http"},
        {"verify URL without slash", RunVerify, {"http://127.0.0.1/x"}, "must end in \"/\""},
        {"verify missing folder", RunVerify, {"DIR/nope"}, "neither a folder"},
        {"another launcher version, no launcher archive",
         RunPublish,
         {"CLIENT", "--out", "OUT", "--host-url", "http://h/", "--launcher-version", "9.9.9.9"},
         "give the launcher of that version with --starter"},
        {"sum without files", RunSum, {}, "no FILE"},
    };
    for (const BadInput& bad : cases) {
        SCOPED_TRACE(bad.name);
        std::vector<std::string> args;
        // arg is taken by value so the placeholder can be replaced in this copy; for example
        // "CLIENT/site" becomes client_.string() + "/site".
        for (std::string arg : bad.args) {
            for (const auto& [token, value] : {std::pair{"CLIENT", client_}, {"OUT", out_}, {"DIR", dir_}})
                if (arg.starts_with(token)) arg = value.string() + arg.substr(std::string(token).size());
            args.push_back(arg);
        }
        const CommandResult result = Invoke(bad.command, args);
        EXPECT_EQ(result.code, 2);
        EXPECT_THAT(result.err, HasSubstr(bad.expected));
        // Exactly one newline means a single error line, with nothing else around it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fs::exists(out_));
    }
    // The refused folders still hold the operator's files, byte for byte.
    EXPECT_EQ(ReadBytes(dir_ / "foreign/keep.txt"), "operator's own file");
    EXPECT_EQ(ReadBytes(dir_ / "foreign-with-files/files"), "operator's own file named files");
}

// Every name the launcher's archive reader refuses is refused by publish too: a
// published one would stop every launcher at "Error extracting file". Publish also
// refuses what would not arrive under the same name, and what meets the launcher's
// own files or another path on a case-insensitive file system.
TEST_F(HostPublish, ClientPathsTheLauncherCannotWriteBackAreRefused) {
    struct Case {
        std::string path;
        std::string expected;
        bool readerRefuses;  // the archive reader refuses it as an entry name
    };
    const std::vector<Case> cases = {
        {"com0.dat", "device name", true},
        {"LPT0.log", "device name", true},
        {"nul .txt", "device name", true},
        {"con .cfg", "device name", true},
        {"sub/nul.txt", "device name", true},
        {"sub/Com9.x.y", "device name", true},
        {"a:b", "drive letter", true},
        {"sub/a:b", "stream name", true},
        {"trailing.", "ending in a dot or blank", true},
        {"sub/trailing ", "ending in a dot or blank", true},
        {"sub/a|b", "does not allow", true},
        {"caf\xc3\xa9.txt", "non-ASCII", false},
        {"sub/back\\slash", "'\\'", false},
        {" lead.txt", "begins with a blank", false},
        {"system/tn.EXE", "differ only in letter case", false},
        {"DATA", "differ only in letter case", false},  // beside the folder "data"
        {"files", "launcher's own file \"files\"", false},
        {"FILES/x.txt", "launcher's own file \"FILES\"", false},
        {"Tirnavel Vantora - STARTER.exe", "launcher's own file", false},
        {"Del.bat", "launcher's own file", false},
        {"starter_NOWY", "launcher's own file", false},
        {"starter", "launcher's own file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The first component of the case path. A folder created only for this case is removed
        // afterwards so it cannot affect the next case.
        const fs::path top = client_ / *fs::path(c.path).begin();
        // Tops that already exist, such as "system" or "data", are left in place.
        const bool topIsNew = !fs::exists(top);
        WriteBytes(client_ / c.path, "x");
        const CommandResult result = Invoke(RunPublish, PublishArgs(out_));
        EXPECT_EQ(result.code, 2) << result.out;
        EXPECT_THAT(result.err, HasSubstr(c.expected));
        if (c.readerRefuses) {
            // Ties each refusal marked readerRefuses to resolveEntryName throwing EZipError for
            // the same path.
            EXPECT_THROW(resolveEntryName(c.path), EZipError);
        }
        // Removing the file before the next case means each publish sees exactly one bad path.
        fs::remove(client_ / c.path);
        if (topIsNew) fs::remove_all(top);
    }
    EXPECT_FALSE(fs::exists(out_));
    // The same names in another case or place are ordinary client files.
    for (const char* path : {"sub/files", "sub/del.bat", "com10.dat", "console.txt", "data.txt"})
        WriteBytes(client_ / path, "x");
    // These names must publish: "com10.dat" and "console.txt" are not device names, "sub/files"
    // and "sub/del.bat" are not at the root, and "data.txt" differs from the folder "data" by more
    // than letter case.
    EXPECT_EQ(Invoke(RunPublish, PublishArgs(out_)).code, 0);
}

// The launcher holds each downloaded archive in memory in a 32-bit process.
TEST_F(HostPublish, FilesTooLargeForTheLauncherAreRefused) {
    const fs::path big = client_ / "data/huge.pak";
    std::ofstream(big, std::ios::binary).close();
    // One byte above kMaxClientFileBytes, the smallest size that must be refused.
    fs::resize_file(big, static_cast<std::uintmax_t>(limits::kMaxClientFileBytes) + 1);  // sparse: no disk used
    const CommandResult result = Invoke(RunPublish, PublishArgs(out_));
    EXPECT_EQ(result.code, 2);
    // The message gives the path with forward slashes, followed by the exact byte count.
    EXPECT_THAT(result.err, HasSubstr("\"data/huge.pak\" has " + std::to_string(limits::kMaxClientFileBytes + 1)));
    EXPECT_FALSE(fs::exists(out_));
}

// A launcher that saw content under a build number marks whatever the list later
// gives under that number as installed: a number, once out for a path, never
// comes back for other content of it.
TEST_F(HostPublish, BuildNumbersAreNeverHandedOutAgainForAPath) {
    // Records, across every tree this test publishes, the Suma first seen for each path and build
    // pair.
    std::map<std::pair<std::string, std::int32_t>, std::int32_t> published;  // (path, build) -> Suma
    const auto publishInto = [&](const fs::path& out) {
        const CommandResult result = Invoke(RunPublish, PublishArgs(out));
        ASSERT_EQ(result.code, 0) << result.err;
        for (const FileListEntry& entry : Entries(out)) {
            // emplace keeps the first Suma for a pair. Any later publish of the same pair must
            // carry that same Suma.
            const auto [first, fresh] = published.emplace(std::pair{entry.sciezka, entry.konstrukcja}, entry.suma);
            EXPECT_EQ(first->second, entry.suma)
                << entry.sciezka << ": build " << entry.konstrukcja << " was published before for other content";
        }
    };
    publishInto(out_);
    // The file with the highest build leaves the list and comes back with other content.
    WriteBytes(client_ / "readme.txt", "second");
    publishInto(out_);
    fs::remove(client_ / "readme.txt");
    // readme.txt leaves the list here and comes back below with "third". Its build must not be one
    // already used for "second".
    publishInto(out_);
    WriteBytes(client_ / "readme.txt", "third");
    publishInto(out_);
    // The same host into a fresh --out, without --previous.
    WriteBytes(client_ / "readme.txt", "fourth");
    publishInto(dir_ / "fresh");
    WriteBytes(client_ / "readme.txt", "fifth");
    // A second fresh folder, checked after "fresh" already exists, must not repeat any earlier
    // pair either.
    publishInto(dir_ / "fresh2");
}

// Web roots are often links to a release folder: the link's target is published,
// and the link stays where the web server looks.
TEST_F(HostPublish, LinkedOutIsPublishedThroughTheLink) {
    fs::create_directory(dir_ / "served");
    // A relative link: "served" resolves beside the link inside dir_.
    fs::create_directory_symlink("served", out_);
    ASSERT_EQ(Invoke(RunPublish, PublishArgs(out_)).code, 0);
    WriteBytes(client_ / "system/Option.ini", "[Video]\r\nWidth=1280\r\n");
    const CommandResult again = Invoke(RunPublish, PublishArgs(out_));
    ASSERT_EQ(again.code, 0) << again.err;
    // The link must still be a link to "served": publish replaced the content behind it, not the
    // link itself.
    ASSERT_TRUE(fs::is_symlink(out_));
    EXPECT_EQ(fs::read_symlink(out_), "served");
    // The republished content reached the link's target.
    EXPECT_EQ(BySciezka(dir_ / "served").at("system\\Option.ini").suma, SumaPliku(client_ / "system/Option.ini"));
    EXPECT_EQ(Invoke(RunVerify, {out_.string()}).code, 0);
    for (const fs::directory_entry& sibling : fs::directory_iterator(dir_))
        EXPECT_THAT(sibling.path().filename().string(), ::testing::Not(HasSubstr(".tmp-")));

    // A link to a folder that does not exist. Publish must refuse it with exit 2, must not create
    // the target, and must leave the link in place.
    fs::create_directory_symlink(dir_ / "gone", dir_ / "dangling");
    const CommandResult dangling = Invoke(RunPublish, PublishArgs(dir_ / "dangling"));
    EXPECT_EQ(dangling.code, 2);
    EXPECT_THAT(dangling.err, HasSubstr("does not exist"));
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
}

// Launchers of another version replace themselves from "starter" before anything
// else: it must be given, or kept from the previous tree.
TEST_F(HostPublish, AnotherLauncherVersionComesWithItsLauncher) {
    std::vector<std::string> args = PublishArgs(out_);
    args.insert(args.end(), {"--launcher-version", "9.9.9.9"});
    ASSERT_EQ(Invoke(RunPublish, args).code, 0);
    args.erase(std::find(args.begin(), args.end(), "--starter"), args.end() - 2);  // keeps --launcher-version
    const CommandResult kept = Invoke(RunPublish, args);
    ASSERT_EQ(kept.code, 0) << kept.err;
    // With no --starter given, the previous tree's launcher archive is kept.
    EXPECT_THAT(kept.out, HasSubstr("kept the previous launcher archive"));
    EXPECT_TRUE(fs::is_regular_file(out_ / "starter"));
    EXPECT_EQ(RozpakujPlik((out_ / "info").string()).substr(0, 9), "9.9.9.9\r\n");
}

// The launcher joins "Sciezka" to its install folder as it stands; verify must
// neither follow such a path itself nor let it pass.
TEST_F(HostPublish, VerifyReportsEverySciezkaALauncherWouldPlaceOutside) {
    ASSERT_EQ(Invoke(RunPublish, PublishArgs(out_)).code, 0);
    const fs::path outside = dir_ / "outside.bin";
    WriteBytes(outside, "a local file verify must not read");
    std::vector<FileListEntry> entries = Entries(out_);
    // Each hostile entry reuses readme.txt's entry and archive but carries the outside file's
    // Suma. A verify that checked its archive would therefore report "wrong checksum"; the last
    // expectation shows each entry was stopped at its path.
    const FileListEntry carrier = BySciezka(out_).at("readme.txt");
    // The "..\\..\\" case climbs from the tree to the outside file through its path relative to
    // the temporary folder.
    const fs::path tmp = fs::temp_directory_path();
    const std::vector<std::pair<std::string, const char*>> hostile = {
        {outside.string(), "is absolute"},
        {"..\\..\\" + outside.lexically_relative(tmp).string(), "outside its install folder"},
        {"system\\..\\..\\x.bin", "outside its install folder"},
        {"C:\\Windows\\win.ini", "outside its install folder"},
        {"C:x.bin", "outside its install folder"},
        {"\\\\srv\\share\\x.bin", "outside its install folder"},
        {"\\x.bin", "outside its install folder"},
        {"com0.dat", "device name"},
        {"data\\con .cfg", "device name"},
        {"a|b", "cannot write it"},
        {"system\\", "names a folder"},
        {"Del.bat", "launcher's own file"},
        {"DATA", "needs a folder of that name"},  // beside data\maps\world.dat
    };
    for (const auto& [sciezka, expected] : hostile) {
        FileListEntry entry = carrier;
        entry.sciezka = sciezka;
        entry.suma = SumaPliku(outside);
        entries.push_back(entry);
    }
    // The extended list is repacked in place of the published one.
    PakujDoPliku(WriteFileListText(entries), (out_ / "files").string());
    const CommandResult result = Invoke(RunVerify, {out_.string()});
    EXPECT_EQ(result.code, 1);
    for (const auto& [sciezka, expected] : hostile) {
        SCOPED_TRACE(sciezka);
        // Finds the quoted path in verify's output and requires the expected reason on that same
        // line.
        const std::size_t at = result.out.find("\"" + sciezka + "\"");
        ASSERT_NE(at, std::string::npos) << result.out;
        EXPECT_THAT(result.out.substr(at, result.out.find('\n', at) - at), HasSubstr(expected));
    }
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("wrong checksum")));
}

// Sum prints one "checksum, two spaces, path" line per file, and an empty file gives 0. When a
// file is missing it writes to standard error and exits with 1, but still prints the sums of the
// files after it.
TEST_F(HostPublish, SumPrintsTheListChecksum) {
    WriteBytes(dir_ / "abc", "abc");
    WriteBytes(dir_ / "empty", "");
    const CommandResult result = Invoke(RunSum, {(dir_ / "abc").string(), (dir_ / "empty").string()});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "-313504377  " + (dir_ / "abc").string() + "\n0  " + (dir_ / "empty").string() + "\n");
    const CommandResult missing = Invoke(RunSum, {(dir_ / "nope").string(), (dir_ / "abc").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("nope"));
    EXPECT_THAT(missing.out, HasSubstr("-313504377"));
}

}  // namespace
}  // namespace vantora::host

namespace vantora::host {
namespace {

// The launcher keeps line 3 only when there are more than three lines, and
// line 4 only when present: an empty Discord link must still hold its place
// when vote links follow.
TEST(VersionFile, WritesOptionalLinesOnlyWhenNeeded) {
    struct Case {
        std::string discord;
        std::vector<std::string> votes;
        std::string expectedTail;
    };
    // The first three lines are always written, the last of them empty here. The c.discord line
    // follows only when it is set or when votes follow, and the votes are joined with ';' on one
    // final line.
    const std::vector<Case> cases = {
        {"", {}, ""},
        {"https://d/", {}, "https://d/\r\n"},
        {"", {"https://v1/"}, "\r\nhttps://v1/\r\n"},
        {"https://d/", {"https://v1/", "https://v2/"}, "https://d/\r\nhttps://v1/;https://v2/\r\n"},
    };
    for (const Case& c : cases) {
        // Only these four options are set; the rest keep their defaults.
        PublishOptions options;
        options.launcherVersion = "1.2.0.1";
        options.website = "https://w/";
        options.discord = c.discord;
        options.votes = c.votes;
        EXPECT_EQ(VersionFileText(options), "1.2.0.1\r\nhttps://w/\r\n\r\n" + c.expectedTail);
    }
}

// A publish that fails after it started writing must leave the published tree
// as it was; one that succeeds replaces it whole.
TEST(StagingFolder, ReplacesTheTargetOnlyOnCommit) {
    const test::TestFolder folder;
    const fs::path& dir = folder.path();
    const fs::path target = dir / "tree";
    // The target starts as a tree holding an old "files".
    WriteBytes(target / "files", "old");
    fs::path abandoned;
    {
        StagingFolder staging(target);
        abandoned = staging.path();
        WriteBytes(staging.path() / "files", "half written");
    }
    // Leaving the scope without commit removes the staging folder and leaves the target as it was.
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_EQ(ReadBytes(target / "files"), "old");
    {
        StagingFolder staging(target);
        WriteBytes(staging.path() / "files", "new");
        // commit puts the staged tree in the target's place.
        staging.commit();
    }
    EXPECT_EQ(ReadBytes(target / "files"), "new");
    // Only the target remains in dir, so neither the staging folder nor the old tree is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "leftover folders";
}

}  // namespace
}  // namespace vantora::host
