// Whether a file list's "Sciezka" keeps the launcher inside its install folder.
//
// Contract: true only for a relative path whose every segment (split at '\' and '/') is
// non-empty and does not end in '.' or ' ' (so neither "." nor ".." nor the names Windows
// would shorten to them), and that holds no ':' (drive letters, alternate streams) and no
// control character. Absolute paths, drive and UNC prefixes and ".." segments are refused.
// Nothing is read, checksummed, deleted or written for an entry refused here.
#pragma once

#include <string_view>

namespace vantora::update {

bool IsPathInsideInstallFolder(std::string_view sciezka);

}  // namespace vantora::update
