// The MD5 digest (RFC 1321) of a byte string, computed by the platform's CryptoAPI
// (a verify-only context of the default RSA provider), in the shape the identifier's
// digest form takes (BuforIdentyfikatora.h: SkrotMd5).
//
// Contract: returns the 16 digest bytes; throws std::system_error with the system's
// last error when the provider or the hash cannot be used. Safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vantora::link::win32 {

std::array<std::uint8_t, 16> SkrotMd5Win32(std::span<const std::uint8_t> bytes);

}  // namespace vantora::link::win32
