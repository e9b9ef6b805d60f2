// MemoryStream: a growable in-memory Stream.
//
// Contract: the stream's bytes are exactly data()[0, size()). Writing past the
// end grows the stream (a gap left by a seek beyond the end reads as zero bytes);
// growth is amortised, so appending byte blocks of any size costs linear time.
// Reads never go past size(). Positions beyond the end are allowed, as for files.
#pragma once

#include "Stream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantora {

class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    MemoryStream(const void* data, std::size_t size);

    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t position() const override { return position_; }
    std::int64_t seek(std::int64_t offset, SeekOrigin origin = SeekOrigin::Begin) override;
    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;

    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // The bytes as 8-bit text.
    std::string str() const { return {bytes_.begin(), bytes_.end()}; }

    // Truncates or zero-extends; the position is left where it was.
    void setSize(std::size_t size) { bytes_.resize(size); }
    void reserve(std::size_t capacity) { bytes_.reserve(capacity); }
    // Empties the stream and rewinds it.
    void clear();
    // Hands the bytes over and leaves the stream empty and rewound.
    std::vector<std::uint8_t> release();

    // Replaces the content with the whole named file and rewinds; throws FileError.
    // The file is opened for reading only, so other readers are not locked out.
    void loadFromFile(const std::string& fileName);
    // Writes the whole content as the named file, created or replaced; throws FileError.
    // The bytes go to a temporary file beside it first, so an interrupted save never
    // leaves a truncated file under the name.
    void saveToFile(const std::string& fileName) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

}  // namespace vantora
