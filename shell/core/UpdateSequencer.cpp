/*
 * Queues window changes for the UI thread through the post function, merging Latest calls into one
 * shared Batch that a single posted task drains.
 */
#include "UpdateSequencer.h"

#include <stdexcept>
#include <utility>

namespace vantora::shell {

UpdateSequencer::UpdateSequencer(std::function<void(Task)> post, std::size_t channels)
    : post_(std::move(post)), channels_(channels) {}

void UpdateSequencer::Post(Task task) {
    std::lock_guard lock(mutex_);
    // Closing the batch here makes later Latest calls open a new batch, posted after this task.
    open_.reset();
    post_(std::move(task));
}

void UpdateSequencer::Latest(std::size_t channel, Task task) {
    if (channel >= channels_) throw std::out_of_range("no such update channel");
    std::lock_guard lock(mutex_);
    if (open_) {
        open_->latest[channel] = std::move(task);
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->latest.resize(channels_);
    batch->latest[channel] = std::move(task);
    open_ = batch;
    // The task holds this raw pointer, so the sequencer must outlive every task it has posted.
    post_([this, batch] { RunBatch(batch); });
}

void UpdateSequencer::RunBatch(const std::shared_ptr<Batch>& batch) {
    std::vector<std::optional<Task>> tasks;
    {
        std::lock_guard lock(mutex_);
        // Post may already have closed this batch and a newer one may be open; that one is left
        // alone.
        if (open_ == batch) open_.reset();
        tasks.swap(batch->latest);
    }
    // Tasks run after the lock is released, so they may call Post or Latest themselves.
    for (std::optional<Task>& task : tasks)
        if (task) (*task)();
}

}  // namespace vantora::shell
