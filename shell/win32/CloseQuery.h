#pragma once
// The close query's question: closing the launcher while a client it started still runs
// may get the player thrown off the server, so the player is asked first.
//
// Contract (UI thread):
// - ZgodaNaZamkniecie walks `clients` in order and stops at the first one whose process
//   still runs install folder + "system\\tn.exe" (compared without regard to case); there
//   it asks once, Yes/No, and answers whether the window may close. A client that has
//   ended no longer matches. No match: true without a question.
// - UstawMessageBox is a seam for tests: it replaces the system's MessageBoxA (null
//   restores it) and returns the previous one.
#include <windows.h>

#include <string>
#include <vector>

#include "ProcessState.h"

namespace vantora::win32 {

inline constexpr const char* kCloseQuestion =
    "Close Tirnavel before you turn off the Starter, otherwise the server may kick you out! Do you want to quit "
    "anyway?";

bool ZgodaNaZamkniecie(HWND owner, const std::vector<TKlient>& clients, const std::string& installFolder);

using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
MessageBoxFn UstawMessageBox(MessageBoxFn replacement);

}  // namespace vantora::win32
