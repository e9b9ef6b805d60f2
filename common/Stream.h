// Stream: the byte stream the packed-stream container reads and writes.
//
// Contract: positions and sizes are byte counts from the start of the stream.
// Every operation reports failure by a negative result instead of throwing, so
// that callers that must tell "short" from "failed" can do so; read and write
// return the number of bytes actually moved, which may be fewer than asked.
#pragma once

#include <cstdint>

namespace vantora {

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    // Total size in bytes, or -1 when it cannot be obtained.
    virtual std::int64_t size() const = 0;
    // Current position, or -1 when it cannot be obtained.
    virtual std::int64_t position() const = 0;
    // Moves the position; returns the new position, or -1 (position unchanged)
    // when the target would be negative or the device refuses.
    virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin = SeekOrigin::Begin) = 0;
    // Reads up to `count` bytes at the position and moves past them; 0 at the end,
    // -1 on a device error.
    virtual std::int64_t read(void* buffer, std::int64_t count) = 0;
    // Writes `count` bytes at the position and moves past them; returns the count
    // written (fewer, or -1, on failure).
    virtual std::int64_t write(const void* buffer, std::int64_t count) = 0;

protected:
    Stream() = default;
    Stream(const Stream&) = default;
    Stream& operator=(const Stream&) = default;
};

}  // namespace vantora
