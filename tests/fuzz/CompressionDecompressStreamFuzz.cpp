// Any bytes as a packed stream in stream mode: never a crash, never an escaping
// error, never more output than the container's bounds allow, and never more than
// the header's own unpacked size.
#include "LZRW1.h"
#include "MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantora::MemoryStream input(data, size);
    vantora::MemoryStream output;
    vantora::Tlzrw1 component;
    component.UseStream = true;
    component.InputStream = &input;
    component.OutputStream = &output;
    const std::int32_t produced = component.Decompress();
    if (produced < 0 || produced != output.size()) std::abort();
    const std::int64_t bound = static_cast<std::int64_t>(size) * vantora::Tlzrw1::MaxGoodExpansion +
                               vantora::TLZH::MaxMatch + static_cast<std::int64_t>(size) * 4112;
    if (output.size() > bound) std::abort();
    if (size >= 8) {
        const std::int32_t declared = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(data[4]) | (static_cast<std::uint32_t>(data[5]) << 8) |
            (static_cast<std::uint32_t>(data[6]) << 16) | (static_cast<std::uint32_t>(data[7]) << 24));
        if (output.size() > (declared < 0 ? 0 : declared)) std::abort();
    }
    return 0;
}
