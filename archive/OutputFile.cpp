/*
 * Wraps a C stdio file opened for binary writing, so that every failure from opening to closing
 * becomes an EZipError of kind CannotWrite naming the path and the system's reason. A file counts
 * as written only once finish() returns; the destructor just closes whatever finish() did not.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "ZipError.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vantora {

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
#ifdef _WIN32
    file_ = _wfopen(path_.c_str(), L"wb");
#else
    file_ = std::fopen(path_.c_str(), "wb");
#endif
    if (file_ == nullptr) fail("cannot create");
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::fail(const char* what) {
    // errno is saved first because building the message can overwrite it.
    const int error = errno;
    throw EZipError(EZipError::Kind::CannotWrite, std::string(what) + " \"" +
                                                      reinterpret_cast<const char*>(path_.u8string().c_str()) +
                                                      "\": " + std::strerror(error));
}

void OutputFile::write(const std::uint8_t* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) fail("cannot write");
}

void OutputFile::finish(bool toDisk) {
    if (std::fflush(file_) != 0) fail("cannot write");
#ifdef _WIN32
    if (toDisk && _commit(_fileno(file_)) != 0) fail("cannot flush");
#else
    if (toDisk && fsync(fileno(file_)) != 0) fail("cannot flush");
#endif
    // file_ is cleared before fclose so that, even when closing fails and throws, the destructor
    // never closes the same stream a second time.
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) fail("cannot close");
}

}  // namespace vantora
