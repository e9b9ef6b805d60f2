#include "ProgramEntry.h"

#include <cstdio>
#include <memory>

#include "InstanceHandoff.h"
#include "Starter.h"
#include "ErrorReport.h"

namespace vantora::win32 {

int RunStarter(HINSTANCE instance) {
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
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The window is gone; the worker may not be. Ending here keeps the window object, its
    // contract and every process-wide value alive under it until the system stops it.
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(message.wParam));
}

}  // namespace vantora::win32
