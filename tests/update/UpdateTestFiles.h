// Small file helpers the update engine's tests share: whole-file reads and writes, and the
// packed form of a text as the host publishes it and the launcher keeps its lists.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CRCUnit.h"
#include "PackedText.h"

namespace vantora::update::test {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Creates the parent folders as needed.
inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string Packed(const std::string& text) {
    const auto bytes = PackText(text);
    return {bytes.begin(), bytes.end()};
}

// The text of a packed file (a list the host published or the launcher wrote).
inline std::string UnpackedFile(const std::filesystem::path& path) {
    const std::string bytes = ReadAll(path);
    return UnpackText({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}).text;
}

// The "Suma" a file list gives for these bytes.
inline std::int32_t SumOf(const std::string& content) {
    return SumaDanych({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
}

}  // namespace vantora::update::test
