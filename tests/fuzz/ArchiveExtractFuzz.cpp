// Opens any bytes as an update archive and extracts them into a base folder nested
// two levels inside the process's scratch folder. Besides the sanitizers' findings,
// it aborts when anything appears anywhere in the scratch folder, at any depth,
// outside the base folder: whatever the input, nothing may be written outside it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "TestFolder.h"
#include "ZipReader.h"

namespace fs = std::filesystem;

namespace {

bool isInside(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vantora::test::TestFolder scratch;
    const fs::path outer = scratch.path() / "outer";
    const fs::path inner = outer / "inner";
    const fs::path base = inner / "base";

    vantora::ZipReader reader;
    reader.setFlushToDisk(false);  // the flush costs time and proves nothing here
    reader.setPassword("K3Vmq#52R");
    try {
        reader.openFromMemory(std::span(data, size));
    } catch (const vantora::EZipError&) {
        return 0;  // most inputs end here, without touching the disk
    }
    try {
        reader.setBaseFolder(base);
        reader.extractAll();
    } catch (const vantora::EZipError&) {}
    reader.close();

    for (const auto& item : fs::recursive_directory_iterator(scratch.path())) {
        const fs::path& path = item.path();
        if (path != outer && path != inner && path != base && !isInside(path, base)) std::abort();
    }
    fs::remove_all(outer);
    return 0;
}
