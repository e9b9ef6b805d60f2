// A file being written by the extractor: plain <cstdio> with a wide path on
// Windows, and a flush that reaches the disk (fsync / _commit) before the file is
// moved to its final name, so a power cut never leaves a renamed but empty file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace vantora {

class OutputFile {
public:
    // Creates or truncates the file; throws EZipError (CannotWrite).
    explicit OutputFile(std::filesystem::path path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const std::uint8_t* data, std::size_t size);
    // Flushes the C library's buffer and, when asked, the system's cache; then closes.
    void finish(bool toDisk);

private:
    [[noreturn]] void fail(const char* what);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

}  // namespace vantora
