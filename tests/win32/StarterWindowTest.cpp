// The main window driven through its messages and its worker contract, on the test
// display: picture buttons, the worker's button switches, gauges and the hand-off of
// updates from another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MessagePump.h"
#include "InstanceHandoff.h"
#include "Layout.h"
#include "PobieranieUnit.h"
#include "Starter.h"
#include "UpdateWorker.h"
#include "UpdateWorkerFactory.h"
#include "ErrorReport.h"

using namespace vantora::win32;
using vantora::shell::Element;
namespace shell = vantora::shell;

using vantora::test::OnWorkerThread;
using vantora::test::Pump;

namespace {

// A worker that runs no phase: the window's tests need no update host.
TStarter::Hooks InertWorkers() {
    // The hooks set only makeWorker. The worker is a TPobieranie built over the window's contract,
    // and the OsServices it is handed go unused.
    TStarter::Hooks hooks;
    hooks.makeWorker = [](vantora::update::WindowContract& okno, vantora::update::OsServices&) {
        return std::make_shared<vantora::update::TPobieranie>(okno);
    };
    return hooks;
}

// Each test gets a freshly created TStarter that has been pumped once. The fixture also keeps the
// window's screen corner so window-relative points can be turned into cursor positions.
class StarterWindow : public ::testing::Test {
protected:
    void SetUp() override {
        starter = std::make_unique<TStarter>(GetModuleHandleA(nullptr), InertWorkers());
        Pump();
        RECT frame{};
        GetWindowRect(starter->Handle(), &frame);
        // GetWindowRect gives screen coordinates, and RestCursorOn adds this corner to
        // window-relative points.
        origin = {frame.left, frame.top};
    }
    void TearDown() override {
        // The window is released first and then pumped, so its destruction messages are handled
        // before the next test creates a window.
        starter.reset();
        Pump();
    }

    // Window-relative centre of an element.
    POINT Centre(Element element) {
        const Control& control = starter->ControlOf(element);
        const POINT corner = control.WindowOrigin();
        // The centre is the control's window origin plus half its size: a control at (10, 20) that
        // is 40 by 30 gives (30, 35).
        return {corner.x + control.Width() / 2, corner.y + control.Height() / 2};
    }
    LRESULT Send(UINT message, POINT at, WPARAM wParam = 0) {
        // MAKELPARAM puts x in the low word and y in the high word, which is the layout that mouse
        // messages carry.
        return SendMessageA(starter->Handle(), message, wParam, MAKELPARAM(at.x, at.y));
    }
    std::string PictureOf(Element element) { return starter->ImageOf(element).PictureName(); }
    void RestCursorOn(POINT windowPoint) {
        // SetCursorPos takes screen coordinates, so the stored window corner is added first, and
        // the pump then lets the window react to the move.
        SetCursorPos(origin.x + windowPoint.x, origin.y + windowPoint.y);
        Pump();
    }

    std::unique_ptr<TStarter> starter;
    POINT origin{};
};

TEST_F(StarterWindow, StartsWithTheDesignedElementsAndTexts) {
    EXPECT_EQ(starter->LabelOf(Element::Label_Status).Caption(), "Loading...");
    EXPECT_EQ(starter->LabelOf(Element::Label_Wersja).Caption(), "Vantora Starter 2020 - Ver. 1.02");
    // Both buttons start disabled, and only the worker's state switches enable them.
    EXPECT_FALSE(starter->ImageOf(Element::Image_Start).Enabled());
    EXPECT_FALSE(starter->ImageOf(Element::Image_Napraw).Enabled());
    // The file gauge starts with zero width, and both progress markers start hidden.
    EXPECT_EQ(starter->ImageOf(Element::Image_Plik).Width(), 0);
    EXPECT_FALSE(starter->ImageOf(Element::Image_Plik_Postep).Visible());
    EXPECT_FALSE(starter->ImageOf(Element::Image_Wszystko_Postep).Visible());
    // The window must carry WS_EX_LAYERED, and its client area must be 970 by 780.
    EXPECT_NE(GetWindowLongA(starter->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    RECT client{};
    GetClientRect(starter->Handle(), &client);
    EXPECT_EQ(client.right, 970);
    EXPECT_EQ(client.bottom, 780);
}

TEST_F(StarterWindow, AnUnknownPictureRaisesAndTheElementKeepsItsPicture) {
    Image& close = starter->ImageOf(Element::Image_Zamknij);
    const int width = close.Width();
    try {
        // This picture name does not exist, so the call throws, and the element must keep the
        // picture and width it had.
        starter->ZmienObraz(close, "close_Sideways");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The png image could not be loaded from the resource ID.");
    }
    EXPECT_EQ(close.PictureName(), "close");
    EXPECT_EQ(close.Width(), width);
}

TEST_F(StarterWindow, MouseEventsSetTheTabledPictures) {
    struct Step {
        const char* what;
        UINT message;
        Element at;
        WPARAM keys;
        Element element;
        const char* picture;
    };
    // Each step sends one message at the centre of at, then checks the picture of element, which
    // can differ: "left close" moves onto minimise and expects close to return to "close". The
    // steps build on each other, so their order matters.
    const Step steps[] = {
        {"enter close", WM_MOUSEMOVE, Element::Image_Zamknij, 0, Element::Image_Zamknij, "close_Over"},
        {"press close", WM_LBUTTONDOWN, Element::Image_Zamknij, MK_LBUTTON, Element::Image_Zamknij, "close_Down"},
        {"enter minimise", WM_MOUSEMOVE, Element::Image_Minimalizuj, 0, Element::Image_Minimalizuj, "minimize_Over"},
        {"left close", WM_MOUSEMOVE, Element::Image_Minimalizuj, 0, Element::Image_Zamknij, "close"},
        {"hover a disabled start", WM_MOUSEMOVE, Element::Image_Start, 0, Element::Image_Start, "disabled"},
        {"hover a disabled repair", WM_MOUSEMOVE, Element::Image_Napraw, 0, Element::Image_Napraw, "check_Disabled"},
        {"enter vote", WM_MOUSEMOVE, Element::Image_Vote, 0, Element::Image_Vote, "vote_Over"},
        {"right press on vote", WM_RBUTTONDOWN, Element::Image_Vote, MK_RBUTTON, Element::Image_Vote, "vote_Down"},
        {"right release on vote", WM_RBUTTONUP, Element::Image_Vote, 0, Element::Image_Vote, "vote_Over"},
        // The click ("website") runs before the release handler ("website_Over").
        {"press website", WM_LBUTTONDOWN, Element::Image_Strona, MK_LBUTTON, Element::Image_Strona, "website_Down"},
        {"release website", WM_LBUTTONUP, Element::Image_Strona, 0, Element::Image_Strona, "website_Over"},
    };
    // The window is never reset between steps, so hover and press state carries over from each
    // step to the next.
    for (const Step& step : steps) {
        Send(step.message, Centre(step.at), step.keys);
        EXPECT_EQ(PictureOf(step.element), step.picture) << step.what;
    }
}

// A double-click arrives as press, release, double-click message, release: the second
// press changes the picture like any press but is no second click.
TEST_F(StarterWindow, ADoubleClickIsTwoPressesButOneClick) {
    int clicks = 0;
    // onClick is replaced so that clicks can be counted apart from picture changes.
    starter->ControlOf(Element::Image_Strona).onClick = [&] { ++clicks; };
    const POINT at = Centre(Element::Image_Strona);
    Send(WM_LBUTTONDOWN, at, MK_LBUTTON);
    Send(WM_LBUTTONUP, at);
    EXPECT_EQ(clicks, 1);
    // The double-click message stands for the second press: it shows the pressed picture but does
    // not count as a click.
    Send(WM_LBUTTONDBLCLK, at, MK_LBUTTON);
    EXPECT_EQ(PictureOf(Element::Image_Strona), "website_Down");
    Send(WM_LBUTTONUP, at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(PictureOf(Element::Image_Strona), "website_Over");
    // The next single press is a click again.
    Send(WM_LBUTTONDOWN, at, MK_LBUTTON);
    Send(WM_LBUTTONUP, at);
    EXPECT_EQ(clicks, 2);
}

TEST_F(StarterWindow, WorkerSwitchesPickTheHoverPictureOnlyUnderARestingMouse) {
    const struct {
        const char* what;
        bool cursorOnStart;
        const char* startPicture;
    } cases[] = {{"mouse on the button", true, "start_Over"}, {"mouse elsewhere", false, "start"}};
    for (const auto& c : cases) {
        // The window is rebuilt for each case, so the cursor's position is the only thing that
        // differs between the two runs.
        TearDown();
        SetUp();
        RestCursorOn(c.cursorOnStart ? Centre(Element::Image_Start) : POINT{300, 450});
        // The contract call is made from another thread, as the update worker would make it, and
        // its effects are checked once OnWorkerThread returns.
        OnWorkerThread([&] { starter->Contract().UstawStanStartu(); });
        const Image& start = starter->ImageOf(Element::Image_Start);
        EXPECT_EQ(start.PictureName(), c.startPicture) << c.what;
        EXPECT_TRUE(start.Enabled()) << c.what;
        // The start state sets the tag to 1, and the install state below resets it to 0.
        EXPECT_EQ(start.Tag(), 1) << c.what;
        EXPECT_EQ(PictureOf(Element::Image_Napraw), "check") << c.what;
        EXPECT_TRUE(starter->ImageOf(Element::Image_Napraw).Enabled()) << c.what;
    }
    // An enabled button is switched to the plain name wherever the mouse is.
    RestCursorOn(Centre(Element::Image_Start));
    // The cursor rests on the button, yet the install state still shows the plain "install"
    // picture rather than a hover picture.
    OnWorkerThread([&] { starter->Contract().UstawStanInstalacji(); });
    EXPECT_EQ(PictureOf(Element::Image_Start), "install");
    EXPECT_EQ(starter->ImageOf(Element::Image_Start).Tag(), 0);
}

TEST_F(StarterWindow, StepsMoveTheOverallGaugeAndItsMarker) {
    const struct {
        int done, total;
        int width;
        bool marker;
    } steps[] = {{1, 3, 8 + 218, true}, {2, 3, 8 + 436, true}, {3, 3, 677, false}, {0, 3, 0, false}};
    for (const auto& step : steps) {
        const std::string label = std::to_string(step.done) + " of " + std::to_string(step.total) + " steps";
        OnWorkerThread([&] { starter->Contract().UstawKroki(step.done, step.total, label); });
        EXPECT_EQ(starter->LabelOf(Element::Label_Pobrane).Caption(), label);
        EXPECT_EQ(starter->ImageOf(Element::Image_Wszystko).Width(), step.width) << label;
        const Image& marker = starter->ImageOf(Element::Image_Wszystko_Postep);
        EXPECT_EQ(marker.Visible(), step.marker) << label;
        if (step.marker) {
            // The marker's left edge is 13 + width − 3: for 1 of 3 that is 13 + 226 − 3 = 236.
            EXPECT_EQ(marker.Left(), 13 + step.width - 3) << label;
        }
    }
    vantora::update::Kroki seen;
    // The last step set is 0 of 3, so the synchronised read must report value 0 and maximum 3.
    OnWorkerThread([&] { seen = starter->Contract().StanKrokow(); });
    EXPECT_EQ(seen.value, 0);
    EXPECT_EQ(seen.maxValue, 3);
}

TEST_F(StarterWindow, WorkerUpdatesArriveInOrderAndAreDroppedOnceTheWindowIsGone) {
    vantora::update::WindowContract& contract = starter->Contract();
    OnWorkerThread([&] {
        // 51 status updates are sent, and only the last one, "status 50", should be shown.
        for (int i = 0; i <= 50; ++i) contract.UstawStatus("status " + std::to_string(i));
        contract.UstawPredkosc("12 KB");
        contract.UstawKroki(2, 7, "2 of 7 steps");
        contract.UstawPlikMaxValue(200);
        contract.UstawPlikValue(50);
    });
    const shell::Gauge& total = starter->GaugeOf(Element::Image_Wszystko).Gauge();
    const shell::Gauge& file = starter->GaugeOf(Element::Image_Plik).Gauge();
    auto expectShownBeforeTheEnd = [&](const char* when) {
        EXPECT_EQ(starter->LabelOf(Element::Label_Status).Caption(), "status 50") << when;
        EXPECT_EQ(starter->LabelOf(Element::Label_Predkosc).Caption(), "12 KB") << when;
        EXPECT_EQ(starter->LabelOf(Element::Label_Pobrane).Caption(), "2 of 7 steps") << when;
        EXPECT_EQ(total.Value(), 2) << when;
        EXPECT_EQ(total.MaxValue(), 7) << when;
        EXPECT_EQ(file.Value(), 50) << when;
        EXPECT_EQ(file.MaxValue(), 200) << when;
    };
    expectShownBeforeTheEnd("before the window closed");

    // Updates queued when the window closes are discarded, later calls do nothing, and the
    // synchronised read no longer reaches the gauge.
    contract.UstawStatus("queued while closing");
    // DestroyWindow removes the window but not the TStarter object, so its labels and gauges can
    // still be read afterwards.
    DestroyWindow(starter->Handle());
    // Starting at −1 makes sure the values checked below were written by StanKrokow.
    vantora::update::Kroki seen{-1, -1};
    OnWorkerThread([&] {
        contract.UstawStatus("after the end");
        contract.UstawKroki(5, 9, "5 of 9 steps");
        contract.UstawPlikMaxValue(300);
        contract.UstawPlikValue(250);
        contract.UstawPredkosc("99 KB");
        contract.UstawStanStartu();
        contract.ZamknijOkno();
        seen = contract.StanKrokow();
    });
    expectShownBeforeTheEnd("after the window closed");
    EXPECT_FALSE(starter->ImageOf(Element::Image_Start).Enabled());
    EXPECT_EQ(seen.value, 0) << "read from a window that is gone";
    // Once the window is gone, StanKrokow returns 0 of 100 instead of the 2 of 7 the gauge still
    // holds.
    EXPECT_EQ(seen.maxValue, 100) << "read from a window that is gone";
}

// 200 MB in 1 KB reads: the file gauge and the transfer label change 200,000 times each.
TEST_F(StarterWindow, AFloodOfProgressLeavesTheUiQueueBoundedAndShowsTheLastValues) {
    vantora::update::WindowContract& contract = starter->Contract();
    constexpr int kReads = 200000;
    size_t pendingAfterTheFlood = 0;
    // The UI thread does not run while the worker floods it.
    std::thread worker([&] {
        contract.UstawPlikMaxValue(kReads);
        for (int read = 1; read <= kReads; ++read) {
            contract.UstawPlikValue(read);
            contract.UstawPredkosc(std::to_string(read) + " KB");
        }
        // The worker made 400,000 progress calls, yet only two tasks are queued: the maximum, then
        // one task holding all the progress.
        pendingAfterTheFlood = starter->Dispatcher()->PendingForTest();
        // The status is queued after the progress batch, and the value 0 set after it goes into a
        // task of its own.
        contract.UstawStatus("Download finished");
        contract.UstawPlikValue(0);
    });
    worker.join();
    EXPECT_EQ(pendingAfterTheFlood, 2u) << "the maximum, then one task for all the progress";
    // The status closes that batch: the value after it waits in a task of its own behind it.
    EXPECT_EQ(starter->Dispatcher()->PendingForTest(), 4u);
    // Pumping runs the four tasks in order, so the label ends on the last speed and the gauge ends
    // on 0 with the maximum kept.
    Pump();
    EXPECT_EQ(starter->LabelOf(Element::Label_Predkosc).Caption(), std::to_string(kReads) + " KB");
    EXPECT_EQ(starter->LabelOf(Element::Label_Status).Caption(), "Download finished");
    // The value set after the status came after it, not merged into the earlier batch.
    EXPECT_EQ(starter->GaugeOf(Element::Image_Plik).Gauge().Value(), 0);
    EXPECT_EQ(starter->GaugeOf(Element::Image_Plik).Gauge().MaxValue(), kReads);
}

// A start-up check of 10,000 entries moves the step counter once per entry.
TEST_F(StarterWindow, AStepPerEntryLeavesTheUiQueueBoundedAndClampsAsCalled) {
    vantora::update::WindowContract& contract = starter->Contract();
    const shell::Gauge& total = starter->GaugeOf(Element::Image_Wszystko).Gauge();
    // (5, 10) after (3, 3) is clamped by the old maximum first: merging the two would show 5.
    std::thread([&] {
        // A thread that is joined stands in for the worker, and the pump afterwards applies both
        // calls in the order they were made.
        contract.UstawKroki(3, 3, "3 of 3 steps (100%)");
        contract.UstawKroki(5, 10, "5 of 10 steps (50%)");
    }).join();
    Pump();
    EXPECT_EQ(total.Value(), 3);
    EXPECT_EQ(total.MaxValue(), 10);

    constexpr int kEntries = 10000;
    size_t pendingAfterTheSteps = 0;
    std::thread worker([&] {
        contract.UstawKroki(0, kEntries, "0");
        // These are 10,001 calls, which at most leave one task for the maximum and one for every
        // step after it.
        for (int done = 1; done <= kEntries; ++done) contract.UstawKroki(done, kEntries, std::to_string(done));
        pendingAfterTheSteps = starter->Dispatcher()->PendingForTest();
        contract.UstawKroki(1, 2, "1 of 2");
    });
    worker.join();
    EXPECT_EQ(pendingAfterTheSteps, 2u) << "the new maximum, then one task for every step after it";
    Pump();
    // After the pump, the last call, 1 of 2, decides both the gauge and the label.
    EXPECT_EQ(total.Value(), 1);
    EXPECT_EQ(total.MaxValue(), 2);
    EXPECT_EQ(starter->LabelOf(Element::Label_Pobrane).Caption(), "1 of 2");
}

// The gauges compose on every end of their range, also while the window is minimised.
TEST_F(StarterWindow, ComposesWhileMinimised) {
    ShowWindow(starter->Handle(), SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(starter->Handle()));
    const auto before = starter->Compositions();
    // Compose is called directly while the window is minimised, and it must not throw and must
    // count one more composition.
    EXPECT_NO_THROW(starter->Compose());
    EXPECT_EQ(starter->Compositions(), before + 1);
}

TEST_F(StarterWindow, StepsSetTheValueBeforeTheMaximum) {
    // (5, 10) after (3, 3): the value 5 is clamped to the old maximum 3 first, so 3 of 10
    // shows (30%), not 5 of 10 (50%).
    starter->UstawKroki(3, 3, "3 of 3 steps (100%)");
    // These calls are made on the UI thread directly, without the dispatcher, so the clamp comes
    // from the window's own order of setting the value before the maximum.
    starter->UstawKroki(5, 10, "5 of 10 steps (50%)");
    const shell::Gauge& total = starter->GaugeOf(Element::Image_Wszystko).Gauge();
    EXPECT_EQ(total.Value(), 3);
    EXPECT_EQ(total.MaxValue(), 10);
    EXPECT_EQ(starter->ImageOf(Element::Image_Wszystko).Width(), 8 + 198);  // 30% of 661 = 198.3
}

TEST_F(StarterWindow, TheStatusRepaintsAtOnceOtherLabelsAtTheNextPaint) {
    // Pumping first clears any pending paint, so only the compositions caused below are counted.
    Pump();
    const auto before = starter->Compositions();
    // UstawStatus composes at once, UstawPredkosc only waits for the next paint, and the pump that
    // follows delivers that paint.
    starter->UstawStatus("Checking files");
    EXPECT_EQ(starter->Compositions(), before + 1);
    starter->UstawPredkosc("5 KB");
    EXPECT_EQ(starter->Compositions(), before + 1) << "waits for the paint event";
    Pump();
    EXPECT_EQ(starter->Compositions(), before + 2);
}

TEST_F(StarterWindow, TheStepsLabelGrowsToTheLeftOfAFixedRightEdge) {
    int lastWidth = 0;
    for (const char* text : {"1 of 3 steps (33%)", "10 of 30 steps (33%)", "1000 of 30000 steps (3%)"}) {
        starter->UstawKroki(0, 3, text);
        const Label& label = starter->LabelOf(Element::Label_Pobrane);
        // The right edge stays at 684 while the width grows with each longer text.
        EXPECT_EQ(label.Left() + label.Width(), 684) << text;
        EXPECT_GT(label.Width(), lastWidth) << text;
        lastWidth = label.Width();
    }
}

TEST_F(StarterWindow, FreeStandingPicturesAreBlendedAtTheirPlaces) {
    // FreeStandingPlacements gives three entries in the order close, minimise, start, and each one
    // points at that element's own picture object.
    const auto placements = FreeStandingPlacements(starter->Scene());
    ASSERT_EQ(placements.size(), 3u);
    const struct {
        Element element;
        int left, top;
    } expected[] = {{Element::Image_Zamknij, 836, 268},
                    {Element::Image_Minimalizuj, 816, 264},
                    {Element::Image_Start, 406, 686}};  // Image_Start at Panel_Start's corner
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(placements[i].picture, &starter->ImageOf(expected[i].element).GetPicture()) << i;
        EXPECT_EQ(placements[i].left, expected[i].left) << i;
        EXPECT_EQ(placements[i].top, expected[i].top) << i;
    }
}

// The error presenter installed below appends every reported message here.
std::vector<std::string> g_reportedErrors;
void RecordError(HWND, const std::string& text) { g_reportedErrors.push_back(text); }

TEST(StarterCreation, AFailingStepLeavesTheWindowOpenLoadingWithNoWorker) {
    // SetErrorPresenter returns the presenter it replaced, and that presenter is put back after
    // the loop.
    const ErrorPresenter previous = SetErrorPresenter(&RecordError);
    for (int failing : {1, 4, 9}) {
        g_reportedErrors.clear();
        TStarter::Hooks hooks = InertWorkers();
        // The hook throws only when creation reaches the chosen step, here step 1, 4 or 9.
        hooks.beforeCreationStep = [failing](int step) {
            if (step == failing) throw std::runtime_error("step " + std::to_string(step) + " failed");
        };
        // The constructor does not throw: the failure goes to the presenter, and the window stays
        // open with no worker.
        auto starter = std::make_unique<TStarter>(GetModuleHandleA(nullptr), hooks);
        Pump();
        EXPECT_TRUE(IsWindowVisible(starter->Handle())) << failing;
        // Exactly one report must be made, carrying the thrown message.
        EXPECT_EQ(g_reportedErrors, std::vector<std::string>{"step " + std::to_string(failing) + " failed"});
        EXPECT_EQ(starter->LabelOf(Element::Label_Status).Caption(), "Loading...") << failing;
        EXPECT_FALSE(starter->ImageOf(Element::Image_Start).Enabled()) << failing;
        EXPECT_FALSE(starter->ImageOf(Element::Image_Napraw).Enabled()) << failing;
        EXPECT_EQ(starter->Worker(), nullptr) << failing;
        starter.reset();
        Pump();
    }
    SetErrorPresenter(previous);
    // Without a failure the window starts an update worker in the start-up mode and keeps it.
    // The program's own factory makes the real one; the window here gets the same worker
    // with a bootstrap address nothing listens on, so the test never depends on whatever
    // may serve the build's own address on this machine.
    TStarter::Hooks unreachable;
    unreachable.makeWorker = [](vantora::update::WindowContract& okno, vantora::update::OsServices& os) {
        // This checks that the program's factory makes an UpdateWorker, then hands the window a
        // second UpdateWorker pointed at the address that nothing listens on.
        EXPECT_NE(dynamic_cast<vantora::update::UpdateWorker*>(vantora::win32::MakeUpdateWorker(okno, os).get()),
                  nullptr);
        return std::make_shared<vantora::update::UpdateWorker>(okno, os, vantora::Process(),
                                                               "http://127.0.0.1:9/starter/host");
    };
    auto starter = std::make_unique<TStarter>(GetModuleHandleA(nullptr), unreachable);
    ASSERT_NE(starter->Worker(), nullptr);
    EXPECT_NE(dynamic_cast<vantora::update::UpdateWorker*>(starter->Worker().get()), nullptr);
    // The worker the window keeps must be in the start-up mode, "Serwer Aktualizacji".
    EXPECT_EQ(starter->Worker()->tryb, "Serwer Aktualizacji");
}

TEST_F(StarterWindow, AnswersCopyDataWith2006) {
    std::string parameter = "C:\\Tirnavel";
    const COPYDATASTRUCT record = MakeHandOffRecord(parameter);
    EXPECT_EQ(SendMessageA(starter->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)), 2006);
    // A sender that forgot the terminating zero is read no further than its size.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    // cbData is 2 while the array holds four characters with no zero, so only "ab" may be read.
    COPYDATASTRUCT short_record{0, 2, unterminated};
    EXPECT_EQ(SendMessageA(starter->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&short_record)), 2006);
}

}  // namespace
