/*
 * Checks that the tests build as a 32-bit process on a native x86 system, and that std::thread and
 * Win32 last-error reporting work.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

TEST(Toolchain, RunsAsThirtyTwoBitWindowsProcess) {
    EXPECT_EQ(sizeof(void*), 4u);
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
}

TEST(Toolchain, ThreadsAndWin32ErrorsWork) {
    DWORD seen = 0;
    std::thread worker([&] { seen = GetCurrentThreadId(); });
    worker.join();
    EXPECT_NE(seen, 0u);
    EXPECT_EQ(CreateFileA("Z:\\no\\such\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // Either error code passes, so the check does not depend on which one the system reports for a
    // path under a missing folder.
    EXPECT_TRUE(GetLastError() == ERROR_PATH_NOT_FOUND || GetLastError() == ERROR_FILE_NOT_FOUND);
}
