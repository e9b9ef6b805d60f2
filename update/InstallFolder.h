// The install location and the rights checks that the window's install and repair
// actions and the update worker share, on top of OsServices.
//
// Contract:
// - DefaultInstallFolder and ChosenInstallFolder are pure text rules (backslash paths).
// - SprawdzPrawa: IsAdmin, or the access test granting exactly FILE_GENERIC_WRITE.
// - UsunKatalog deletes base+folder with everything in it: files have their read-only and
//   hidden attributes cleared and are deleted, subfolders are emptied recursively, links
//   are removed without being followed, then the folder itself is removed. The result is
//   false only when a file directly inside the named folder could not be deleted.
// - ChooseInstallFolder and RepairAllowed are the portable parts of the window's Instaluj
//   and Napraw handlers: the window then starts the worker or shows the message here.
#pragma once

#include <string>
#include <string_view>

#include "OsServices.h"
#include "ProcessState.h"

namespace vantora::update {

inline constexpr std::string_view kCaptionRights = "Starter";
inline constexpr std::string_view kCaptionQuestion = "Vantora Starter";
inline constexpr std::string_view kSelectFolderTitle = "Select a folder.";
inline constexpr std::string_view kInstallNeedsRights =
    "Installation requires administrator rights!\r\n"
    "Restart Starter as administrator, or select a location that does not require administrator rights.";
inline constexpr std::string_view kRepairNeedsRights =
    "Repair requires administrator rights!\r\nRestart Starter as administrator.";

// The Windows directory's drive followed by "\\Program Files" ("C:\\Windows" -> "C:\\Program Files").
std::string DefaultInstallFolder(std::string_view windowsDirectory);

// The chosen folder with a trailing backslash, and "Tirnavel\\" appended once when it ends
// (case-sensitively) in "Program Files\\", ":\\" or "Program Files (x86)\\".
std::string ChosenInstallFolder(std::string folder);

bool SprawdzPrawa(OsServices& os, const std::string& folder);

bool UsunKatalog(OsServices& os, const std::string& base, const std::string& folder);

enum class InstallChoice {
    Cancelled,  // the player closed the dialog; the install folder is the default
    Start,  // rights confirmed on the install folder: start the worker in mode "Instaluj"
    NoRights,  // show kInstallNeedsRights (caption "Starter", information icon)
};

// Steps 1 to 5 of Instaluj and its rights check, on the UI thread: sets the process-wide
// install folder to the default, lets the player choose, applies the folder rules.
InstallChoice ChooseInstallFolder(OsServices& os, ProcessState& state);

// Napraw's rights check on the install folder; when false the window shows
// kRepairNeedsRights (caption "Starter", information icon) and then asks itself to close.
bool RepairAllowed(OsServices& os, ProcessState& state);

}  // namespace vantora::update
