// The end of the launcher's process: closing the window ends it, even while a worker runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFolder.h"

namespace {

// Uses the length that GetModuleFileNameA returned, so the path ends exactly there.
std::filesystem::path ThisProgramsFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::string(path, length)).parent_path();
}

// Starts the probe program with the marker path as its argument, then waits for it to end on its
// own.
TEST(ProgramEnd, ClosingTheWindowEndsTheProcessAndLeavesWhatARunningWorkerUses) {
    vantora::test::TestFolder folder;
    const std::filesystem::path marker = folder / "torn-down";
    const std::string program = (ThisProgramsFolder() / "starter_exit_probe.exe").string();
    std::string command;
    // Builds a command of the form "probe path" "marker path", with each part quoted for spaces.
    command.append(1, '"').append(program).append("\" \"").append(marker.string()).append(1, '"');
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    // A guard against a hang, not a measure of speed.
    const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
    // The value stays 12345 if reading the exit code fails.
    DWORD exitCode = 12345;
    GetExitCodeProcess(process.hProcess, &exitCode);
    // A probe that is still running is killed before its handle closes, so none is left behind.
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the process did not end after its window closed";
    EXPECT_EQ(exitCode, 0u);
    // The marker must not exist once the process has ended.
    EXPECT_FALSE(std::filesystem::exists(marker)) << "process-wide objects were destroyed under a running worker";
}

}  // namespace
