// Test helper: the launcher's whole run with an update worker that outlives the window, as
// an unfinished download does when the player closes the launcher.
//   starter_exit_probe.exe MARKER
// The window is asked to close as soon as it exists. A process-wide object, which the
// worker keeps using, writes MARKER from its destructor: a run that tears such objects
// down under the worker leaves the file behind.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "ProgramEntry.h"

namespace {

struct SharedState {
    std::string marker;
    std::atomic<unsigned> uses{0};
    ~SharedState() {
        if (marker.empty()) return;
        if (std::FILE* file = std::fopen(marker.c_str(), "w")) {
            std::fputs("destroyed while a worker ran\n", file);
            std::fclose(file);
        }
    }
};

SharedState g_state;

HWND OwnMainWindow() {
    for (HWND window = FindWindowExA(nullptr, nullptr, "TStarter", nullptr); window != nullptr;
         window = FindWindowExA(nullptr, window, "TStarter", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_state.marker = argv[1];
    std::thread([] {
        for (;;) {
            ++g_state.uses;
            Sleep(1);
        }
    }).detach();
    std::thread([] {
        HWND window = nullptr;
        while ((window = OwnMainWindow()) == nullptr) Sleep(20);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }).detach();
    return vantora::win32::RunStarter(GetModuleHandleA(nullptr));
}
