/*
 * Moves work onto the UI thread through a message-only window that carries the dispatcher as its
 * creation parameter. Post appends to a mutex-guarded deque and sends at most one kWakeUp until
 * RunQueued empties the queue. Invoke sends kInvoke synchronously, and its handler empties the
 * queue first, so earlier posts run before the invoked task. Shutdown sets closed_, drops the
 * queued tasks and destroys the window, after which the window procedure finds no dispatcher and
 * passes messages to DefWindowProcA.
 */
#include "UiDispatcher.h"

#include "ErrorReport.h"

#include <exception>
#include <utility>

namespace vantora::win32 {

namespace {
constexpr UINT kWakeUp = WM_APP + 1;
constexpr UINT kInvoke = WM_APP + 2;
constexpr const char* kClassName = "VantoraStarterDispatcher";

// Lives on the invoking thread's stack during SendMessageA; the window procedure stores a caught
// exception in it so it can be rethrown on that thread.
struct InvokeRecord {
    const UiDispatcher::Task* task;
    std::exception_ptr error;
};

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    // A class already registered, as by a second dispatcher in the process, counts as success.
    if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        ThrowLastError("Registering the dispatcher window class");
}
}  // namespace

UiDispatcher::UiDispatcher() : uiThread_(GetCurrentThreadId()) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterClassOnce(instance, &UiDispatcher::WindowProc);
    // HWND_MESSAGE makes a window that only receives messages sent or posted to it; this pointer
    // reaches WindowProc as lpCreateParams on WM_NCCREATE.
    window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    if (window_ == nullptr) ThrowLastError("Creating the dispatcher window");
}

UiDispatcher::~UiDispatcher() { Shutdown(); }

void UiDispatcher::Shutdown() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        dropped.swap(queue_);
    }
    // Destroyed outside the lock: a task's captures may be anything.
    dropped.clear();
    if (window_ != nullptr) {
        // With the user data cleared first, any message delivered during destruction finds no
        // dispatcher.
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

void UiDispatcher::Post(Task task) {
    bool wake = false;
    HWND target = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        queue_.push_back(std::move(task));
        // Only the first post after a drain sends a wake-up, because RunQueued loops until the
        // queue is empty; three posts before the UI thread wakes give one message and three tasks.
        if (!wakeUpPending_) wake = wakeUpPending_ = true;
        target = window_;
    }
    if (wake && !PostMessageA(target, kWakeUp, 0, 0)) {
        // A full message queue: let the next post try the wake-up again.
        std::lock_guard lock(mutex_);
        wakeUpPending_ = false;
    }
}

bool UiDispatcher::Invoke(const Task& task) {
    if (IsUiThread()) {
        // Inline on the UI thread, after the queue is emptied so the task still follows earlier
        // posts.
        if (closed_) return false;
        RunQueued();
        task();
        return true;
    }
    HWND target = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        target = window_;
    }
    // SendMessageA blocks until the UI thread's procedure returns, so this stack record stays
    // valid for it.
    InvokeRecord record{&task, nullptr};
    // 1 from the window procedure means the task ran; 0 also comes back when the window is gone.
    const LRESULT ran = SendMessageA(target, kInvoke, 0, reinterpret_cast<LPARAM>(&record));
    if (record.error) std::rethrow_exception(record.error);
    return ran == 1;
}

size_t UiDispatcher::PendingForTest() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void UiDispatcher::RunQueued() {
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (closed_ || queue_.empty()) {
                // The flag is cleared under the same lock that sees the queue empty, so a racing
                // Post either finds the flag clear and wakes again or has its task taken by this
                // loop.
                wakeUpPending_ = false;
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            // Runs outside the lock, so a task may Post again; a throwing task is reported and the
            // loop goes on.
            task();
        } catch (...) {
            ReportException(errorOwner_, "a window update");
        }
    }
}

LRESULT CALLBACK UiDispatcher::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<UiDispatcher*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == kWakeUp) {
        self->RunQueued();
        return 0;
    }
    if (self != nullptr && message == kInvoke) {
        auto* record = reinterpret_cast<InvokeRecord*>(lParam);
        self->RunQueued();
        // A task run above may have shut the dispatcher down; the invoked task is then skipped and
        // 0 tells Invoke it did not run.
        if (self->closed_) return 0;
        try {
            (*record->task)();
        } catch (...) {
            record->error = std::current_exception();
        }
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace vantora::win32
