#pragma once
// Hands work from any thread to the UI thread through a message-only window.
//
// Post() queues a task and returns; tasks run on the UI thread in the order posted,
// one wake-up message per batch. Invoke() runs a task on the UI thread and waits for it,
// after every task posted before it (so a synchronised call never overtakes an update).
// An exception escaping a posted task is shown in a message box; one escaping an invoked
// task is handed back to the caller. After Shutdown() nothing runs any more: queued tasks
// are destroyed unrun, later posts are dropped and Invoke() returns false.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace vantora::win32 {

class UiDispatcher {
public:
    using Task = std::function<void()>;

    // Must be constructed on the UI thread; throws Win32Error when the window fails.
    UiDispatcher();
    ~UiDispatcher();
    UiDispatcher(const UiDispatcher&) = delete;
    UiDispatcher& operator=(const UiDispatcher&) = delete;

    void Post(Task task);
    // True when the task ran (on the UI thread, inline when called there).
    bool Invoke(const Task& task);
    // UI thread only. Idempotent.
    void Shutdown();

    // Owner of the error boxes of posted tasks (the main window, once it exists).
    void SetErrorOwner(HWND owner) { errorOwner_ = owner; }
    bool IsUiThread() const { return GetCurrentThreadId() == uiThread_; }
    size_t PendingForTest();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunQueued();

    DWORD uiThread_;
    HWND window_ = nullptr;
    HWND errorOwner_ = nullptr;
    std::mutex mutex_;
    std::deque<Task> queue_;
    bool wakeUpPending_ = false;
    bool closed_ = false;
};

}  // namespace vantora::win32
