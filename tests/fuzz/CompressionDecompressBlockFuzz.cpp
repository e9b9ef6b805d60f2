// Any bytes as one LZRW1/KH block: the decoder stays inside the block and inside
// its 32768-byte output, or reports a damaged block.
#include "CompressionErrors.h"
#include "LZRW1KH.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65535) return 0;
    static vantora::TLZR codec;
    // Exactly sized so that ASan sees any overrun of either buffer.
    const std::vector<std::uint8_t> block(data, data + size);
    std::vector<std::uint8_t> out(vantora::TLZR::BlockSize);
    try {
        const std::size_t produced = codec.DecompressBlock(block.data(), block.size(), out.data());
        if (produced > vantora::TLZR::BlockSize) std::abort();
    } catch (const vantora::ELzrw1KHCompressor&) {}
    return 0;
}
