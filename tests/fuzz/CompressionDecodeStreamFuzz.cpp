// Any bytes as an LZH bit stream: the first two bytes give the count to decode
// (bounded as the container bounds it), the rest is the stream.
#include "ByteSink.h"
#include "ByteSource.h"
#include "Lzh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int64_t asked = data[0] | (data[1] << 8);
    const std::span<const std::uint8_t> body(data + 2, size - 2);
    const std::int64_t count = asked % (48 * static_cast<std::int64_t>(body.size()) + 1);
    vantora::TLZH codec;
    vantora::MemorySource source(body);
    std::vector<std::uint8_t> out;
    vantora::VectorSink sink(out);
    codec.DecodeStream(count, source, sink);
    const auto& written = sink.flushed();
    if (static_cast<std::int64_t>(written.size()) < count ||
        static_cast<std::int64_t>(written.size()) >= count + vantora::TLZH::MaxMatch)
        std::abort();
    return 0;
}
