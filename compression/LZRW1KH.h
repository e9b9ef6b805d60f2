// TLZR: the LZRW1/KH block codec of the packed stream's Fast mode.
//
// Contract:
// - A block codes at most BlockSize bytes; blocks are independent.
// - CompressBlock's output is fixed by its input alone (the exchanged format):
//   a coded block (flag 0x40) when that is not longer than the input, else a
//   stored block (flag 0x80 + the bytes). The result is at most count + 1, and
//   the destination must hold count + CompressSlack bytes.
// - DecompressBlock never reads past `length` bytes of the block and never writes
//   more than BlockSize bytes; a block that would (a back-reference before the
//   start of the output, a truncated item, too much output, an over-long stored
//   block) throws ELzrw1KHCompressor with CorruptBlockMessage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vantora {

class TLZR {
public:
    static constexpr std::size_t BlockSize = 32768;
    static constexpr std::size_t CompressSlack = 16;
    static constexpr const char* CorruptBlockMessage = "LZRW1KH : damaged block";

    TLZR();  // throws ELzrw1KHCompressor "LZRW1KH : no memory for HASH table"
    ~TLZR();
    TLZR(const TLZR&) = delete;
    TLZR& operator=(const TLZR&) = delete;

    std::uint16_t CompressBlock(const std::uint8_t* source, std::size_t count, std::uint8_t* destination);
    std::uint16_t DecompressBlock(const std::uint8_t* block, std::size_t length, std::uint8_t* destination);

private:
    std::unique_ptr<std::int16_t[]> hashTable_;
};

}  // namespace vantora
