// WorkerThreads: runs jobs on threads of their own that nobody waits for, without ever
// detaching a thread.
//
// Contract:
// - Start(job) runs `job` on a new thread and returns at once. An exception that leaves
//   `job` is swallowed at the thread's entry; it never ends the process.
// - Every thread stays joinable. A thread whose job has returned is joined by a later
//   Start (that join waits only for the thread's own exit); a thread still running when
//   the process ends is ended by the process.
// - Why not detach: the MinGW thread library can give a detached thread's bookkeeping to
//   a new thread while the old one is still exiting, and the new thread then never runs
//   its job (measured under Wine: a few hundred to a few thousand back-to-back detached
//   threads under load lose one). A joinable thread's bookkeeping is freed only by the
//   join, after the thread has ended.
// - Thread-safe; a job may call Start. The shared instance is never destroyed, so nothing
//   joins or terminates a running thread at process exit. A local instance (tests) joins
//   every thread when it is destroyed, as JoinAll does.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantora::update {

class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads();

    static WorkerThreads& Shared();

    void Start(std::function<void()> job);

    // Threads started and not joined yet (running, or finished since the last Start).
    std::size_t Unjoined();

    // Waits for every thread, and for any its jobs start meanwhile. For the end of a test
    // run, where a thread left unjoined counts as leaked; the program never calls it.
    void JoinAll();

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Running> TakeFinished();

    std::mutex mutex_;
    std::vector<Running> running_;
};

}  // namespace vantora::update
