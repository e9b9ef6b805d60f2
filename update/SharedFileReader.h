// Opens a file for reading without denying other processes reading, writing or
// deleting it meanwhile (on Windows the CRT's default open denies nothing either,
// but a checksum must never be the reason the game client cannot write its file).
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace vantora {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Returns an empty handle when the file cannot be opened (errno tells why).
FileHandle openForSharedReading(const std::filesystem::path& path);

}  // namespace vantora
