// Test helpers: a tiny ZIP writer that can also write what no honest producer
// would (for the hostile cases), and a snapshot of a folder tree. Scratch folders
// come from TestFolder.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ziptest {

inline constexpr const char* kPassword = "K3Vmq#52R";

struct TestEntry {
    std::string name;  // bytes as stored in the central directory
    std::string content;
    std::optional<std::string> localName{};  // when the local header should say otherwise
    bool deflate = true;
    bool encrypt = true;
    bool dataDescriptor = false;
    std::string password = kPassword;
    std::optional<std::uint32_t> declaredCrc{};
    std::optional<std::uint32_t> declaredSize{};
    std::uint16_t madeBy = 20;  // MS-DOS host
    std::uint32_t externalAttributes = 0;
    std::uint16_t method = 0xFFFF;  // 0xFFFF: as `deflate` says
};

std::vector<std::uint8_t> writeZip(const std::vector<TestEntry>& entries);

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& content);

// Relative path -> content ("<dir>" for a folder) of everything under root.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& root);

#ifndef _WIN32
// Runs a shell command in a folder; true when it exited 0.
bool run(const std::filesystem::path& folder, const std::string& command);
bool haveTool(const std::string& name);
#endif

}  // namespace ziptest
