// ByteSink: the write function of the LZH codec.
//
// Contract: put() takes one byte; bytes collect in a window that the subclass
// provides and are handed over by drain() when the window is full and by flush().
// The inline path touches no virtual function. Errors of drain propagate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantora {

class ByteSink {
public:
    virtual ~ByteSink() = default;

    void put(std::uint8_t byte) {
        if (next_ == end_) drain();
        *next_++ = byte;
    }
    // Hands over whatever has been collected (possibly nothing).
    void flush() { drain(); }

protected:
    // Takes pending() away and provides fresh room through setWindow.
    virtual void drain() = 0;
    void setWindow(std::uint8_t* begin, std::uint8_t* end) {
        begin_ = next_ = begin;
        end_ = end;
    }
    std::span<const std::uint8_t> pending() const { return {begin_, static_cast<std::size_t>(next_ - begin_)}; }

private:
    std::uint8_t* begin_ = nullptr;
    std::uint8_t* next_ = nullptr;
    std::uint8_t* end_ = nullptr;
};

// A sink that appends to a vector owned by the caller.
class VectorSink final : public ByteSink {
public:
    explicit VectorSink(std::vector<std::uint8_t>& out) : out_(out) {}
    // Appends everything collected so far; call before reading the vector.
    std::vector<std::uint8_t>& flushed() {
        flush();
        return out_;
    }

protected:
    void drain() override {
        const auto bytes = pending();
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        setWindow(chunk_, chunk_ + sizeof chunk_);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint8_t chunk_[4096];
};

}  // namespace vantora
