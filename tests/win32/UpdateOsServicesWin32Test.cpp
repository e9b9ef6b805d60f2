// The update engine's Windows OS services under Wine, on real files, folders, the
// registry and the token of the test prefix; UsunKatalog and the rights test are the
// portable ones, run over these services.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "TestFolder.h"
#include "Win32OsServices.h"

namespace vantora::update {
namespace {

using vantora::test::TestFolder;
using win32::Win32OsServices;

std::string Text(const std::filesystem::path& path) { return path.string(); }

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Sets the Unix mode bits of a folder, which Wine maps onto its security descriptor and
// its read-only attribute. Wine starts a Unix program itself, but hands it the command
// line split at blanks (quotes and all) and gives no exit code, so the change is awaited
// through the attribute (the bound only ends a broken run).
bool SetUnixMode(const std::string& unixPath, const char* mode) {
    if (unixPath.empty() || unixPath.find_first_of(" \"'") != std::string::npos) return false;
    std::string command = std::string("/bin/chmod ") + mode + " " + unixPath;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool AwaitReadOnly(const std::string& path, bool readOnly) {
    for (int i = 0; i < 200; ++i) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_READONLY) != 0) == readOnly)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The Unix path of a Windows path, from Wine's own export.
std::string UnixPath(const std::string& windowsPath) {
    using Convert = char*(CDECL*)(const WCHAR*);
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return {};
    const std::wstring wide = std::filesystem::path(windowsPath).wstring();
    char* unix = convert(wide.c_str());
    if (unix == nullptr) return {};
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

class OsServicesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return Text(folder_ / name); }

    TestFolder folder_;
    Win32OsServices os_;
};

// ---- Rights

// Wine's service manager opens with every access for every user.
TEST_F(OsServicesTest, IsAdminUnderWine) { EXPECT_TRUE(os_.IsAdmin()); }

TEST_F(OsServicesTest, AccessTestFollowsTheFolder) {
    const std::string writable = Path("writable");
    const std::string readOnly = Path("read-only");
    ASSERT_TRUE(CreateDirectoryA(writable.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(readOnly.c_str(), nullptr));
    const std::string unixReadOnly = UnixPath(readOnly);
    ASSERT_FALSE(unixReadOnly.empty());
    ASSERT_TRUE(SetUnixMode(unixReadOnly, "555")) << unixReadOnly;
    ASSERT_TRUE(AwaitReadOnly(readOnly, true));

    EXPECT_EQ(os_.AccessGranted(writable, kFileGenericWrite), kFileGenericWrite);
    EXPECT_NE(os_.AccessGranted(readOnly, kFileGenericWrite), kFileGenericWrite);
    EXPECT_EQ(os_.AccessGranted(Path("missing"), kFileGenericWrite), 0u);
    // The check leaves no impersonation behind.
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    if (token != nullptr) CloseHandle(token);

    ASSERT_TRUE(SetUnixMode(unixReadOnly, "755"));
    EXPECT_TRUE(AwaitReadOnly(readOnly, false));
}

// ---- Folder deletion

TEST_F(OsServicesTest, UsunKatalogClearsReadOnlyAndHiddenFiles) {
    const std::string base = Text(folder_.path()) + "\\";
    ASSERT_TRUE(CreateDirectoryA((base + "system").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((base + "system\\sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((base + "system\\sub\\empty").c_str(), nullptr));
    struct Entry {
        const char* name;
        DWORD attributes;
    };
    for (const Entry& entry :
         {Entry{"system\\plain.dat", FILE_ATTRIBUTE_NORMAL}, Entry{"system\\read-only.dat", FILE_ATTRIBUTE_READONLY},
          Entry{"system\\hidden.dat", FILE_ATTRIBUTE_HIDDEN},
          Entry{"system\\all.dat",
                FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
          Entry{"system\\sub\\deep.dat", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
        WriteFile(base + entry.name, entry.name);
        ASSERT_TRUE(SetFileAttributesA((base + entry.name).c_str(), entry.attributes)) << entry.name;
    }
    // A read-only file really refuses a plain deletion here.
    EXPECT_FALSE(DeleteFileA((base + "system\\read-only.dat").c_str()));

    EXPECT_TRUE(UsunKatalog(os_, base, "system"));
    EXPECT_FALSE(Exists(base + "system"));
    EXPECT_TRUE(Exists(base));
}

// A file another program holds open without sharing deletion cannot go: directly inside
// the named folder that is a failure, deeper down it only keeps its folders.
TEST_F(OsServicesTest, UsunKatalogReportsOnlyItsOwnFiles) {
    const std::string base = Text(folder_.path()) + "\\";
    for (const char* folder : {"top", "top\\sub", "deep", "deep\\sub"})
        ASSERT_TRUE(CreateDirectoryA((base + folder).c_str(), nullptr));
    struct Case {
        const char* folder;
        const char* lockedFile;
        bool result;
    };
    for (const Case& c : {Case{"top", "top\\locked.dat", false}, Case{"deep", "deep\\sub\\locked.dat", true}}) {
        SCOPED_TRACE(c.folder);
        WriteFile(base + c.folder + "\\other.dat", "x");
        WriteFile(base + c.lockedFile, "x");
        const HANDLE locked = CreateFileA((base + c.lockedFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(locked, INVALID_HANDLE_VALUE);
        EXPECT_EQ(UsunKatalog(os_, base, c.folder), c.result);
        EXPECT_TRUE(Exists(base + c.lockedFile));
        EXPECT_FALSE(Exists(base + c.folder + "\\other.dat"));
        CloseHandle(locked);
        EXPECT_TRUE(UsunKatalog(os_, base, c.folder));
        EXPECT_FALSE(Exists(base + c.folder));
    }
}

TEST_F(OsServicesTest, ListFolderNamesFilesAndFolders) {
    WriteFile(Path("a.txt"), "a");
    ASSERT_TRUE(SetFileAttributesA(Path("a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    const auto entries = os_.ListFolder(Text(folder_.path()));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    for (const FolderEntry& entry : *entries)
        EXPECT_EQ(entry.kind, entry.name == "sub" ? FolderEntry::Kind::Folder : FolderEntry::Kind::File) << entry.name;
    EXPECT_FALSE(os_.ListFolder(Path("missing")).has_value());
    EXPECT_FALSE(os_.ListFolder(Path("a.txt")).has_value());
    EXPECT_TRUE(os_.FileExists(Path("a.txt")));
    EXPECT_FALSE(os_.FileExists(Path("sub")));
    EXPECT_FALSE(os_.FileExists(Path("missing")));
}

// ---- Files

TEST_F(OsServicesTest, ReplaceFileAtomicallyReplacesTheContent) {
    const std::string target = Path("files");
    const std::string first = "first list";
    const std::string second = "second, longer list";
    for (const std::string& content : {first, second}) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
        ASSERT_TRUE(os_.ReplaceFileAtomically(target, {bytes, content.size()}));
        EXPECT_EQ(ReadFile(target), content);
        EXPECT_EQ(Names(Text(folder_.path())), std::vector<std::string>{"files"}) << "a temporary file stayed";
    }
}

TEST_F(OsServicesTest, ReplaceFileAtomicallyKeepsTheOldContentOnFailure) {
    const std::string content = "new";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    // A folder cannot be replaced by a file. (Windows refuses a read-only target file
    // too; Wine replaces it.)
    WriteFile(Path("files"), "old");
    const std::string folder = Path("folder");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    WriteFile(folder + "\\inside", "kept");
    EXPECT_FALSE(os_.ReplaceFileAtomically(folder, bytes));
    EXPECT_EQ(ReadFile(folder + "\\inside"), "kept");

    EXPECT_FALSE(os_.ReplaceFileAtomically(Path("missing\\files"), bytes));
    EXPECT_EQ(ReadFile(Path("files")), "old");
    EXPECT_EQ(Names(Text(folder_.path())).size(), 2u) << "a temporary file stayed";
}

TEST_F(OsServicesTest, CopyFileReplacingOverwrites) {
    WriteFile(Path("from"), "new content");
    WriteFile(Path("to"), "old");
    EXPECT_TRUE(os_.CopyFileReplacing(Path("from"), Path("to")));
    EXPECT_EQ(ReadFile(Path("to")), "new content");
    EXPECT_FALSE(os_.CopyFileReplacing(Path("missing"), Path("to")));
}

TEST_F(OsServicesTest, DiskPathNamesTheSameFile) {
    WriteFile(Path("a file with spaces.txt"), "x");
    EXPECT_TRUE(std::filesystem::exists(os_.DiskPath(Path("a file with spaces.txt"))));
}

// ---- Registry, in the test prefix's HKEY_CURRENT_USER, left as it was found.

class RegistryTest : public ::testing::Test {
protected:
    // The launcher's key is taken away for the test and its values put back afterwards
    // (it has no subkeys).
    void SetUp() override {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        existed_ = true;
        for (DWORD index = 0;; ++index) {
            char name[256] = {};
            DWORD nameLength = sizeof(name);
            DWORD type = 0;
            std::vector<BYTE> data(4096);
            DWORD dataLength = static_cast<DWORD>(data.size());
            if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data.data(), &dataLength) != ERROR_SUCCESS)
                break;
            data.resize(dataLength);
            saved_.push_back({std::string(name, nameLength), type, std::move(data)});
        }
        RegCloseKey(key);
        // With a subkey name this deletes the key itself too.
        ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, keyName_.c_str()), ERROR_SUCCESS);
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, keyName_.c_str());
        if (!existed_) return;
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, keyName_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        for (const Value& value : saved_)
            RegSetValueExA(key, value.name.c_str(), 0, value.type, value.data.data(),
                           static_cast<DWORD>(value.data.size()));
        RegCloseKey(key);
    }

    struct Value {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const std::string keyName_{kRegistryKey};
    bool existed_ = false;
    std::vector<Value> saved_;
    Win32OsServices os_;
};

TEST_F(RegistryTest, LocationAndInstalledRoundTrip) {
    EXPECT_FALSE(os_.RegistryKeyExists());
    EXPECT_FALSE(os_.ReadRegistryString(kRegistryLocation).has_value());
    EXPECT_FALSE(os_.ReadRegistryDword(kRegistryInstalled).has_value());

    const std::string location = "C:\\Program Files\\Tirnavel\\";
    ASSERT_TRUE(os_.WriteRegistryString(kRegistryLocation, location));
    ASSERT_TRUE(os_.WriteRegistryDword(kRegistryInstalled, 0));
    EXPECT_TRUE(os_.RegistryKeyExists());
    EXPECT_EQ(os_.ReadRegistryString(kRegistryLocation), location);
    EXPECT_EQ(os_.ReadRegistryDword(kRegistryInstalled), 0u);
    ASSERT_TRUE(os_.WriteRegistryDword(kRegistryInstalled, 1));
    EXPECT_EQ(os_.ReadRegistryDword(kRegistryInstalled), 1u);
    // A value of the other type is no value.
    EXPECT_FALSE(os_.ReadRegistryDword(kRegistryLocation).has_value());
    EXPECT_FALSE(os_.ReadRegistryString(kRegistryInstalled).has_value());

    // The values are where and what other readers expect: HKCU\Software\Vantora, a
    // zero-terminated REG_SZ and a REG_DWORD.
    char stored[MAX_PATH] = {};
    DWORD size = sizeof(stored);
    DWORD type = 0;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Vantora", "Location", RRF_RT_ANY, &type, stored, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, location.size() + 1);
    EXPECT_EQ(std::string(stored), location);
    DWORD installed = 0;
    size = sizeof(installed);
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Vantora", "Installed", RRF_RT_ANY, &type, &installed, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(installed, 1u);
}

// ---- Programs and system paths

TEST_F(OsServicesTest, RunScriptStartsABatchFileInAFolderWithSpaces) {
    const std::string folder = Path("Program Files (x86) & more");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string marker = folder + "\\ran.txt";
    WriteFile(folder + "\\del.bat", "@echo off\r\necho ran> \"" + marker + "\"\r\n");
    ASSERT_TRUE(os_.RunScript(folder + "\\del.bat"));
    // The script runs on its own; wait for its mark (the bound only ends a broken run).
    for (int i = 0; i < 300 && ReadFile(marker).find("ran") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(ReadFile(marker).find("ran"), std::string::npos);
    EXPECT_FALSE(os_.RunScript(Path("missing.bat")));
}

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM result) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (process != GetCurrentProcessId() || std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

BOOL CALLBACK FindTree(HWND window, LPARAM result) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::string(className) != WC_TREEVIEWA) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

// The text of the folder selected in the dialog's tree; "" while there is none.
std::string SelectedFolderName(HWND dialog) {
    HWND tree = nullptr;
    EnumChildWindows(dialog, FindTree, reinterpret_cast<LPARAM>(&tree));
    if (tree == nullptr) return {};
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == nullptr) return {};
    char text[MAX_PATH] = {};
    TVITEMA request{};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = text;
    request.cchTextMax = sizeof(text);
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request))) return {};
    return text;
}

// The folder dialog of this process once it shows and, unless `name` is empty, has
// selected `name`; null after `tries` looks 50 ms apart.
HWND AwaitFolderDialog(const std::string& name, int tries) {
    for (int i = 0; i < tries; ++i) {
        HWND found = nullptr;
        EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&found));
        if (found != nullptr && (name.empty() || SelectedFolderName(found) == name)) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

void Press(HWND dialog, int button) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// The dialog opens on the folder it is given (its callback selects it) and OK returns
// that folder; Cancel returns nothing and leaves the text alone.
class SelectFolderTest : public OsServicesTest {
protected:
    // Runs the dialog while a "player" presses `button`, after waiting for the tree to
    // show `waitFor` (when not empty). `pressed` tells which button went.
    bool Run(std::string& folder, const std::string& waitFor, int button, int& pressed) {
        pressed = 0;
        std::thread player([&] {
            HWND dialog = AwaitFolderDialog(waitFor, 200);
            int choice = button;
            if (dialog == nullptr) {
                dialog = AwaitFolderDialog("", 600);
                choice = IDCANCEL;
            }
            if (dialog == nullptr) return;
            pressed = choice;
            Press(dialog, choice);
        });
        const bool result = os_.SelectFolder("Select a folder.", folder);
        player.join();
        return result;
    }
};

TEST_F(SelectFolderTest, OpensOnTheGivenFolderAndReturnsIt) {
    // Outside the user's profile: Wine's dialog stops at the profile's own node when asked
    // to select a folder inside it. Install folders never lie there.
    char previous[MAX_PATH] = {};
    const DWORD hadTmp = GetEnvironmentVariableA("TMP", previous, sizeof(previous));
    SetEnvironmentVariableA("TMP", "C:\\");
    const TestFolder outside;
    SetEnvironmentVariableA("TMP", hadTmp != 0 ? previous : nullptr);
    const std::string chosen = Text(outside / "Games");
    ASSERT_TRUE(CreateDirectoryA(chosen.c_str(), nullptr));
    // Wine's tree now and then drops the selection its dialog was given and shows the
    // desktop (about one dialog in six here); the player then cancels and opens it again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string folder = chosen;
        int pressed = 0;
        const bool result = Run(folder, "Games", IDOK, pressed);
        if (pressed == IDCANCEL) {
            EXPECT_FALSE(result);
            EXPECT_EQ(folder, chosen);
            continue;
        }
        ASSERT_EQ(pressed, IDOK) << "the dialog never showed";
        EXPECT_TRUE(result);
        EXPECT_EQ(folder, chosen);
        return;
    }
    FAIL() << "the dialog never showed the given folder selected";
}

TEST_F(SelectFolderTest, CancelLeavesTheFolderAlone) {
    std::string folder = "C:\\Program Files";
    int pressed = 0;
    EXPECT_FALSE(Run(folder, "", IDCANCEL, pressed));
    EXPECT_EQ(pressed, IDCANCEL);
    EXPECT_EQ(folder, "C:\\Program Files");
}

TEST_F(OsServicesTest, SystemPaths) {
    const std::string windows = os_.WindowsDirectory();
    ASSERT_GE(windows.size(), 3u);
    EXPECT_EQ(windows.substr(1, 2), ":\\");
    EXPECT_EQ(DefaultInstallFolder(windows), windows.substr(0, 2) + "\\Program Files");
    const std::string executable = os_.ExecutablePath();
    EXPECT_TRUE(os_.FileExists(executable)) << executable;
    EXPECT_EQ(executable.substr(executable.size() - 4), ".exe");
}

}  // namespace
}  // namespace vantora::update
