// The install and repair buttons' actions and the installation's shell shortcuts, on the
// test display. The folder dialog and the rights come from a seam over the Windows OS
// services (Wine grants every rights test), the shortcuts go to the prefix's real
// "Shell Folders".
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MessagePump.h"
#include "InstallFolder.h"
#include "Layout.h"
#include "PobieranieUnit.h"
#include "ProcessState.h"
#include "ShellShortcut.h"
#include "Starter.h"
#include "TestFolder.h"
#include "Win32OsServices.h"

using namespace vantora::win32;
using vantora::shell::Element;
namespace update = vantora::update;

using vantora::test::OnWorkerThread;
using vantora::test::Pump;

namespace {

// The Windows OS services, with the rights, the Windows directory and the folder dialog's
// answer set by the test.
class SeamOs final : public update::OsServices {
public:
    // Returned by IsAdmin; every test here sets it false before it acts, so the rights come from
    // the access test below.
    bool admin = true;
    // When true, AccessGranted grants the whole desired mask; when false, it grants nothing and
    // returns 0.
    bool writable = true;
    // In the install test, its first two characters give the drive of the offered folder:
    // "D:\\WINNT" yields "D:\\Program Files".
    std::string windowsDirectory = "C:\\Windows";
    std::optional<std::string> chosen;  // the dialog's answer; nothing = cancel
    std::vector<std::string> dialogs;  // "title|initial folder" of each dialog opened
    std::vector<std::string> rightsAsked;  // folders of the access test

    // Each member that the test does not set forwards to the real Win32 services, so the registry,
    // files, scripts and HTTP calls stay real.
    std::unique_ptr<update::HttpRequest> OpenUrl(const std::string& url) override { return real_.OpenUrl(url); }
    void PurgeUrlCache(const std::string& address) override { real_.PurgeUrlCache(address); }
    bool RegistryKeyExists() override { return real_.RegistryKeyExists(); }
    std::optional<std::string> ReadRegistryString(std::string_view name) override {
        return real_.ReadRegistryString(name);
    }
    std::optional<std::uint32_t> ReadRegistryDword(std::string_view name) override {
        return real_.ReadRegistryDword(name);
    }
    bool WriteRegistryString(std::string_view name, const std::string& value) override {
        return real_.WriteRegistryString(name, value);
    }
    bool WriteRegistryDword(std::string_view name, std::uint32_t value) override {
        return real_.WriteRegistryDword(name, value);
    }
    bool IsAdmin() override { return admin; }
    // Records every path asked, in order, before answering, so a test can check which folder the
    // rights were tested on.
    std::uint32_t AccessGranted(const std::string& path, std::uint32_t desired) override {
        rightsAsked.push_back(path);
        return writable ? desired : 0;
    }
    std::filesystem::path DiskPath(const std::string& path) override { return real_.DiskPath(path); }
    bool FileExists(const std::string& path) override { return real_.FileExists(path); }
    std::optional<std::vector<update::FolderEntry>> ListFolder(const std::string& folder) override {
        return real_.ListFolder(folder);
    }
    bool DeleteFileClearingAttributes(const std::string& path) override {
        return real_.DeleteFileClearingAttributes(path);
    }
    bool RemoveFolder(const std::string& path) override { return real_.RemoveFolder(path); }
    bool CopyFileReplacing(const std::string& from, const std::string& to) override {
        return real_.CopyFileReplacing(from, to);
    }
    bool ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) override {
        return real_.ReplaceFileAtomically(path, bytes);
    }
    bool RunScript(const std::string& path) override { return real_.RunScript(path); }
    void NotifyShellAssociationsChanged() override { real_.NotifyShellAssociationsChanged(); }
    // Records the title and the folder passed in, before that folder changes; with no answer set
    // it returns false and leaves the folder as it was, which the code sees as a cancel.
    bool SelectFolder(const std::string& title, std::string& folder) override {
        dialogs.push_back(title + "|" + folder);
        if (!chosen) return false;
        folder = *chosen;
        return true;
    }
    std::string WindowsDirectory() override { return windowsDirectory; }
    std::string ExecutablePath() override { return real_.ExecutablePath(); }

private:
    // The Win32 implementation that receives every forwarded call.
    update::win32::Win32OsServices real_;
};

// The arguments of one call of the message box hook.
struct ShownMessage {
    std::string text;
    std::string caption;
    UINT flags = 0;
};

// The window with the seam, workers that run no phase, and a record of its rights messages.
class ButtonActions : public ::testing::Test {
protected:
    // Each test gets a fresh seam; the hook records each message and answers IDOK without showing
    // a box, and the pump lets the window finish its creation before the first worker is taken as
    // the baseline.
    void SetUp() override {
        os = std::make_shared<SeamOs>();
        messages.clear();
        TStarter::Hooks hooks;
        hooks.os = os;
        // Builds the worker on the window's contract alone and ignores the OS services it is
        // handed.
        hooks.makeWorker = [](update::WindowContract& okno, update::OsServices&) {
            return std::make_shared<update::TPobieranie>(okno);
        };
        hooks.messageBox = [this](HWND, const std::string& text, const std::string& caption, UINT flags) {
            messages.push_back({text, caption, flags});
            return IDOK;
        };
        // The window is created for the test program's own module.
        starter = std::make_unique<TStarter>(GetModuleHandleA(nullptr), hooks);
        Pump();
        initialWorker = starter->Worker().get();
    }
    // Destroys the window and pumps so its closing messages are dispatched, then clears the shared
    // install folder under the process lock so the next case starts without one.
    void TearDown() override {
        starter.reset();
        Pump();
        std::lock_guard lock(vantora::Process().lock);
        vantora::Process().installFolder.clear();
    }

    // Moves, presses and releases the mouse at the control's centre: an origin of (10,20) and a
    // size of 40×30 gives (30,35). The messages are sent synchronously, and the pump then
    // dispatches whatever they posted.
    void ClickOn(Element element) {
        const Control& control = starter->ControlOf(element);
        const POINT corner = control.WindowOrigin();
        const LPARAM at = MAKELPARAM(corner.x + control.Width() / 2, corner.y + control.Height() / 2);
        SendMessageA(starter->Handle(), WM_MOUSEMOVE, 0, at);
        SendMessageA(starter->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(starter->Handle(), WM_LBUTTONUP, 0, at);
        Pump();
    }
    // Read under the same process lock that TearDown and the repair test write it under.
    std::string InstallFolder() {
        std::lock_guard lock(vantora::Process().lock);
        return vantora::Process().installFolder;
    }
    // The mode of a worker started since the window's creation; "" when none was.
    std::string NewWorkerMode() {
        // Compares pointers: the worker is new only when the window no longer holds the one taken
        // at SetUp.
        return starter->Worker().get() == initialWorker ? std::string() : starter->Worker()->tryb;
    }

    // Shared with the window through the hooks, so changes here reach the window's next call.
    std::shared_ptr<SeamOs> os;
    std::unique_ptr<TStarter> starter;
    std::vector<ShownMessage> messages;
    // The worker that existed right after the window's creation.
    const update::TPobieranie* initialWorker = nullptr;
};

// Every case chooses in the dialog, or cancels it, and then checks the resulting install folder. A
// drive root or a Program Files folder gets "Tirnavel\\" appended. Any other folder only gets a
// trailing backslash. A lower-case "program files" counts as an own folder. A cancel leaves the
// offered default in place, with no backslash.
TEST_F(ButtonActions, InstallOffersTheWindowsDrivesProgramFilesAndAppliesTheFolderRules) {
    const struct {
        const char* what;
        const char* windowsDirectory;
        std::optional<std::string> chosen;
        bool rights;
        const char* installFolder;
        bool started;
    } cases[] = {
        {"cancelled", "C:\\Windows", std::nullopt, true, "C:\\Program Files", false},
        {"drive root", "D:\\WINNT", "D:\\", true, "D:\\Tirnavel\\", true},
        {"program files", "C:\\Windows", "C:\\Program Files", true, "C:\\Program Files\\Tirnavel\\", true},
        {"program files (x86)", "C:\\Windows", "C:\\Program Files (x86)", true, "C:\\Program Files (x86)\\Tirnavel\\",
         true},
        {"own folder", "C:\\Windows", "D:\\Games", true, "D:\\Games\\", true},
        {"lower-case program files", "C:\\Windows", "C:\\program files", true, "C:\\program files\\", true},
        {"no rights", "C:\\Windows", "D:\\Games", false, "D:\\Games\\", false},
    };
    for (const auto& c : cases) {
        // The first case runs this too, so every case begins with a fresh window, seam and message
        // record.
        TearDown();
        SetUp();
        os->windowsDirectory = c.windowsDirectory;
        os->chosen = c.chosen;
        // With no admin rights, `rights` alone decides whether the install may start.
        os->admin = false;
        os->writable = c.rights;
        // The state change is a synchronised call of the worker, so it runs on a thread of its own
        // while this thread pumps.
        OnWorkerThread([&] { starter->Contract().UstawStanInstalacji(); });
        ClickOn(Element::Image_Start);

        // "D:\\WINNT" gives "D:" and so "D:\\Program Files", the folder the dialog must have been
        // opened on.
        const std::string offered = std::string(c.windowsDirectory).substr(0, 2) + "\\Program Files";
        EXPECT_EQ(os->dialogs, std::vector<std::string>{"Select a folder.|" + offered}) << c.what;
        EXPECT_EQ(InstallFolder(), c.installFolder) << c.what;
        const Image& start = starter->ImageOf(Element::Image_Start);
        if (c.started) {
            EXPECT_EQ(NewWorkerMode(), "Instaluj") << c.what;
            EXPECT_FALSE(start.Enabled()) << c.what;
            EXPECT_EQ(start.PictureName(), "disabled") << c.what;
        } else {
            EXPECT_EQ(NewWorkerMode(), "") << c.what;
            EXPECT_TRUE(start.Enabled()) << c.what;
        }
        // The rights are tested only after a choice, and on the folder after the rules: "D:\\" is
        // tested as "D:\\Tirnavel\\".
        if (c.chosen) {
            EXPECT_EQ(os->rightsAsked, std::vector<std::string>{c.installFolder}) << c.what;
        }
        // Without rights the install shows one message and keeps the window open, unlike the
        // repair, which closes it.
        if (c.chosen && !c.rights) {
            ASSERT_EQ(messages.size(), 1u) << c.what;
            EXPECT_EQ(messages[0].text,
                      "Installation requires administrator rights!\r\nRestart Starter as administrator, or select a "
                      "location that does not require administrator rights.");
            EXPECT_EQ(messages[0].caption, "Starter");
            EXPECT_EQ(messages[0].flags, static_cast<UINT>(MB_ICONINFORMATION));
            EXPECT_TRUE(IsWindow(starter->Handle()));
        } else {
            EXPECT_TRUE(messages.empty()) << c.what;
        }
    }
}

// Repair works on the install folder that is already set, so the folder is set first, under the
// process lock.
TEST_F(ButtonActions, RepairWithRightsDisablesBothButtonsAndStartsTheRepairWorker) {
    {
        std::lock_guard lock(vantora::Process().lock);
        vantora::Process().installFolder = "D:\\Tirnavel\\";
    }
    os->admin = false;
    OnWorkerThread([&] { starter->Contract().UstawStanStartu(); });
    // A successful repair disables both buttons, each with its own disabled picture.
    ClickOn(Element::Image_Napraw);
    EXPECT_EQ(os->rightsAsked, std::vector<std::string>{"D:\\Tirnavel\\"});
    EXPECT_EQ(NewWorkerMode(), "Napraw");
    EXPECT_FALSE(starter->ImageOf(Element::Image_Start).Enabled());
    EXPECT_EQ(starter->ImageOf(Element::Image_Start).PictureName(), "disabled");
    EXPECT_FALSE(starter->ImageOf(Element::Image_Napraw).Enabled());
    EXPECT_EQ(starter->ImageOf(Element::Image_Napraw).PictureName(), "check_Disabled");
    EXPECT_TRUE(messages.empty());
}

// The install folder stays empty here, and the refusal must still show its message and start no
// worker.
TEST_F(ButtonActions, RepairWithoutRightsSaysSoAndClosesTheWindow) {
    os->admin = false;
    os->writable = false;
    OnWorkerThread([&] { starter->Contract().UstawStanStartu(); });
    const HWND window = starter->Handle();
    ClickOn(Element::Image_Napraw);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Repair requires administrator rights!\r\nRestart Starter as administrator.");
    EXPECT_EQ(messages[0].caption, "Starter");
    EXPECT_EQ(messages[0].flags, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(NewWorkerMode(), "");
    // Gives the window time to close after the message, which the immediate checks above would not
    // see.
    Pump(200);
    EXPECT_FALSE(IsWindow(window));
}

// ---- shortcuts -------------------------------------------------------------------------

std::string LinkPath(int kind) { return ShortcutFolder(kind) + "\\Tirnavel Orvandale.lnk"; }

// Where a saved shortcut points.
std::string TargetOf(const std::string& link) {
    // COM is set up on each call and torn down at the end of it, so the helper works on any
    // thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string target;
    IShellLinkA* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            const std::wstring wide(link.begin(), link.end());
            if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
                char buffer[MAX_PATH] = {};
                // Any step that fails leaves the result empty, and so it never equals the target.
                if (SUCCEEDED(shellLink->GetPath(buffer, MAX_PATH, nullptr, 0))) target = buffer;
            }
            file->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return target;
}

class Shortcuts : public ::testing::Test {
protected:
    // The target must exist, as the missing-target test shows, so a small file is written as the
    // launcher.
    void SetUp() override {
        target = (folder / "Tirnavel Vantora - Starter.exe").string();
        std::ofstream(target) << "launcher";
        // Removes any link left over from an earlier run, so that each test sees only its own.
        RemoveLinks();
    }
    void TearDown() override { RemoveLinks(); }
    // Deletes the links of both kinds and the folder of kind 3, and ignores failures when they are
    // absent.
    static void RemoveLinks() {
        for (int kind : {0, 3}) DeleteFileA(LinkPath(kind).c_str());
        RemoveDirectoryA(ShortcutFolder(3).c_str());
    }

    vantora::test::TestFolder folder;
    std::string target;
};

TEST_F(Shortcuts, BothKindsAreSavedInThePrefixsShellFoldersAndPointAtTheTarget) {
    ASSERT_FALSE(ShortcutFolder(0).empty());
    ASSERT_FALSE(ShortcutFolder(3).empty());
    for (int kind : {0, 3}) {
        EXPECT_TRUE(UtworzSkrot(target, kind)) << kind;
        // The link must be a file, not a directory of that name.
        EXPECT_EQ(GetFileAttributesA(LinkPath(kind).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << kind;
        EXPECT_EQ(TargetOf(LinkPath(kind)), target) << kind;
    }
    // A second installation replaces the shortcuts.
    for (int kind : {0, 3}) EXPECT_TRUE(UtworzSkrot(target, kind)) << kind;
}

// The exception's text must name the missing path, and no link of kind 0 may exist afterwards.
TEST_F(Shortcuts, AMissingTargetRaisesLackOfFileAndSavesNothing) {
    const std::string missing = (folder / "gone.exe").string();
    try {
        UtworzSkrot(missing, 0);
        FAIL() << "no exception";
    } catch (const update::ELackOfFile& error) {
        EXPECT_EQ(std::string(error.what()), "File \"" + missing + "\" not found!");
    }
    EXPECT_EQ(GetFileAttributesA(LinkPath(0).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Shortcuts, WithoutTheShellFoldersKeyNothingIsSaved) {
    // The third argument names the registry key read for the shell folders, and this key does not
    // exist.
    EXPECT_FALSE(UtworzSkrot(target, 0, "Software\\Vantora\\No Such Shell Folders"));
    EXPECT_FALSE(UtworzSkrot(target, 1));  // a kind with no folder
}

// Calls the contract from a worker thread: the shortcut is made while this thread pumps, and the
// missing-file exception reaches the calling worker thread.
TEST_F(Shortcuts, TheWindowContractMakesThemOnTheUiThreadAndHandsTheLackOfFileBack) {
    TStarter::Hooks hooks;
    hooks.makeWorker = [](update::WindowContract& okno, update::OsServices&) {
        return std::make_shared<update::TPobieranie>(okno);
    };
    auto starter = std::make_unique<TStarter>(GetModuleHandleA(nullptr), hooks);
    Pump();
    std::string error;
    OnWorkerThread([&] {
        starter->Contract().UtworzSkrot(target, 3);
        try {
            starter->Contract().UtworzSkrot((folder / "gone.exe").string(), 0);
        } catch (const update::ELackOfFile& lack) {
            error = lack.what();
        }
    });
    EXPECT_EQ(TargetOf(LinkPath(3)), target);
    EXPECT_NE(error.find("gone.exe\" not found!"), std::string::npos) << error;
    // The window is destroyed and pumped away here, since this test has no fixture to do it.
    starter.reset();
    Pump();
}

}  // namespace
