#pragma once
// The link buttons' addresses: the web site, the Discord server and the vote list,
// opened in the player's browser through the shell.
//
// Contract:
// - OtworzAdres does nothing for an empty address; otherwise it asks the shell to
//   "open" it (SW_SHOWNORMAL) and does not look at the result.
// - AdresyGlosowania splits the vote list at ";" and at line breaks (CR LF, CR, LF),
//   keeping the pieces as they are (no trimming) and dropping the empty ones.
// - UstawShellExecute is a seam for tests: it replaces the system's ShellExecuteA (null
//   restores it) and returns the previous one.
#include <windows.h>

#include <string>
#include <vector>

namespace vantora::win32 {

void OtworzAdres(const std::string& address);
std::vector<std::string> AdresyGlosowania(const std::string& voteList);

using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
ShellExecuteFn UstawShellExecute(ShellExecuteFn replacement);

}  // namespace vantora::win32
