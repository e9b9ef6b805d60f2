// Hands the update worker's window changes to the UI thread in the order they were made,
// with high-rate progress coalesced so that the UI queue never grows with it. A download
// of 200 MB in 1 KB reads reports its progress 200,000 times; the window needs only the
// latest value of each, and only once per turn of the UI thread.
//
// Contract:
// - Post(task) hands `task` on at once.
// - Latest(channel, task) stores `task` in the open batch, replacing that channel's
//   earlier task there. When no batch is open, one is opened and a single task is handed
//   on for it, which, when it runs, closes the batch and runs the tasks it holds by
//   channel number. So at most one batch task is pending at any time.
// - Post closes the open batch: progress made after it goes into a new batch that runs
//   after it. Nothing is ever shown out of the order in which it was made; a channel's
//   intermediate values may be skipped.
// - Thread-safe. `post` is called with an internal lock held and must not call back.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vantora::shell {

class UpdateSequencer {
public:
    using Task = std::function<void()>;

    UpdateSequencer(std::function<void(Task)> post, std::size_t channels);

    void Post(Task task);
    void Latest(std::size_t channel, Task task);

private:
    struct Batch {
        std::vector<std::optional<Task>> latest;
    };
    void RunBatch(const std::shared_ptr<Batch>& batch);

    std::function<void(Task)> post_;
    std::size_t channels_;
    std::mutex mutex_;
    std::shared_ptr<Batch> open_;
};

}  // namespace vantora::shell
