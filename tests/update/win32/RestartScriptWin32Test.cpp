// The restart scripts under the real command interpreter: each script is written with the
// portable text builder into a folder with an awkward name and run the way the window runs
// it (quoted, WinExec, hidden); the test then waits for its effects. A stand-in launcher
// (update_test_marker.exe) records which executable the script started.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RestartScript.h"
#include "TestFolder.h"

namespace vantora::update {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string MarkerProgram() {
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string path(module, length);
    return path.erase(path.find_last_of('\\') + 1) + "update_test_marker.exe";
}

// Runs `script` as the window does (quoted, WinExec, hidden) and waits until it has deleted
// itself and the started program has left its marker (bounded, so a broken script fails
// instead of hanging). `fromItsFolder`: the command names the script relative to its own
// folder, made the current one, because cmd also expands "%NAME%" of a defined variable on
// the command line that starts the script, before any line of it runs.
bool RunAndWait(const std::string& script, const std::string& marker, bool fromItsFolder) {
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    const std::size_t slash = script.find_last_of('\\');
    std::string command = "\"";
    if (fromItsFolder) {
        SetCurrentDirectoryA(script.substr(0, slash).c_str());
        command.append(script, slash + 1, std::string::npos);
    } else {
        command.append(script);
    }
    command.push_back('"');
    const UINT started = WinExec(command.c_str(), SW_HIDE);
    SetCurrentDirectoryA(previous);
    if (started <= 31) return false;
    for (int i = 0; i < 1200; ++i) {
        if (!Exists(script) && Exists(marker)) return true;
        Sleep(50);
    }
    return false;
}

struct Awkward {
    const char* name;
    const char* folder;
    bool namesADefinedVariable = false;
};

class RestartScriptUnderCmd : public ::testing::TestWithParam<Awkward> {
protected:
    // A folder named awkwardly, as the program holds it (ANSI, trailing backslash).
    std::string Folder(const std::string& suffix) {
        const fs::path path = scratch.path() / (std::string(GetParam().folder) + suffix);
        fs::create_directories(path);
        return path.string() + "\\";
    }
    vantora::test::TestFolder scratch;
};

TEST_P(RestartScriptUnderCmd, SelfUpdateReplacesAndStartsTheLauncher) {
    const std::string F = Folder("");
    const std::string exe = F + std::string(kLauncherFileName);
    WriteAll(exe, "the old launcher");
    ASSERT_TRUE(CopyFileA(MarkerProgram().c_str(), (F + "starter").c_str(), FALSE));
    const std::string newBytes = ReadAll(F + "starter");
    WriteAll(F + "del.bat", SelfUpdateScript(F));

    ASSERT_TRUE(RunAndWait(F + "del.bat", F + "ran.txt", GetParam().namesADefinedVariable)) << SelfUpdateScript(F);
    EXPECT_FALSE(Exists(F + "starter"));
    EXPECT_EQ(ReadAll(exe), newBytes);
    EXPECT_EQ(ReadAll(F + "ran.txt"), exe);
}

TEST_P(RestartScriptUnderCmd, InstallationRemovesTheDownloadedLauncherAndStartsTheInstalledOne) {
    const std::string F = Folder(" download");
    const std::string I = Folder(" install");
    WriteAll(F + std::string(kLauncherFileName), "the downloaded launcher");
    ASSERT_TRUE(CopyFileA(MarkerProgram().c_str(), (I + std::string(kLauncherFileName)).c_str(), FALSE));
    WriteAll(F + "del.bat", InstallRestartScript(F, I));

    ASSERT_TRUE(RunAndWait(F + "del.bat", I + "ran.txt", GetParam().namesADefinedVariable))
        << InstallRestartScript(F, I);
    EXPECT_FALSE(Exists(F + std::string(kLauncherFileName)));
    EXPECT_EQ(ReadAll(I + "ran.txt"), I + std::string(kLauncherFileName));
}

INSTANTIATE_TEST_SUITE_P(Table, RestartScriptUnderCmd,
                         ::testing::Values(Awkward{"blanks", "with blanks"}, Awkward{"ampersand", "R&D"},
                                           Awkward{"caret", "a^b"}, Awkward{"parentheses", "Program Files (x86)"},
                                           Awkward{"apostrophe", "it's"}, Awkward{"percent", "100% done"},
                                           Awkward{"variable_lookalike", "%PATH% x", true},
                                           Awkward{"everything", "a & b ^ (c) 'd' %e%"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantora::update
