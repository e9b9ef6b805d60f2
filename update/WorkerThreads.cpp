#include "WorkerThreads.h"

#include <utility>

namespace vantora::update {

WorkerThreads::~WorkerThreads() { JoinAll(); }

void WorkerThreads::JoinAll() {
    // Until none is left: a job being joined may still start another.
    for (;;) {
        std::vector<Running> all;
        {
            std::lock_guard lock(mutex_);
            all.swap(running_);
        }
        if (all.empty()) return;
        for (Running& entry : all) entry.thread.join();
    }
}

WorkerThreads& WorkerThreads::Shared() {
    // Deliberately never destroyed: threads may still run while the process ends.
    static WorkerThreads* const shared = new WorkerThreads;
    return *shared;
}

std::vector<WorkerThreads::Running> WorkerThreads::TakeFinished() {
    std::vector<Running> finished;
    std::lock_guard lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->finished->load(std::memory_order_acquire)) {
            finished.push_back(std::move(*it));
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    return finished;
}

void WorkerThreads::Start(std::function<void()> job) {
    // Joined outside the lock: a finished thread may still be on its way out.
    for (Running& entry : TakeFinished()) entry.thread.join();

    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job = std::move(job), finished]() mutable {
        try {
            job();
        } catch (...) {
            // A job reports its own failures; nothing may end the process from here.
        }
        job = nullptr;  // what the job holds goes before the thread is marked finished
        finished->store(true, std::memory_order_release);
    });
    std::lock_guard lock(mutex_);
    running_.push_back(Running{std::move(thread), std::move(finished)});
}

std::size_t WorkerThreads::Unjoined() {
    std::lock_guard lock(mutex_);
    return running_.size();
}

}  // namespace vantora::update
