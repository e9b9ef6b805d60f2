// Message pumping for the window tests: the window, its dispatcher and its sockets only
// move while the test's own thread dispatches messages.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

namespace vantora::test {

// Dispatches this thread's messages for about `milliseconds`.
inline void Pump(DWORD milliseconds = 50) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

// Dispatches messages until `done()` holds; false when `timeoutMs` passed first.
template <typename Predicate>
bool PumpUntil(Predicate done, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Runs `work` on a thread of its own, as the update worker does, while this thread pumps
// until it has ended: a synchronised call of the worker needs this thread to answer it.
template <typename Work>
void OnWorkerThread(Work work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done) Pump(5);
    worker.join();
    Pump();
}

}  // namespace vantora::test
