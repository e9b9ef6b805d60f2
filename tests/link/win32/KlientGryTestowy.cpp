// A stand-in game client for the process-scan tests: it sets the event named on its
// command line once it runs (so its loader has finished), then waits to be ended. It
// ends by itself after a minute, so a test that fails early leaves nothing behind.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc > 1) {
        const HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
        if (started != nullptr) {
            SetEvent(started);
            CloseHandle(started);
        }
    }
    Sleep(60 * 1000);
    return 0;
}
