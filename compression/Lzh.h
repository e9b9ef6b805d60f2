// TLZH: the LZH codec of the packed stream's Good mode (LZSS over a 4096-byte
// window with an adaptive Huffman code over 314 symbols).
//
// Contract:
// - EncodeStream reads the whole source and writes one bit stream, its last byte
//   completed with zero bits; it returns the number of input bytes read. The
//   output for a given input is fixed (the exchanged format).
// - DecodeStream decodes until it has written at least `count` bytes (exactly
//   `count` for an intact stream; a damaged one may end inside a match and write
//   up to MaxMatch - 1 more). A count of 0 or less reads and writes nothing. Input
//   that has ended reads as zero bits. Nothing is read or written outside the
//   codec's own tables whatever the input.
// - Tables are allocated per call and released on every exit; an allocation
//   failure throws ElzhException "LZH : Cannot get memory for dictionary tables".
//   Exceptions of the source or sink pass through.
#pragma once

#include "ByteSink.h"
#include "ByteSource.h"

#include <cstdint>

namespace vantora {

class TLZH {
public:
    static constexpr int MaxMatch = 60;

    std::int64_t EncodeStream(ByteSource& source, ByteSink& sink);
    void DecodeStream(std::int64_t count, ByteSource& source, ByteSink& sink);
};

}  // namespace vantora
