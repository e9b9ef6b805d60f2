// Size bounds shared by the publisher, the launcher's downloads and its unpacking.
//
// The launcher is a 32-bit process that holds each downloaded file in memory, so every
// size a host declares is checked against these before anything is allocated.
#pragma once

#include <cstdint>

namespace vantora::limits {

// The largest client file `publish` accepts and the largest body the launcher downloads
// (an archive is never larger than the file it holds by more than a little).
inline constexpr std::int64_t kMaxDownloadBytes = std::int64_t{1} << 30;  // 1 GiB
inline constexpr std::int64_t kMaxClientFileBytes = kMaxDownloadBytes - (std::int64_t{1} << 20);

// The largest unpacked size of "host", "info" and "files" the launcher unpacks in memory.
// A 100,000-entry file list takes about 20 MB.
inline constexpr std::int64_t kMaxUnpackedListBytes = std::int64_t{64} << 20;  // 64 MiB

}  // namespace vantora::limits
