// Whether a file list's "Sciezka" keeps the launcher inside its install folder.
//
// Contract: true only for a path the shared client-path rules accept (checkSciezka: relative,
// no drive, UNC prefix, ".." segment, ':', control or reserved character, device name, or
// segment ending in '.' or ' '), written plainly: no "." segment and no doubled separator.
// Nothing is read, checksummed, deleted or written for an entry refused here.
#pragma once

#include <string_view>

namespace vantora::update {

bool IsPathInsideInstallFolder(std::string_view sciezka);

}  // namespace vantora::update
