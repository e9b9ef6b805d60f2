#pragma once
// The launcher's whole run: a second start hands over to the running launcher and returns
// at once; the first creates the main window and runs its message loop. When the loop
// ends the process ends with it (ExitProcess): an update worker may still be running on
// its detached thread, so nothing process-wide is torn down under it. Returns only for a
// second start or when the window could not be made.
#include <windows.h>

namespace vantora::win32 {

int RunStarter(HINSTANCE instance);

}  // namespace vantora::win32
