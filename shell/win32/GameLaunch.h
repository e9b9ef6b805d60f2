#pragma once
// The game launch: the client's window mode taken from the player's video options, and
// the client started with elevation and recorded in the launched-client list.
//
// Contract (UI thread only):
// - KonfigurujTrybOkna: when section "Video" of install folder + "system\\Option.ini"
//   has "UseWindowFrame", writes the resource "tn_frame" (value "true" in any case) or
//   "tn_noframe" (then "StartupFullScreen" "true" becomes "False") of `module` byte for
//   byte as "system\\tn.ini"; otherwise writes "UseWindowFrame" = "True" and leaves
//   "system\\tn.ini" alone. A failed INI write throws "Unable to write to <path>"; a
//   failed tn.ini write throws Win32Error.
// - UruchomZPodniesieniem starts `path` with the verb "runas" and appends the started
//   process to Process().launchedClients (under its lock); a failed start throws
//   Win32Error with the system's text and appends nothing.
// - UstawShellExecuteEx is a seam for tests: it replaces the system's ShellExecuteExA
//   (null restores it) and returns the previous one.
#include <windows.h>

#include <string>

#include "ProcessState.h"

namespace vantora::win32 {

void KonfigurujTrybOkna(HMODULE module, const std::string& installFolder);

TKlient UruchomZPodniesieniem(const std::string& path, const std::string& parameters, HWND owner);

using ShellExecuteExFn = BOOL(WINAPI*)(SHELLEXECUTEINFOA* info);
ShellExecuteExFn UstawShellExecuteEx(ShellExecuteExFn replacement);

}  // namespace vantora::win32
