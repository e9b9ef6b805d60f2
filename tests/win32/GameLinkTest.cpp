// The window's game side on the test display: the close query over the launched
// clients, the game launch with its window-mode configuration, the web links, and the
// two game-server links greeting listeners of the test on loopback.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MessagePump.h"
#include "CloseQuery.h"
#include "GameLaunch.h"
#include "ProcessState.h"
#include "Starter.h"
#include "StarterConfig.h"
#include "TestFolder.h"
#include "WebLinks.h"
#include "ErrorReport.h"

using namespace vantora::win32;
using vantora::Process;
using vantora::TKlient;
using vantora::shell::Element;
using vantora::test::TestFolder;

using vantora::test::OnWorkerThread;
using vantora::test::Pump;

namespace {

// Gives the whole file as bytes, read in binary mode so "\r\n" stays as written; a file that
// cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks up a raw-data resource (type 10, RT_RCDATA) by name in the test executable itself. A
// missing name gives an empty string, so the size assertions of WindowModeFollowsTheVideoOptions
// stop the test. The length comes from SizeofResource, so no terminator is needed.
std::string ResourceBytes(const char* name) {
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10));
    if (found == nullptr) return {};
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(bytes, SizeofResource(module, found));
}

std::string ReadIni(const std::string& file, const char* key) {
    char value[256];
    GetPrivateProfileStringA("Video", key, "<none>", value, sizeof(value), file.c_str());
    return value;
}

// Each launched client is a copy of the stand-in game client; they end with the test.
class Clients {
public:
    // Ends every client that Run started without `ended`, waiting up to five seconds for each
    // before closing its handle. Clients started with `ended` are not listed, because Run has
    // already closed their handles.
    ~Clients() {
        for (HANDLE process : processes_) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    static void Install(const std::filesystem::path& exe) {
        std::filesystem::create_directories(exe.parent_path());
        std::filesystem::copy_file(VANTORA_DEMO_CLIENT, exe, std::filesystem::copy_options::overwrite_existing);
    }
    // Starts `exe`; with `ended` it has ended (and its handle is closed) on return.
    std::int32_t Run(const std::filesystem::path& exe, bool ended = false) {
        std::string command = "\"" + exe.string() + "\"" + (ended ? " --exit" : "");
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        // The client starts minimised and not activated, so it does not take focus from the window
        // under test.
        startup.wShowWindow = SW_SHOWMINNOACTIVE;
        PROCESS_INFORMATION info{};
        // CreateProcessA may write into the command buffer, so a mutable buffer is passed. On
        // failure the test is marked failed and 0 is returned as the pid.
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
            return 0;
        }
        CloseHandle(info.hThread);
        if (ended) {
            WaitForSingleObject(info.hProcess, 10000);
            CloseHandle(info.hProcess);
        } else {
            // Waits (for at most ten seconds) until the client is idle for input, so it is really
            // running when a close query looks for it. Its handle is kept for the destructor.
            WaitForInputIdle(info.hProcess, 10000);
            processes_.push_back(info.hProcess);
        }
        return static_cast<std::int32_t>(info.dwProcessId);
    }

private:
    std::vector<HANDLE> processes_;
};

// The message box as the close query shows it, answered by the test.
struct Question {
    // The members are static because Ask is installed as a plain function pointer through
    // UstawMessageBox. Each call records its owner, text, caption and flags and returns the preset
    // answer.
    static inline int answer = IDYES;
    static inline int asked = 0;
    static inline std::string text, caption;
    static inline UINT flags = 0;
    static inline HWND owner = nullptr;
    static int WINAPI Ask(HWND window, LPCSTR shown, LPCSTR title, UINT type) {
        ++asked;
        owner = window;
        text = shown;
        caption = title;
        flags = type;
        return answer;
    }
    // Only the answer and the count are reset. Text, caption, flags and owner keep the previous
    // call's values, so tests check them only when `asked` is non-zero.
    static void Reset(int nextAnswer) {
        answer = nextAnswer;
        asked = 0;
    }
};

// Keeps the process-wide values a test changes, and puts them back.
class SavedProcessState {
public:
    // Copies the install folder and the launched clients when the test object is built, before the
    // test body changes them.
    SavedProcessState() : installFolder_(Process().installFolder), clients_(Process().launchedClients) {}
    // Puts the two saved values back under Process().lock. It empties website, discord and
    // voteList instead of restoring them.
    ~SavedProcessState() {
        const std::lock_guard<std::mutex> guard(Process().lock);
        Process().installFolder = installFolder_;
        Process().launchedClients = clients_;
        Process().website.clear();
        Process().discord.clear();
        Process().voteList.clear();
    }

private:
    std::string installFolder_;
    std::vector<TKlient> clients_;
};

// An error presenter that drops every report, so the deliberate throw at creation step 9 shows no
// message box.
void SilentErrors(HWND, const std::string&) {}

// The window without its update worker: creation stops before the start-up check.
std::unique_ptr<TStarter> WindowWithoutWorker() {
    TStarter::Hooks hooks;
    hooks.beforeCreationStep = [](int step) {
        if (step == 9) throw std::runtime_error("no update worker in this test");
    };
    // The previous presenter comes back right after construction, so only this construction is
    // silenced.
    const ErrorPresenter previous = SetErrorPresenter(&SilentErrors);
    auto starter = std::make_unique<TStarter>(GetModuleHandleA(nullptr), hooks);
    SetErrorPresenter(previous);
    // Handles the new window's pending messages before the window is handed to the test.
    Pump();
    return starter;
}

// Members are destroyed in reverse order. The clients are ended first, then the process state is
// restored, then the folder object goes.
class GameSide : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept with a trailing backslash, the form the program's folders have. The client lives at
        // "system\TN.exe" below it.
        installFolder = folder.path().string() + "\\";
        client = folder / "system\\TN.exe";
        Clients::Install(client);
        // The test's message box stays in place until TearDown puts the saved one back.
        previousBox = UstawMessageBox(&Question::Ask);
    }
    void TearDown() override { UstawMessageBox(previousBox); }

    TestFolder folder;
    SavedProcessState saved;
    std::string installFolder;
    std::filesystem::path client;
    Clients clients;
    MessageBoxFn previousBox = nullptr;
};

TEST_F(GameSide, CloseQueryAsksOnceAtTheFirstRunningClientOfTheInstallFolder) {
    // A second copy under another folder: a running client whose path is outside installFolder.
    const std::filesystem::path elsewhere = folder / "other\\system\\TN.exe";
    Clients::Install(elsewhere);
    // The pid belongs to a process that has already exited.
    const TKlient ended{clients.Run(client, true), client.string()};
    const TKlient running{clients.Run(client), client.string()};
    const TKlient running2{clients.Run(client), client.string()};
    const TKlient foreign{clients.Run(elsewhere), elsewhere.string()};
    // The upper-case folder still matches: the comparison ignores letter case.
    std::string upperFolder = installFolder;
    // Upper-cases the copy in place; only the last case passes it.
    CharUpperBuffA(upperFolder.data(), static_cast<DWORD>(upperFolder.size()));
    // Trace of "two running after others, No": `ended` and `foreign` are passed over, `running` is
    // the first match, so one question is asked. No gives false, and `running2` is never asked
    // about.
    const struct Case {
        const char* what;
        std::vector<TKlient> list;
        std::string folder;
        int answer;
        bool allowed;
        int asked;
    } cases[] = {
        {"no client", {}, installFolder, IDNO, true, 0},
        {"a client that has ended", {ended}, installFolder, IDNO, true, 0},
        {"a client of another folder", {foreign}, installFolder, IDNO, true, 0},
        {"running, No", {running}, installFolder, IDNO, false, 1},
        {"running, Yes", {running}, installFolder, IDYES, true, 1},
        {"two running after others, No", {ended, foreign, running, running2}, installFolder, IDNO, false, 1},
        {"two running, Yes", {running, running2}, upperFolder, IDYES, true, 1},
    };
    for (const Case& c : cases) {
        Question::Reset(c.answer);
        // The owner handle is never used as a window. It is only compared with what Ask records.
        EXPECT_EQ(ZgodaNaZamkniecie(reinterpret_cast<HWND>(0x1234), c.list, c.folder), c.allowed) << c.what;
        EXPECT_EQ(Question::asked, c.asked) << c.what;
        // Without a question, the recorded fields still hold an earlier case's values, so they are
        // not checked.
        if (c.asked == 0) continue;
        EXPECT_EQ(Question::text, kCloseQuestion);
        EXPECT_EQ(Question::caption, "Vantora Starter");
        EXPECT_EQ(Question::flags, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
        EXPECT_EQ(Question::owner, reinterpret_cast<HWND>(0x1234));
    }
}

TEST_F(GameSide, TheWorkersCloseRequestIsAskedAboutAndNoKeepsTheWindow) {
    auto starter = WindowWithoutWorker();
    const TKlient running{clients.Run(client), client.string()};
    {
        const std::lock_guard<std::mutex> guard(Process().lock);
        Process().installFolder = installFolder;
        Process().launchedClients = {running};
    }
    Question::Reset(IDNO);
    // The request comes from a thread other than the window's, as the update worker's does.
    OnWorkerThread([&] { starter->Contract().ZamknijOkno(); });
    EXPECT_EQ(Question::asked, 1);
    EXPECT_EQ(Question::owner, starter->Handle());
    // A No leaves the window alive with its handle.
    ASSERT_NE(starter->Handle(), nullptr);
    EXPECT_TRUE(IsWindow(starter->Handle()));

    Question::Reset(IDYES);
    OnWorkerThread([&] { starter->Contract().ZamknijOkno(); });
    EXPECT_EQ(Question::asked, 1);
    // A Yes destroys the window, and the handle reads as null.
    EXPECT_EQ(starter->Handle(), nullptr);
}

TEST_F(GameSide, AClientThatHasEndedLetsTheWindowCloseWithoutAQuestion) {
    auto starter = WindowWithoutWorker();
    {
        const std::lock_guard<std::mutex> guard(Process().lock);
        Process().installFolder = installFolder;
        // The only recorded client was started with `ended`, so no running client matches and no
        // question comes.
        Process().launchedClients = {{clients.Run(client, true), client.string()}};
    }
    Question::Reset(IDNO);
    OnWorkerThread([&] { starter->Contract().ZamknijOkno(); });
    EXPECT_EQ(Question::asked, 0);
    EXPECT_EQ(starter->Handle(), nullptr);
}

TEST_F(GameSide, WindowModeFollowsTheVideoOptions) {
    const std::string frame = ResourceBytes("tn_frame");
    const std::string noFrame = ResourceBytes("tn_noframe");
    // Both frame resources must exist, be 4144 bytes each and differ. Otherwise the comparisons
    // below would mean nothing.
    ASSERT_EQ(frame.size(), 4144u);
    ASSERT_EQ(noFrame.size(), 4144u);
    ASSERT_NE(frame, noFrame);
    const std::string options = installFolder + "system\\Option.ini";
    const std::filesystem::path tnIni = folder / "system\\tn.ini";
    // Traces: without Option.ini, tn.ini stays "old", UseWindowFrame is written as "True" and
    // StartupFullScreen stays absent. With UseWindowFrame=False, the key keeps its spelling, the
    // no-frame file is installed and StartupFullScreen becomes "False" whatever it was. "TRUE"
    // counts as true, and "no" counts as not true.
    const struct Case {
        const char* what;
        const char* optionIni;  // null: no file
        const std::string* installed;  // null: tn.ini keeps its old content
        const char* useWindowFrame;
        const char* startupFullScreen;
    } cases[] = {
        {"no Option.ini", nullptr, nullptr, "True", "<none>"},
        {"no key in Video", "[Video]\r\nStartupFullScreen=True\r\n", nullptr, "True", "True"},
        {"frame in any case", "[Video]\r\nUseWindowFrame=TRUE\r\nStartupFullScreen=True\r\n", &frame, "TRUE", "True"},
        {"no frame, full screen", "[Video]\r\nUseWindowFrame=False\r\nStartupFullScreen=tRUE\r\n", &noFrame, "False",
         "False"},
        {"no frame, windowed", "[Video]\r\nUseWindowFrame=false\r\nStartupFullScreen=False\r\n", &noFrame, "false",
         "False"},
        {"no frame, no full-screen key", "[Video]\r\nUseWindowFrame=no\r\n", &noFrame, "no", "False"},
    };
    for (const Case& c : cases) {
        // Each case starts again without Option.ini and with tn.ini set to "old", so no case leaks
        // into the next.
        std::filesystem::remove(options);
        if (c.optionIni != nullptr) std::ofstream(options, std::ios::binary) << c.optionIni;
        std::ofstream(tnIni, std::ios::binary) << "old";
        KonfigurujTrybOkna(GetModuleHandleA(nullptr), installFolder);
        // Null section, key and value with a file name flush the system's cached copy of that
        // file, so the reads below see what is on disk.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, options.c_str());
        EXPECT_EQ(Slurp(tnIni), c.installed != nullptr ? *c.installed : std::string("old")) << c.what;
        EXPECT_EQ(ReadIni(options, "UseWindowFrame"), c.useWindowFrame) << c.what;
        EXPECT_EQ(ReadIni(options, "StartupFullScreen"), c.startupFullScreen) << c.what;
    }
    // A fresh install's first launch writes the key; the next one installs the frame.
    std::filesystem::remove(options);
    // The first call only writes UseWindowFrame=True, as in the "no Option.ini" case. The second
    // reads it and installs the frame file.
    KonfigurujTrybOkna(GetModuleHandleA(nullptr), installFolder);
    KonfigurujTrybOkna(GetModuleHandleA(nullptr), installFolder);
    EXPECT_EQ(Slurp(tnIni), frame);
}

TEST_F(GameSide, AnOptionsFileThatCannotBeWrittenStopsTheLaunch) {
    // The "gone" folder does not exist, so Option.ini cannot be written there. The message must
    // name that full path.
    const std::string missing = installFolder + "gone\\";
    try {
        KonfigurujTrybOkna(GetModuleHandleA(nullptr), missing);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + missing + "system\\Option.ini");
    }
}

// Stands in for ShellExecuteEx. It keeps a copy of each call's structure and copies lpFile into a
// string, so the file can be checked after the call has returned.
struct FakeShell {
    static inline std::vector<SHELLEXECUTEINFOA> calls;
    static inline std::vector<std::string> files;
    static inline std::string clientExe;
    static inline DWORD failWith = 0;
    static BOOL WINAPI Execute(SHELLEXECUTEINFOA* info) {
        calls.push_back(*info);
        files.push_back(info->lpFile);
        // A non-zero `failWith` sets that last error and reports failure, as a declined elevation
        // does.
        if (failWith != 0) {
            SetLastError(failWith);
            return FALSE;
        }
        // A real process gives the launch a real id to find through its handle.
        std::string command = "\"" + clientExe + "\" --exit";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return FALSE;
        CloseHandle(process.hThread);
        WaitForSingleObject(process.hProcess, 10000);
        info->hProcess = process.hProcess;
        lastPid = static_cast<std::int32_t>(process.dwProcessId);
        return TRUE;
    }
    static inline std::int32_t lastPid = 0;
};

TEST_F(GameSide, ElevatedLaunchAsksTheShellForRunasAndRecordsEachProcess) {
    FakeShell::calls.clear();
    FakeShell::files.clear();
    FakeShell::clientExe = client.string();
    FakeShell::failWith = 0;
    const ShellExecuteExFn previous = UstawShellExecuteEx(&FakeShell::Execute);
    // The list is process-wide, so the checks count from its size before the launches.
    const size_t before = Process().launchedClients.size();
    const std::string path = client.string();
    const TKlient first = UruchomZPodniesieniem(path, "", nullptr);
    const std::int32_t firstPid = FakeShell::lastPid;
    const TKlient second = UruchomZPodniesieniem(path, "", nullptr);
    EXPECT_EQ(first.pid, firstPid);
    EXPECT_EQ(second.pid, FakeShell::lastPid);
    EXPECT_NE(first.pid, second.pid);
    ASSERT_EQ(Process().launchedClients.size(), before + 2);
    EXPECT_EQ(Process().launchedClients[before].pid, first.pid);
    EXPECT_EQ(Process().launchedClients[before + 1].path, path);
    ASSERT_EQ(FakeShell::calls.size(), 2u);
    const SHELLEXECUTEINFOA& call = FakeShell::calls[0];
    // The structure size and mask are compared with fixed values. The empty parameter string must
    // arrive as a null lpParameters, and no directory or owner window may be given.
    EXPECT_EQ(call.cbSize, 60u);
    EXPECT_EQ(call.fMask, 0x540u);
    EXPECT_STREQ(call.lpVerb, "runas");
    EXPECT_EQ(FakeShell::files[0], path);
    EXPECT_EQ(call.lpParameters, nullptr);
    EXPECT_EQ(call.lpDirectory, nullptr);
    EXPECT_EQ(call.hwnd, nullptr);
    EXPECT_EQ(call.nShow, SW_SHOWNORMAL);

    // A declined elevation raises the system's error and records nothing.
    FakeShell::failWith = ERROR_CANCELLED;
    try {
        UruchomZPodniesieniem(path, "", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Win32Error& error) {
        EXPECT_EQ(error.code(), static_cast<DWORD>(ERROR_CANCELLED));
    }
    // The failed launch added nothing to the list.
    EXPECT_EQ(Process().launchedClients.size(), before + 2);
    UstawShellExecuteEx(previous);
}

TEST_F(GameSide, StartLaunchesTheClientMinimisesAndSwitchesOnTheTimers) {
    auto starter = WindowWithoutWorker();
    ASSERT_NE(starter->Links(), nullptr);
    // Both timers are off until a launch.
    EXPECT_FALSE(starter->Links()->TimerKomunikacja().Enabled());
    EXPECT_FALSE(starter->Links()->TimerLog().Enabled());
    {
        const std::lock_guard<std::mutex> guard(Process().lock);
        Process().installFolder = installFolder;
    }
    // UseWindowFrame=False, so Start must install the no-frame tn.ini.
    std::ofstream(folder / "system\\Option.ini", std::ios::binary)
        << "[Video]\r\nUseWindowFrame=False\r\nStartupFullScreen=True\r\n";
    const size_t before = Process().launchedClients.size();
    starter->Start();  // the real shell: Wine starts the stand-in client
    Pump();
    // After the launch the window is minimised.
    EXPECT_TRUE(IsIconic(starter->Handle()));
    EXPECT_EQ(Slurp(folder / "system\\tn.ini"), ResourceBytes("tn_noframe"));
    ASSERT_EQ(Process().launchedClients.size(), before + 1);
    const TKlient launched = Process().launchedClients.back();
    EXPECT_EQ(launched.path, installFolder + "system\\TN.exe");
    EXPECT_NE(launched.pid, 0);
    EXPECT_TRUE(starter->Links()->TimerKomunikacja().Enabled());
    // The status timer runs every 5000 ms and the log timer every 100 ms.
    EXPECT_EQ(starter->Links()->TimerKomunikacja().Interval(), 5000u);
    EXPECT_TRUE(starter->Links()->TimerLog().Enabled());
    EXPECT_EQ(starter->Links()->TimerLog().Interval(), 100u);
    // The started process is the client of the install folder: closing now asks.
    Question::Reset(IDNO);
    // The answer No refuses the close, after one question.
    EXPECT_FALSE(starter->FormCloseQuery());
    EXPECT_EQ(Question::asked, 1);
    // The client was started by the real shell rather than through Clients, so the test ends it
    // itself. If it has already ended, OpenProcess fails and this is skipped.
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(launched.pid))) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

TEST_F(GameSide, AMissingClientIsReportedAndNothingIsRecorded) {
    const size_t before = Process().launchedClients.size();
    // The missing executable raises Win32Error, and the launch list stays as it was.
    EXPECT_THROW(UruchomZPodniesieniem(installFolder + "system\\missing.exe", "", nullptr), Win32Error);
    EXPECT_EQ(Process().launchedClients.size(), before);
}

// Empty pieces, such as those around ";;" or at either end, are dropped. "\r\n" counts as one
// break, and blanks inside a piece are kept.
TEST(VoteList, IsSplitAtSemicolonsAndLineBreaksKeepingNonEmptyPiecesAsTheyAre) {
    const struct Case {
        const char* list;
        std::vector<std::string> addresses;
    } cases[] = {
        {"", {}},
        {"http://a/", {"http://a/"}},
        {"http://a/;http://b/;http://c/", {"http://a/", "http://b/", "http://c/"}},
        {";http://a/;;http://b/;", {"http://a/", "http://b/"}},
        {"http://a/\r\nhttp://b/\rhttp://c/\nhttp://d/", {"http://a/", "http://b/", "http://c/", "http://d/"}},
        {" http://a/ ;http://b/", {" http://a/ ", "http://b/"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AdresyGlosowania(c.list), c.addresses) << c.list;
}

struct FakeBrowser {
    static inline std::vector<std::string> opened;
    static inline bool wrongCall = false;
    // Flags any call that is not "open" with no parameters, no directory and SW_SHOWNORMAL. It
    // returns 42, a value above 32, which ShellExecute callers read as success.
    static HINSTANCE WINAPI Open(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
        if (std::string(verb) != "open" || parameters != nullptr || directory != nullptr || show != SW_SHOWNORMAL)
            wrongCall = true;
        opened.push_back(file);
        return reinterpret_cast<HINSTANCE>(42);
    }
};

TEST(WebLinks, TheButtonsOpenTheInformationFileAddressesInListOrder) {
    SavedProcessState saved;
    auto starter = WindowWithoutWorker();
    const ShellExecuteFn previous = UstawShellExecute(&FakeBrowser::Open);
    FakeBrowser::opened.clear();
    // Before the start-up check has read them, nothing opens.
    starter->OtworzStrone();
    starter->Image_DiscordClick();
    starter->Image_VoteClick();
    EXPECT_TRUE(FakeBrowser::opened.empty());
    {
        const std::lock_guard<std::mutex> guard(Process().lock);
        Process().website = "http://site.example/";
        Process().discord = "http://chat.example/";
        // The ";;" makes an empty piece, which is skipped, so three vote addresses open.
        Process().voteList = "http://vote1.example/;;http://vote2.example/;http://vote3.example/";
    }
    starter->OtworzStrone();
    starter->Image_DiscordClick();
    starter->Image_VoteClick();
    // The site opens first, then the discord address, then the vote addresses in list order.
    EXPECT_EQ(FakeBrowser::opened,
              (std::vector<std::string>{"http://site.example/", "http://chat.example/", "http://vote1.example/",
                                        "http://vote2.example/", "http://vote3.example/"}));
    EXPECT_FALSE(FakeBrowser::wrongCall);
    EXPECT_EQ(starter->ImageOf(Element::Image_Vote).PictureName(), "vote");
    UstawShellExecute(previous);
}

// A listener of the test on one loopback address of the game servers' port.
class Listener {
public:
    // Listens on one exact loopback address at kServerPort with a backlog of four. If the socket,
    // bind or listen fails, Bound() reads false and the test skips.
    explicit Listener(const char* address) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(vantora::config::kServerPort);
        inet_pton(AF_INET, address, &at.sin_addr);
        bound_ = socket_ != INVALID_SOCKET && ::bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 &&
                 ::listen(socket_, 4) == 0;
    }
    ~Listener() {
        if (peer_ != INVALID_SOCKET) closesocket(peer_);
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    bool Bound() const { return bound_; }
    // The server ends the launcher's connection.
    void Drop() {
        if (peer_ != INVALID_SOCKET) closesocket(peer_);
        peer_ = INVALID_SOCKET;
    }
    // Accepts the launcher's connection and reads what it sent, while the window pumps.
    std::string Greeting(size_t size) {
        std::string received;
        const DWORD start = GetTickCount();
        while (received.size() < size && GetTickCount() - start < 20000) {
            Pump(10);
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(peer_ == INVALID_SOCKET ? socket_ : peer_, &ready);
            timeval none{0, 0};
            // Winsock ignores select's first argument. A result of 1 means the one socket in the
            // set is ready.
            if (select(0, &ready, nullptr, nullptr, &none) != 1) continue;
            if (peer_ == INVALID_SOCKET) {
                peer_ = accept(socket_, nullptr, nullptr);
                continue;
            }
            char buffer[64];
            const int got = recv(peer_, buffer, static_cast<int>(size - received.size()), 0);
            if (got <= 0) break;
            received.append(buffer, static_cast<size_t>(got));
        }
        return received;
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    SOCKET peer_ = INVALID_SOCKET;
    bool bound_ = false;
};

TEST(GameServerLinks, AllUpdatesInstalledConnectsBothLinksWhichGreetPlain) {
    WSADATA data;
    // Winsock is started for the test's own sockets. WSACleanup comes after the inner scope, so
    // every socket is closed first.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    {
        // The listeners below bind exactly these configured addresses.
        ASSERT_STREQ(vantora::config::kGameServer, "127.0.0.1");
        ASSERT_STREQ(vantora::config::kTestServer, "127.0.0.2");
        Listener main("127.0.0.1");
        Listener test("127.0.0.2");
        if (!main.Bound() || !test.Bound()) GTEST_SKIP() << "port 7777 on loopback is taken by another program";
        auto starter = WindowWithoutWorker();
        ASSERT_NE(starter->Links(), nullptr);
        // The update worker's "All updates installed." hands both report calls over.
        OnWorkerThread([&] {
            starter->Contract().RenderujKomunikacje();
            starter->Contract().RenderujHistorie();
        });
        EXPECT_TRUE(starter->Links()->TimerKomunikacja().Enabled());
        EXPECT_TRUE(starter->Links()->TimerLog().Enabled());
        // Each link must send exactly these four bytes when it connects.
        const std::string greeting("\x04\x00\xAA\x00", 4);
        EXPECT_EQ(main.Greeting(4), greeting);
        EXPECT_EQ(test.Greeting(4), greeting);
        // Connected: the status timer slows down to two minutes.
        Pump(100);
        EXPECT_EQ(starter->Links()->TimerKomunikacja().Interval(), 120000u);
        // A server that goes away brings back the five-second retry; the timer stays on.
        main.Drop();
        test.Drop();
        const DWORD start = GetTickCount();
        while (starter->Links()->TimerKomunikacja().Interval() != 5000u && GetTickCount() - start < 10000) Pump(20);
        EXPECT_EQ(starter->Links()->TimerKomunikacja().Interval(), 5000u);
        EXPECT_TRUE(starter->Links()->TimerKomunikacja().Enabled());
        // The window is destroyed and its messages handled while the listeners still exist, before
        // WSACleanup.
        starter.reset();
        Pump();
    }
    WSACleanup();
}

}  // namespace
