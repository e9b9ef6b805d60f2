// Program entry of the launcher.
#include <windows.h>

#include "ProgramEntry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return vantora::win32::RunStarter(instance); }
