// Program entry: a second start hands over to the running launcher and exits at once;
// the first creates the main window and runs its message loop.
#include <windows.h>

#include <memory>

#include "InstanceHandoff.h"
#include "Starter.h"
#include "Win32Error.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace vantora::win32;
    if (IsSecondInstance()) {
        HandOffToRunningInstance(FirstCommandLineParameter());
        return 0;
    }
    std::unique_ptr<TStarter> starter;
    try {
        starter = std::make_unique<TStarter>(instance);
    } catch (...) {
        ReportException(nullptr, "the program's start");
        return 1;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    starter.reset();
    return 0;
}
