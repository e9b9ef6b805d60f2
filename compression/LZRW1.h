// Tlzrw1: the compression component that writes and reads the packed stream
// format: a 4-byte mode tag ("WRZL" Fast, "!HZL" Good), the signed 32-bit
// unpacked size (little-endian), then the body in the tag's codec.
//
// Contract:
// - Set UseStream and either InputFile/OutputFile or InputStream/OutputStream
//   (not owned) before each call. Stream mode compresses from the input's current
//   position to its end but records its total size; decompression reads from the
//   input's position and writes at the output's position.
// - Errors before the data phase throw ELzrw1Exception and create nothing. In the
//   data phase, file mode deletes the output file and rethrows; stream mode drops
//   the error and returns the byte count so far (the output keeps those bytes).
// - Damaged input is never trusted: Fast blocks are bounded to the block size, a
//   Good header whose size exceeds MaxGoodExpansion times the body length is
//   damaged, and a Good body that runs dry before the size is reached is damaged
//   (stream mode still hands on the bytes decoded before that point).
// - The declared unpacked size bounds the output in both codecs and both modes: a
//   negative size fails at once, and output that would pass the size fails before
//   it is written (a Fast block not at all, a Good stream up to the size).
// - OnProcessMessages runs wherever the Windows program must let its window
//   breathe; OnStatusChanged is the repaint request after a status text change.
//   Both are empty by default (nothing happens natively).
// - One thread at a time; any number of calls in sequence.
#pragma once

#include "CompressMode.h"
#include "LZRW1KH.h"
#include "Lzh.h"

#include "Stream.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vantora {

class Tlzrw1 {
public:
    static constexpr std::uint32_t FastTag = 0x4C5A5257;  // bytes "WRZL"
    static constexpr std::uint32_t GoodTag = 0x4C5A4821;  // bytes "!HZL"
    static constexpr std::size_t Unit = 32768;
    static constexpr std::size_t BufferSize = Unit + 16;
    static constexpr std::int64_t SmallInput = 3 * 32768;
    // An LZH symbol costs at least one bit and yields one byte; a match costs at
    // least 1 + 3 + 6 bits and yields at most 60 bytes: at most 6 bytes per bit.
    static constexpr std::int64_t MaxGoodExpansion = 48;

    Tlzrw1();
    virtual ~Tlzrw1();
    Tlzrw1(const Tlzrw1&) = delete;
    Tlzrw1& operator=(const Tlzrw1&) = delete;

    bool UseStream = false;
    std::string InputFile;
    std::string OutputFile;
    Stream* InputStream = nullptr;
    Stream* OutputStream = nullptr;
    TCompressMode CompressMode = TCompressMode::Good;
    std::int32_t Threshold = 40;
    bool Visible = true;

    std::function<void()> OnProcessMessages;
    std::function<void(const std::string&)> OnStatusChanged;

    const std::string& StatusText() const { return statusText_; }

    // Bytes written, header included.
    std::int32_t Compress();
    // Unpacked bytes written.
    std::int32_t Decompress();
    // Good or Fast for the current input (see the mode-advice rules in LZRW1.cpp).
    TCompressMode Advise();

private:
    friend class Lzrw1Operation;

    void processMessages() const;
    // Visible progress and results: changes the text and asks for a repaint.
    void report(const std::string& text);
    // Advise's texts: always set, never a repaint request.
    void note(const std::string& text) { statusText_ = text; }

    TLZH lzh_;
    TLZR lzr_;
    std::string statusText_;
};

}  // namespace vantora
