// Order and coalescing of the worker's window updates, with a plain queue as the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UpdateSequencer.h"

namespace vantora::shell {
namespace {

// In this fixture `queue` stands in for the UI thread. The sequencer's post callback only appends
// to it, and RunQueue runs the tasks first in, first out, so each test decides exactly when the
// "UI" runs and can count the tasks that are pending.
class Sequencer : public ::testing::Test {
protected:
    // kFileValue and kSpeed are the channel indices given to Latest; kChannels is the count handed
    // to the sequencer, so it is itself one past the last valid index.
    enum Channel : std::size_t { kFileValue, kSpeed, kChannels };

    void RunQueue() {
        while (!queue.empty()) {
            // The task is moved out and popped before it is called, so the deque is already
            // consistent when the task runs.
            auto task = std::move(queue.front());
            queue.pop_front();
            task();
        }
    }
    // Captures text by value so the task stays valid after the caller's string is gone; running it
    // records one displayed line in `shown`.
    UpdateSequencer::Task Show(std::string text) {
        return [this, text] { shown.push_back(text); };
    }

    std::deque<UpdateSequencer::Task> queue;
    std::vector<std::string> shown;
    // Declared after queue and shown, so it is built after them and destroyed before the queue its
    // callback appends to.
    UpdateSequencer sequencer{[this](UpdateSequencer::Task task) { queue.push_back(std::move(task)); }, kChannels};
};

TEST_F(Sequencer, AFloodOfProgressLeavesOneTaskThatShowsTheLatestValues) {
    for (int read = 1; read <= 200000; ++read) {
        sequencer.Latest(kFileValue, Show("file " + std::to_string(read)));
        // Speed changes on every third read only, so its last value is 199998, the largest
        // multiple of 3 not above 200000.
        if (read % 3 == 0) sequencer.Latest(kSpeed, Show("speed " + std::to_string(read)));
    }
    EXPECT_EQ(queue.size(), 1u);
    RunQueue();
    EXPECT_EQ(shown, (std::vector<std::string>{"file 200000", "speed 199998"}));
}

// Trace: "file 1" and "file 2" coalesce into one pending task that shows "file 2". Post("status
// A") ends that batch, so "file 3" opens a new task, which "speed 3" joins. "status B" follows,
// giving four tasks and five shown lines.
TEST_F(Sequencer, OtherUpdatesKeepTheirPlaceAmongTheProgress) {
    sequencer.Latest(kFileValue, Show("file 1"));
    sequencer.Latest(kFileValue, Show("file 2"));
    sequencer.Post(Show("status A"));
    sequencer.Latest(kFileValue, Show("file 3"));
    sequencer.Latest(kSpeed, Show("speed 3"));
    sequencer.Post(Show("status B"));
    EXPECT_EQ(queue.size(), 4u);
    RunQueue();
    EXPECT_EQ(shown, (std::vector<std::string>{"file 2", "status A", "file 3", "speed 3", "status B"}));
}

TEST_F(Sequencer, ProgressAfterABatchRanOpensANewOne) {
    sequencer.Latest(kFileValue, Show("file 1"));
    RunQueue();
    // The earlier batch has already run, so this Latest must queue a fresh task rather than write
    // into the spent one.
    sequencer.Latest(kFileValue, Show("file 2"));
    EXPECT_EQ(queue.size(), 1u);
    RunQueue();
    EXPECT_EQ(shown, (std::vector<std::string>{"file 1", "file 2"}));
    EXPECT_THROW(sequencer.Latest(kChannels, Show("nowhere")), std::out_of_range);
}

TEST_F(Sequencer, AWorkerAndTheUiThreadAtOnceLoseNothingAndKeepOrder) {
    // The queue is shared here, so it gets a lock of its own.
    std::mutex queueLock;
    std::deque<UpdateSequencer::Task> shared;
    std::vector<int> values;
    // The sequencer gets one channel and a callback that takes the lock, because the worker posts
    // while the main thread drains.
    UpdateSequencer concurrent(
        [&](UpdateSequencer::Task task) {
            std::lock_guard lock(queueLock);
            shared.push_back(std::move(task));
        },
        1);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= 20000; ++i) {
            // The tasks capture `values` by reference. Only the main thread's drain ever runs
            // them, so `values` needs no lock.
            concurrent.Latest(0, [&values, i] { values.push_back(i); });
            // Every 1000th step posts marker -i right after progress i, for 20 markers in all.
            if (i % 1000 == 0) concurrent.Post([&values, i] { values.push_back(-i); });
        }
        // Set only after the last Post, so once join returns the final drain sees every queued
        // task.
        done = true;
    });
    auto drain = [&] {
        for (;;) {
            UpdateSequencer::Task task;
            {
                std::lock_guard lock(queueLock);
                // The lock covers only the queue access. The task runs outside it, so the worker
                // can keep posting while it runs.
                if (shared.empty()) return;
                task = std::move(shared.front());
                shared.pop_front();
            }
            task();
        }
    };
    while (!done) drain();
    worker.join();
    drain();
    ASSERT_FALSE(values.empty());
    // The last thing the worker queues is Post(-20000), after Latest(20000), so it must come out
    // last.
    EXPECT_EQ(values.back(), -20000);
    // Progress values only grow, and each marker -k follows progress k exactly.
    int last = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(values[i - 1], -values[i]);
        } else {
            EXPECT_GT(values[i], last);
            last = values[i];
        }
    }
}

}  // namespace
}  // namespace vantora::shell
