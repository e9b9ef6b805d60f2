// The file checksum of the file list's "Suma" key.
//
// It is shaped like a reflected, table-driven 32-bit CRC, but its table follows no
// polynomial and its start value equals its final mask, so it is NOT CRC-32: the
// table below is part of the published format and must never be "corrected".
//
// Contract: KrokiSumy gives exactly what KrokSumy applied to every byte in order
// gives, whatever the block boundaries; SumaPliku streams the file through one
// fixed buffer and never loads it whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace vantora {

// Start value of the state, and the mask XORed into it at the end.
inline constexpr std::uint32_t kSumaStart = 0x09ACDC90u;

// SumaPliku reads the file in blocks of this size.
inline constexpr std::size_t kSumaBlok = 102400;

extern const std::array<std::uint32_t, 256> kTablicaSumy;

// One step of the checksum over one byte.
inline std::uint32_t KrokSumy(std::uint8_t byte, std::uint32_t state) {
    return kTablicaSumy[(state ^ byte) & 0xFFu] ^ (state >> 8);
}

// Carries the state over a block of bytes.
std::uint32_t KrokiSumy(std::uint32_t state, std::span<const std::uint8_t> bytes);

// The checksum of bytes held in memory, as the file list stores it (signed).
std::int32_t SumaDanych(std::span<const std::uint8_t> bytes);

// The checksum of a file's whole content. The file is opened so that other
// processes may read and write it meanwhile. A file that cannot be opened or read
// raises std::filesystem::filesystem_error; callers test that it exists first.
std::int32_t SumaPliku(const std::filesystem::path& path);

}  // namespace vantora
