// Opens any bytes as an update archive and extracts them into a fresh folder. Besides
// the sanitizers' findings, it aborts when anything appears beside the base folder:
// whatever the input, nothing may be written outside it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>

#include "ZipReader.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One folder per process, removed when the process ends.
    static const struct Root {
        fs::path path = fs::temp_directory_path() / ("vantora-fuzz-archive-" + std::to_string(std::random_device{}()));
        Root() { fs::create_directories(path); }
        ~Root() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } folder;
    const fs::path& root = folder.path;
    const fs::path base = root / "base";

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

    for (const auto& item : fs::directory_iterator(root))
        if (item.path() != base) std::abort();
    fs::remove_all(base);
    return 0;
}
