/*
 * Keeps a stream's bytes in a growable vector with a separate position, which may lie past the
 * end. Reads stop at the end; writes zero-fill any gap, overwrite existing bytes, then append the
 * rest. release hands the vector out and resets the stream. The file helpers move whole contents
 * through a FileStream, and saving goes to a temporary file that is renamed into place.
 */
#include "MemoryStream.h"

#include "FileError.h"
#include "FileStream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace vantora {

MemoryStream::MemoryStream(const void* data, std::size_t size)
    : bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size) {}

std::int64_t MemoryStream::seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) base = position_;
    if (origin == SeekOrigin::End) base = size();
    // Refuses a result below zero or above the int64 maximum and leaves the position unchanged; a
    // position beyond size() is allowed. For size 10, seek(-4, End) gives 6.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
        return -1;
    position_ = base + offset;
    return position_;
}

std::int64_t MemoryStream::read(void* buffer, std::int64_t count) {
    if (count < 0) return -1;
    // A position at or past the end reads nothing rather than failing.
    if (count == 0 || position_ >= size()) return 0;
    const std::int64_t n = std::min(count, size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t MemoryStream::write(const void* buffer, std::int64_t count) {
    if (count < 0) return -1;
    if (count == 0) return 0;
    const auto* source = static_cast<const std::uint8_t*>(buffer);
    const auto start = static_cast<std::size_t>(position_);
    const auto n = static_cast<std::size_t>(count);
    // Writing at position 12 into 10 bytes first zero-fills bytes 10 and 11.
    if (start > bytes_.size()) bytes_.resize(start);
    // Writing 5 bytes at position 8 of 10 overwrites 2 bytes and appends the other 3.
    const std::size_t overlap = std::min(n, bytes_.size() - start);
    if (overlap > 0) std::memcpy(bytes_.data() + start, source, overlap);
    // Appending through insert keeps vector's geometric growth.
    bytes_.insert(bytes_.end(), source + overlap, source + n);
    position_ += count;
    return count;
}

void MemoryStream::clear() {
    bytes_.clear();
    position_ = 0;
}

std::vector<std::uint8_t> MemoryStream::release() {
    std::vector<std::uint8_t> out = std::move(bytes_);
    // A moved-from vector is valid but unspecified, so clear makes it empty before the stream is
    // reused.
    bytes_.clear();
    position_ = 0;
    return out;
}

void MemoryStream::loadFromFile(const std::string& fileName) {
    FileStream file(fileName, FileStream::Mode::Read);
    const std::int64_t total = file.size();
    if (total < 0) throw FileError("Cannot read file : " + fileName);
    // Sized from the file and filled by one read; a read returning any other count throws.
    std::vector<std::uint8_t> content(static_cast<std::size_t>(total));
    if (file.read(content.data(), total) != total) throw FileError("Cannot read file : " + fileName);
    bytes_ = std::move(content);
    position_ = 0;
}

void MemoryStream::saveToFile(const std::string& fileName) const {
    namespace fs = std::filesystem;
    const fs::path target(fileName);
    fs::path temporary = target;
    // Written to "<name>.part" first, so a failure never leaves a partial target. The rename
    // replaces the target only after the whole content is written and closed.
    temporary += ".part";
    try {
        FileStream file(temporary.string(), FileStream::Mode::Create);
        // close is checked as well, since buffered bytes are only written out there.
        if (file.write(bytes_.data(), size()) != size() || !file.close())
            throw FileError("Cannot write file : " + fileName);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        // After a failed rename, the temporary is removed; the rename's own error code is replaced
        // by this call's and is not reported.
        fs::remove(temporary, error);
        throw FileError("Cannot create file : " + fileName);
    }
}

}  // namespace vantora
