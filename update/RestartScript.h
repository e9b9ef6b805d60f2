// The text of "del.bat", the script the window runs hidden when it is destroyed, so that a
// launcher can be replaced or restarted after the running one has ended.
//
// Contract:
// - Folders are the program's narrow (ANSI) texts and end in a backslash. Each '%' in a
//   folder is written as "%%": cmd expands '%' even inside quotes, so a folder such as
//   "100% Games\\" would otherwise be missed by DEL, RENAME and Start. Every other
//   character goes through unchanged; the quotes already protect blanks, '&', '^', '(',
//   ')' and '\''.
// - Lines end in CR LF; the texts are exactly the launcher's own.
#pragma once

#include <string>
#include <string_view>

namespace vantora::update {

inline constexpr std::string_view kLauncherFileName = "Tirnavel Vantora - Starter.exe";
inline constexpr std::string_view kRestartScriptName = "del.bat";
// The name the launcher's archive gives the new executable.
inline constexpr std::string_view kNewLauncherName = "starter";

// `folder` as it must appear inside a quoted path of the script.
std::string BatchPathText(std::string_view folder);

// The script that ends an installation: F is the running executable's folder, I the install
// folder. When they differ it first waits until the old executable can be deleted.
std::string InstallRestartScript(std::string_view runningFolder, std::string_view installFolder);

// The seven lines of the self-update: wait for the old executable to go, put the extracted
// "starter" in its place, start it, delete the script.
std::string SelfUpdateScript(std::string_view folder);

}  // namespace vantora::update
