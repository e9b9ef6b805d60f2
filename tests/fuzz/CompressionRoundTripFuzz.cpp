// Any bytes packed in both modes come back unchanged; the first byte picks the
// mode order so that one component also runs calls in sequence.
#include "LZRW1.h"
#include "MemoryStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void roundTrip(vantora::Tlzrw1& component, vantora::TCompressMode mode, const std::uint8_t* data, std::size_t size) {
    vantora::MemoryStream input(data, size), packed, unpacked;
    component.UseStream = true;
    component.CompressMode = mode;
    component.InputStream = &input;
    component.OutputStream = &packed;
    const std::int32_t written = component.Compress();
    if (written != packed.size()) std::abort();
    packed.seek(0);
    component.InputStream = &packed;
    component.OutputStream = &unpacked;
    if (component.Decompress() != static_cast<std::int32_t>(size)) std::abort();
    if (!std::equal(unpacked.bytes().begin(), unpacked.bytes().end(), data, data + size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool fastFirst = data[0] & 1;
    ++data;
    --size;
    vantora::Tlzrw1 component;
    using vantora::TCompressMode;
    roundTrip(component, fastFirst ? TCompressMode::Fast : TCompressMode::Good, data, size);
    roundTrip(component, fastFirst ? TCompressMode::Good : TCompressMode::Fast, data, size);
    return 0;
}
