// FileStream: a Stream over one file on disk.
//
// Contract: the constructor either opens the file or throws FileError naming it;
// the destructor closes it. Mode::Read opens an existing file for reading;
// Mode::Create creates the file, or empties an existing one, for reading and
// writing. Portable code has no share modes: on Windows the C runtime opens files
// shared for reading and writing, so "not shared" access is not enforced here.
#pragma once

#include "Stream.h"

#include <cstdio>
#include <string>

namespace vantora {

class FileStream final : public Stream {
public:
    enum class Mode { Read, Create };

    FileStream(const std::string& fileName, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::int64_t size() const override;
    std::int64_t position() const override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin = SeekOrigin::Begin) override;
    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;

    // Flushes and closes early; false when buffered bytes could not be written.
    // Later operations fail.
    bool close();
    const std::string& fileName() const { return fileName_; }

private:
    // The C library needs a positioning call between a write and a read (and back).
    void switchTo(bool writing);

    std::FILE* file_ = nullptr;
    std::string fileName_;
    enum class LastOperation { None, Read, Write } last_ = LastOperation::None;
};

}  // namespace vantora
