/*
 * Wraps a C stdio FILE behind the Stream interface, using 64-bit positioning on Windows and the
 * plain calls elsewhere. Every operation returns -1 once the file is closed. read and write first
 * pass through switchTo, which issues the positioning call stdio needs when the direction changes.
 * seek resets that record because it is itself such a call.
 */
#include "FileStream.h"

#include "FileError.h"

namespace vantora {

namespace {

std::int64_t tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return std::ftell(file);
#endif
}

int seekTo(std::FILE* file, std::int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(file, offset, whence);
#else
    return std::fseek(file, static_cast<long>(offset), whence);
#endif
}

}  // namespace

FileStream::FileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
    // "w+b" creates or truncates the file and still allows reading back what was written.
    file_ = std::fopen(fileName.c_str(), mode == Mode::Read ? "rb" : "w+b");
    if (!file_) throw FileError((mode == Mode::Read ? "Cannot open file : " : "Cannot create file : ") + fileName);
}

FileStream::~FileStream() { close(); }

bool FileStream::close() {
    if (!file_) return true;
    // fclose writes out buffered bytes, so a failed write-back shows up here. The pointer is
    // cleared either way, so the destructor never closes it a second time.
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

std::int64_t FileStream::size() const {
    if (!file_) return -1;
    // Seeks to the end and back to the saved position, so the caller's position is kept; any
    // failed step gives -1.
    const std::int64_t here = tell(file_);
    if (here < 0 || seekTo(file_, 0, SEEK_END) != 0) return -1;
    const std::int64_t end = tell(file_);
    if (seekTo(file_, here, SEEK_SET) != 0) return -1;
    return end;
}

std::int64_t FileStream::position() const { return file_ ? tell(file_) : -1; }

std::int64_t FileStream::seek(std::int64_t offset, SeekOrigin origin) {
    if (!file_) return -1;
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (seekTo(file_, offset, whence) != 0) return -1;
    last_ = LastOperation::None;
    return tell(file_);
}

void FileStream::switchTo(bool writing) {
    const LastOperation wanted = writing ? LastOperation::Write : LastOperation::Read;
    // A zero-offset SEEK_CUR moves nothing but satisfies stdio's rule between a read and a write.
    if (last_ != LastOperation::None && last_ != wanted) seekTo(file_, 0, SEEK_CUR);
    last_ = wanted;
}

std::int64_t FileStream::read(void* buffer, std::int64_t count) {
    if (!file_ || count < 0) return -1;
    switchTo(false);
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(count), file_);
    // A short count alone is not an error: at end of file this returns 0, and only a stream error
    // gives -1.
    if (got == 0 && std::ferror(file_)) return -1;
    return static_cast<std::int64_t>(got);
}

std::int64_t FileStream::write(const void* buffer, std::int64_t count) {
    if (!file_ || count < 0) return -1;
    // Returns before switchTo, so an empty write leaves the recorded direction unchanged.
    if (count == 0) return 0;
    switchTo(true);
    return static_cast<std::int64_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_));
}

}  // namespace vantora
