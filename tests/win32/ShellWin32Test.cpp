// The Windows program's pieces that can be checked without a screen: the hand-off to the
// UI thread, the hand-off record of a second start, errors and picture resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MessagePump.h"
#include "Controls.h"
#include "InstanceHandoff.h"
#include "LifeCycleFiles.h"
#include "Layout.h"
#include "TestFolder.h"
#include "PictureResources.h"
#include "UiDispatcher.h"
#include "Win32Error.h"

using namespace vantora::win32;

using vantora::test::PumpUntil;

namespace {


// The test's own thread acts as the UI thread: work handed to the dispatcher runs only while
// PumpUntil pumps messages here, so each test decides when queued tasks may run.
class Dispatcher : public ::testing::Test {
protected:
    UiDispatcher dispatcher;
    std::vector<int> seen;  // written on this (the UI) thread only
};

TEST_F(Dispatcher, PostedTasksRunOnTheUiThreadInOrderAndInvokeWaitsBehindThem) {
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<bool> workerDone{false};
    std::atomic<bool> invokeSawAll{false};
    // The worker thread posts 200 tasks. Each task captures its own index so the order in which
    // they ran can be checked afterwards.
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            dispatcher.Post([this, i, uiThread] {
                EXPECT_EQ(GetCurrentThreadId(), uiThread);
                seen.push_back(i);
            });
        // A synchronised call made after the posts must find all of them done.
        dispatcher.Invoke([&] { invokeSawAll = seen.size() == 200; });
        workerDone = true;
    });
    // Invoke blocks until the UI thread has run its task, so this thread must keep pumping until
    // the worker reports it is done, and only then join it.
    ASSERT_TRUE(PumpUntil([&] { return workerDone.load(); }));
    worker.join();
    // This holds only if all 200 posted tasks ran before the task passed to Invoke, which was
    // queued behind them.
    EXPECT_TRUE(invokeSawAll);
    ASSERT_EQ(seen.size(), 200u);
    // Each index must sit in its own slot, for example seen[7] == 7, which proves the tasks ran in
    // the order they were posted.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST_F(Dispatcher, InvokeHandsTheUiThreadsErrorBackToTheCaller) {
    std::string caught;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        try {
            // The exception is thrown by the task while it runs on the UI thread. Invoke rethrows
            // it on the worker, where this catch reads the same message.
            dispatcher.Invoke([] { throw std::runtime_error("shortcut target missing"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        workerDone = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_EQ(caught, "shortcut target missing");
}

// Nothing pumps before Shutdown, so all five posted tasks are still queued when it is called, and
// each of them holds a copy of token.
TEST_F(Dispatcher, ShutdownFreesQueuedTasksUnrunAndRefusesLaterWork) {
    auto token = std::make_shared<int>(0);
    bool ran = false;
    for (int i = 0; i < 5; ++i) dispatcher.Post([token, &ran] { ran = true; });
    // The count is 6: the local token plus one copy held by each of the five queued lambdas.
    EXPECT_EQ(token.use_count(), 6);
    dispatcher.Shutdown();
    // A count of 1 after Shutdown shows that the five queued lambdas were destroyed, and ran is
    // checked later to show that none of them ran.
    EXPECT_EQ(token.use_count(), 1) << "queued tasks must be destroyed, not leaked";
    // Posting after Shutdown keeps no copy, since the count is still 1 on the next line.
    dispatcher.Post([token, &ran] { ran = true; });
    EXPECT_EQ(token.use_count(), 1);
    std::atomic<int> invoked{-1};
    // Nothing pumps before this join, so it only returns if Invoke gives up at once after
    // Shutdown. It then returns false, which is recorded as 0.
    std::thread worker([&] { invoked = dispatcher.Invoke([&] { ran = true; }) ? 1 : 0; });
    worker.join();
    // The predicate never holds, so this pumps for the whole limit of 50 and gives any task that
    // slipped through a chance to set ran.
    PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
    EXPECT_EQ(invoked, 0);
}

// cbData counts the terminating zero: "abc" gives 4, "" gives 1, and the 12-character path gives
// 13.
TEST(HandOff, RecordCountsTheTerminatingZero) {
    const struct {
        std::string parameter;
        DWORD size;
    } cases[] = {{"abc", 4}, {"", 1}, {"C:\\Games\\x y", 13}};
    for (const auto& c : cases) {
        const COPYDATASTRUCT record = MakeHandOffRecord(c.parameter);
        EXPECT_EQ(record.dwData, 0u) << c.parameter;
        EXPECT_EQ(record.cbData, c.size) << c.parameter;
        EXPECT_STREQ(static_cast<const char*>(record.lpData), c.parameter.c_str());
    }
}

// BringToForeground returns false when it is given a null window.
TEST(HandOff, NoWindowIsNeverBroughtForward) { EXPECT_FALSE(BringToForeground(nullptr)); }

TEST(Errors, CarryTheCodeAndTheSystemText) {
    // Setting the thread's last error gives ThrowLastError a known code to read.
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        ThrowLastError("Opening tn.ini");
        FAIL() << "no exception";
    } catch (const Win32Error& error) {
        EXPECT_EQ(error.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        const std::string text = error.what();
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the caller's text, the word "failed" and the code 2 of ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(text.rfind("Opening tn.ini failed (error 2)", 0), 0u) << text;
        // A message longer than that prefix shows that the system's description of the code was
        // appended after it.
        EXPECT_GT(text.size(), std::string("Opening tn.ini failed (error 2)").size()) << "system text missing";
    }
}

TEST(Pictures, AnUnknownNameRaisesTheFixedMessage) {
    try {
        // The lookup is made in the test executable's own module, which has no picture by this
        // name.
        LoadPictureResource(GetModuleHandleA(nullptr), "no_such_picture");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The png image could not be loaded from the resource ID.");
    }
}

// A fixed-size label draws only inside its own rectangle, whatever its text.
TEST(LabelPainting, AFixedSizeLabelIsClippedToItsRectangle) {
    using vantora::shell::Element;
    // The status text is far wider than either label, so any text drawn past a label's rectangle
    // would turn up as pixels outside it.
    const std::string longStatus = "Downloading " + std::string(30, 'W') + "\\data\\maps\\very\\deep\\folder.dat";
    for (Element element : {Element::Label_Status, Element::Label_Wersja}) {
        const vantora::shell::ElementInfo& info = vantora::shell::Info(element);
        const vantora::shell::Bounds& b = info.bounds;
        Label label(std::string(info.name), nullptr, b.left, b.top, b.width, b.height, *vantora::shell::Label(element));
        label.SetCaption(longStatus);

        constexpr int kWidth = 703, kHeight = 88;  // the bar
        BITMAPINFO bitmapInfo{};
        // A negative height makes the DIB top-down, so pixels[y * kWidth + x] is the pixel at (x,
        // y). A depth of 32 gives four bytes per pixel.
        bitmapInfo.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        const HGDIOBJ previous = SelectObject(dc, bitmap);
        // The bitmap is cleared to black, so any pixel that is not black afterwards was drawn by
        // the label.
        std::memset(bits, 0, kWidth * kHeight * 4);
        label.Paint(dc, POINT{0, 0});
        // GdiFlush makes GDI finish its drawing before the bits are read directly.
        GdiFlush();
        int inside = 0, outside = 0;
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The mask drops the top byte, so only the colour channels decide whether a pixel
                // was drawn.
                if ((pixels[y * kWidth + x] & 0xFFFFFF) == 0) continue;
                // The bounds are half-open: with left 10 and width 50, x = 60 already counts as
                // outside.
                const bool within = x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
                ++(within ? inside : outside);
            }
        }
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        EXPECT_GT(inside, 0) << info.name << " drew nothing";
        EXPECT_EQ(outside, 0) << info.name << " drew outside its rectangle";
    }
}

// What a self-update leaves in the current directory goes at the next start; nothing else.
TEST(LifeCycleFiles, LeftoversOfASelfUpdateAreRemovedFromTheCurrentDirectory) {
    vantora::test::TestFolder folder;
    // Three files go into a scratch folder, and only the two self-update leftovers are expected to
    // be removed.
    for (const char* name : {"del.bat", "starter_nowy", "keep.txt"}) std::ofstream(folder / name) << "x";
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, previous), 0u);
    // RemoveSelfUpdateLeftovers works on the current directory, so the process moves into the
    // folder and moves back before the checks.
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().string().c_str()));
    RemoveSelfUpdateLeftovers();
    RemoveSelfUpdateLeftovers();  // nothing left to delete: no error
    SetCurrentDirectoryA(previous);
    EXPECT_FALSE(std::filesystem::exists(folder / "del.bat"));
    EXPECT_FALSE(std::filesystem::exists(folder / "starter_nowy"));
    EXPECT_TRUE(std::filesystem::exists(folder / "keep.txt"));
}

// The restart script beside the program runs at the end of a run, whether or not an
// update took place in it, and the program does not wait for it.
TEST(LifeCycleFiles, TheRestartScriptBesideTheProgramIsRun) {
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    // The restart script is looked for beside the running executable, so its path is built from
    // the module's file name.
    const std::filesystem::path script = std::filesystem::path(std::string(module, length)).parent_path() / "del.bat";
    // The test stops here rather than overwrite a script that was already there.
    ASSERT_FALSE(std::filesystem::exists(script)) << "a restart script is already there";
    EXPECT_EQ(RunRestartScript(), "") << "no script, nothing to run";

    vantora::test::TestFolder folder;
    const std::filesystem::path marker = folder / "ran.txt";
    // The script writes a marker file into the scratch folder, so the marker appearing proves that
    // the script really ran.
    std::ofstream(script) << "@echo ran> \"" << marker.string() << "\"\r\n";
    EXPECT_EQ(RunRestartScript(), script.string());
    // RunRestartScript does not wait for the script, so the test pumps until the marker exists or
    // the limit of 60000 runs out.
    const bool ran = PumpUntil([&] { return std::filesystem::exists(marker); }, 60000);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing, and the script is removed
    // before the check so it never outlives a failing run.
    std::filesystem::remove(script, ignored);
    EXPECT_TRUE(ran) << "the script did not run";
}

}  // namespace
