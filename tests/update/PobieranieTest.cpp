/*
 * Tests the TPobieranie worker base through ScriptedWorker, whose three phase overrides each
 * report their name as a status and then run an optional scripted body. RunToEnd hands the worker
 * to TPobieranie::Wznow and waits up to 30 seconds on the returned future. It then joins the
 * shared worker threads, so each test sees the worker finished and destroyed. The tests cover
 * which tryb value starts which phase and how escaping exceptions end the worker. They also check
 * the step-counter labels, how NastepnyKrok derives the next count, and the exact truncated
 * percentages of OpisKrokow.
 */
#include "PobieranieUnit.h"

#include "RecordingWindow.h"
#include "WorkerThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantora::update {
namespace {

using test::RecordingWindow;

// A worker whose phases report themselves and then run a scripted body.
class ScriptedWorker : public TPobieranie {
public:
    // destroyed refers to a flag owned by the test. The destructor sets it, which shows that Wznow
    // freed the worker after it ended.
    ScriptedWorker(WindowContract& okno, bool& destroyed, std::function<void(ScriptedWorker&)> body = {})
        : TPobieranie(okno), destroyed_(destroyed), body_(std::move(body)) {}
    ~ScriptedWorker() override { destroyed_ = true; }

    using TPobieranie::NastepnyKrok;
    using TPobieranie::UstawKroki;
    using TPobieranie::UstawStatus;

protected:
    void SprawdzSerwer() override { Run("SprawdzSerwer"); }
    void RozpocznijInstalacje() override { Run("RozpocznijInstalacje"); }
    void NaprawPliki() override { Run("NaprawPliki"); }

private:
    // The phase name is reported before the body runs, so Calls() shows which phase ran even when
    // the body throws.
    void Run(const char* phase) {
        UstawStatus(phase);
        if (body_) body_(*this);
    }
    bool& destroyed_;
    std::function<void(ScriptedWorker&)> body_;
};

// Ownership passes to Wznow, and only the destroyed flag stays with the caller, because the worker
// may be gone by the time the future is ready.
void RunToEnd(RecordingWindow& window, const std::string& mode, bool& destroyed,
              std::function<void(ScriptedWorker&)> body = {}) {
    auto worker = std::make_unique<ScriptedWorker>(window, destroyed, std::move(body));
    worker->tryb = mode;
    auto finished = TPobieranie::Wznow(std::move(worker));
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // get() rethrows whatever the future stored, so an exception reaching it would fail the test
    // here.
    finished.get();
    WorkerThreads::Shared().JoinAll();  // no thread outlives its test (ThreadSanitizer counts it leaked)
}

struct DispatchCase {
    const char* mode;
    const char* phase;  // "" = nothing runs
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, RunsExactlyTheMatchingPhaseAndFreesItself) {
    RecordingWindow window;
    bool destroyed = false;
    RunToEnd(window, GetParam().mode, destroyed);
    EXPECT_TRUE(destroyed);
    const std::string phase = GetParam().phase;
    if (phase.empty()) {
        EXPECT_TRUE(window.Calls().empty());
    } else {
        EXPECT_EQ(window.Calls(), std::vector<std::string>{"status " + phase});
    }
}

// Only the three exact strings start a phase. A change of case, a leading or trailing blank, a
// missing space or an empty mode runs nothing and makes no window call, yet the worker is still
// destroyed.
INSTANTIATE_TEST_SUITE_P(Modes, Dispatch,
                         ::testing::Values(DispatchCase{"Serwer Aktualizacji", "SprawdzSerwer"},
                                           DispatchCase{"Instaluj", "RozpocznijInstalacje"},
                                           DispatchCase{"Napraw", "NaprawPliki"},
                                           DispatchCase{"serwer aktualizacji", ""}, DispatchCase{"INSTALUJ", ""},
                                           DispatchCase{"Napraw ", ""}, DispatchCase{" Instaluj", ""},
                                           DispatchCase{"SerwerAktualizacji", ""}, DispatchCase{"", ""}));

// Both a std::runtime_error and a bare int are thrown. In each case the phase status is the only
// window call, and the worker is still destroyed.
TEST(Worker, EscapingFailureEndsTheWorkerQuietly) {
    for (bool standard : {true, false}) {
        RecordingWindow window;
        bool destroyed = false;
        RunToEnd(window, "Napraw", destroyed, [standard](ScriptedWorker&) {
            if (standard) throw std::runtime_error("conversion failed");
            throw 42;
        });
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(window.Calls(), std::vector<std::string>{"status NaprawPliki"});
    }
}

TEST(Worker, StepCounterTexts) {
    RecordingWindow window;
    bool destroyed = false;
    // A total of -1 keeps the previous total of 3, so the second label is 3 of 3. A total of 0
    // reads as 100%.
    RunToEnd(window, "Instaluj", destroyed, [](ScriptedWorker& worker) {
        worker.UstawKroki(0, 3);
        worker.UstawKroki(3, -1);
        worker.UstawKroki(1, 3);
        worker.UstawKroki(0, 0);
    });
    EXPECT_EQ(window.Labels(), (std::vector<std::string>{"0 of 3 steps (0%)", "3 of 3 steps (100%)",
                                                         "1 of 3 steps (33%)", "0 of 0 steps (100%)"}));
}

// The window never reports back, so each NastepnyKrok builds on the count the worker last set: 1,
// 2 and 3 of 6, with 100/6 truncated to 16%. The window's gauge is read only once.
TEST(Worker, NextStepCountsFromWhatTheWorkerSetNotFromTheWindow) {
    RecordingWindow window;  // never applies a change: the hand-off has not run
    bool destroyed = false;
    RunToEnd(window, "Instaluj", destroyed, [](ScriptedWorker& worker) {
        worker.UstawKroki(0, 6);
        worker.NastepnyKrok();
        worker.NastepnyKrok();
        worker.NastepnyKrok();
    });
    EXPECT_EQ(window.Labels(), (std::vector<std::string>{"0 of 6 steps (0%)", "1 of 6 steps (16%)",
                                                         "2 of 6 steps (33%)", "3 of 6 steps (50%)"}));
    const auto calls = window.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "read steps"), 1);
}

// No UstawKroki came first, so the first step starts from the window's gauge of 4 of 9. That gives
// 5 of 9, and 500/9 = 55.5 truncates to 55%.
TEST(Worker, FirstNextStepContinuesFromTheWindowsGauge) {
    RecordingWindow window;
    window.gauge = {4, 9};
    bool destroyed = false;
    RunToEnd(window, "Napraw", destroyed, [](ScriptedWorker& worker) { worker.NastepnyKrok(); });
    EXPECT_EQ(window.Labels(), std::vector<std::string>{"5 of 9 steps (55%)"});
}

// Labels show the raw values asked for, even above the total. NastepnyKrok counts from the clamped
// value, so both steps land on 4 of 3 (133%).
TEST(Worker, NextStepFollowsTheGaugesClamping) {
    RecordingWindow window;
    bool destroyed = false;
    RunToEnd(window, "Napraw", destroyed, [](ScriptedWorker& worker) {
        worker.UstawKroki(5, 3);  // the gauge keeps Value 3 once MaxValue drops to 3
        worker.NastepnyKrok();
        worker.UstawKroki(150, -1);  // above MaxValue 3: Value stays 3
        worker.NastepnyKrok();
    });
    EXPECT_EQ(window.Labels(), (std::vector<std::string>{"5 of 3 steps (166%)", "4 of 3 steps (133%)",
                                                         "150 of 3 steps (5000%)", "4 of 3 steps (133%)"}));
}

struct TextCase {
    std::int32_t done;
    std::int32_t total;
    const char* text;
};

class StepsText : public ::testing::TestWithParam<TextCase> {};

// The percent is done*100/total, truncated: 2 of 3 gives 66, not 67, and 0 of 0 gives 100. The
// 2147483647 case must give 100, which rules out forming done*100 in 32 bits.
TEST_P(StepsText, PercentIsTruncatedExactly) {
    EXPECT_EQ(OpisKrokow(GetParam().done, GetParam().total), GetParam().text);
}

// 29 and 57 of 100 are values whose ratio times 100 in doubles lands just below the integer, so
// going through floating point would truncate one lower.
INSTANTIATE_TEST_SUITE_P(Examples, StepsText,
                         ::testing::Values(TextCase{2, 6, "2 of 6 steps (33%)"},
                                           TextCase{29, 100, "29 of 100 steps (29%)"},
                                           TextCase{57, 100, "57 of 100 steps (57%)"},
                                           TextCase{2, 3, "2 of 3 steps (66%)"}, TextCase{0, 0, "0 of 0 steps (100%)"},
                                           TextCase{2147483647, 2147483647, "2147483647 of 2147483647 steps (100%)"}));

}  // namespace
}  // namespace vantora::update
