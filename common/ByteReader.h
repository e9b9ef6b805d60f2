// ByteReader: the one bounds-checked reader for every binary header and packet.
//
// Contract: never reads outside the span it was given. Every read either succeeds
// completely or throws ByteReader::OutOfData and leaves the position unchanged.
// Integers are little-endian unless the method name says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantora {

class ByteReader {
public:
    struct OutOfData : std::runtime_error {
        OutOfData() : std::runtime_error("unexpected end of data") {}
    };

    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    ByteReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data), size) {}

    std::size_t position() const { return position_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - position_; }
    bool atEnd() const { return position_ == data_.size(); }

    void seek(std::size_t position) {
        if (position > data_.size()) throw OutOfData();
        position_ = position;
    }
    void skip(std::size_t count) { take(count); }

    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16() {
        const std::uint8_t* p = take(2);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32() {
        const std::uint8_t* p = take(4);
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // Returns a view of the next `count` bytes and moves past them.
    std::span<const std::uint8_t> bytes(std::size_t count) { return {take(count), count}; }
    std::string_view chars(std::size_t count) { return {reinterpret_cast<const char*>(take(count)), count}; }

private:
    const std::uint8_t* take(std::size_t count) {
        if (count > remaining()) throw OutOfData();
        const std::uint8_t* p = data_.data() + position_;
        position_ += count;
        return p;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

}  // namespace vantora
