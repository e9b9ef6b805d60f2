#pragma once
// The launcher's own files around its life cycle: what a self-update leaves behind for
// the next start, and the restart script it leaves for the end of this run.
#include <string>

namespace vantora::win32 {

// Deletes "del.bat" and "starter_nowy" in the current directory, leftovers of a
// self-update. Failures (no such file, no rights) are ignored.
void RemoveSelfUpdateLeftovers();

// Runs "del.bat" from the folder of this program's executable, hidden and without
// waiting, when it exists there. Failures are ignored. Returns the script's path when
// it was started, "" otherwise.
std::string RunRestartScript();

}  // namespace vantora::win32
