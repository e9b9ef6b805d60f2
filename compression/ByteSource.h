// ByteSource: the read function of the LZH codec.
//
// Contract: next() delivers the input one byte at a time, or -1 when none is left
// just now; a later call asks the refill again, so a source may resume. The fast
// path is inline over a window of bytes; the virtual refill runs once per window,
// not once per byte. Errors of the refill propagate as exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantora {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    int next() {
        if (next_ == end_ && !refill()) return -1;
        return *next_++;
    }

protected:
    // Supplies the next window through setWindow; false when there is nothing more.
    virtual bool refill() = 0;
    void setWindow(const std::uint8_t* begin, const std::uint8_t* end) {
        next_ = begin;
        end_ = end;
    }

private:
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

// A source over bytes in memory that the caller keeps alive.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

protected:
    bool refill() override {
        if (served_) return false;
        served_ = true;
        setWindow(bytes_.data(), bytes_.data() + bytes_.size());
        return !bytes_.empty();
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool served_ = false;
};

}  // namespace vantora
