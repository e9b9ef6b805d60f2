#include "WorkerThreads.h"

#include "PobieranieUnit.h"
#include "RecordingWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantora::update {
namespace {

// Busy threads that keep yielding: a worker's exit then often overlaps the next worker's
// start, which is when a detached thread's recycled record loses the new thread. With
// detached threads this lost a worker in three runs out of four under Wine.
class BusyThreads {
public:
    explicit BusyThreads(int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    spins = spins + 1;
                    std::this_thread::yield();
                }
            });
    }
    ~BusyThreads() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

class NothingWorker : public TPobieranie {
public:
    explicit NothingWorker(WindowContract& okno) : TPobieranie(okno) { tryb = kTrybNapraw; }

protected:
    void SprawdzSerwer() override {}
    void RozpocznijInstalacje() override {}
    void NaprawPliki() override { UstawStatus("ran"); }
};

TEST(WorkerThreads, EveryWorkerStartedBackToBackRuns) {
    BusyThreads load(3);
    test::RecordingWindow window;
    constexpr int kWorkers = 5000;
    for (int i = 0; i < kWorkers; ++i) {
        auto finished = TPobieranie::Wznow(std::make_shared<NothingWorker>(window));
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "worker " << i;
    }
    EXPECT_EQ(window.Statuses().size(), static_cast<std::size_t>(kWorkers));
    WorkerThreads::Shared().JoinAll();
    EXPECT_EQ(WorkerThreads::Shared().Unjoined(), 0u);
}

TEST(WorkerThreads, FinishedThreadsAreJoinedAndFailuresStayInside) {
    WorkerThreads threads;
    for (int i = 0; i < 50; ++i) {
        std::promise<void> ran;
        auto done = ran.get_future();
        threads.Start([&ran, i] {
            ran.set_value();
            if (i % 2 == 0) throw std::runtime_error("a job's own failure");
        });
        ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }
    // Each Start joins what had finished: only the last few can still be unjoined.
    EXPECT_LT(threads.Unjoined(), 50u);
}

TEST(WorkerThreads, AJobMayStartAnother) {
    WorkerThreads threads;
    std::promise<void> inner;
    auto done = inner.get_future();
    threads.Start([&] { threads.Start([&] { inner.set_value(); }); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

}  // namespace
}  // namespace vantora::update
