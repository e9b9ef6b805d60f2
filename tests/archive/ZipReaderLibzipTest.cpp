// Archives written the way starter-host publishes them: libzip with traditional
// PKWARE encryption, deflated and stored, in memory.
#include <gtest/gtest.h>
#include <zip.h>

#include <random>

#include "ZipReader.h"
#include "TestFolder.h"
#include "ZipTestSupport.h"

namespace fs = std::filesystem;
using namespace ziptest;

namespace {

// The method is a libzip compression constant, applied per file when the archive is built.
struct Source {
    std::string name;
    std::string content;
    zip_int32_t method;
};

// Builds the archive entirely in a memory source and returns its bytes. Each file is encrypted
// with the shared test password.
std::vector<std::uint8_t> libzipArchive(const std::vector<Source>& files) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source gives libzip somewhere to write the archive without touching disk.
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("libzip: cannot create");
    // Keeping the source stops zip_close from freeing it, so its bytes can still be read back
    // afterwards.
    zip_source_keep(memory);
    for (const Source& file : files) {
        // The buffer is not freed by libzip (flag 0). The files vector must outlive the zip_close
        // that reads these buffers.
        zip_source_t* data = zip_source_buffer(archive, file.content.data(), file.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, file.name.c_str(), data, ZIP_FL_ENC_CP437);
        // Level 9 applies only to deflated files. Each file is encrypted with traditional PKWARE
        // encryption.
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), file.method, 9) != 0 ||
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, kPassword) != 0)
            throw std::runtime_error(std::string("libzip: ") + zip_strerror(archive));
    }
    // The compressed, encrypted bytes are produced only here; before this call the memory source
    // is still empty.
    if (zip_close(archive) != 0) throw std::runtime_error("libzip: cannot write");
    // The source is opened again to read it; seeking to the end gives the written size.
    zip_source_open(memory);
    zip_source_seek(memory, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(memory);
    zip_source_seek(memory, 0, SEEK_SET);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    zip_source_read(memory, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(memory);
    zip_source_free(memory);
    return bytes;
}

}  // namespace

TEST(LibzipProducer, TraditionalPkwareArchivesExtract) {
    // The fixed seed makes the 200000 bytes of noise the same on every run. Random bytes barely
    // compress, which suits the stored entry.
    std::mt19937 random(5);
    std::string noise(200000, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    const std::vector<Source> files = {
        {"system/tn.exe", noise, ZIP_CM_STORE},
        {"system/data/text.ini", std::string(50000, 'v') + "end", ZIP_CM_DEFLATE},
        {"starter", "launcher bytes", ZIP_CM_DEFLATE},
    };
    const auto archive = libzipArchive(files);

    vantora::test::TestFolder box;
    vantora::ZipReader reader;
    reader.setPassword(kPassword);
    reader.openFromMemory(archive);
    reader.setBaseFolder(box.path());
    reader.extractAll();
    reader.close();

    // Folders that exist only as parents of entries still show up in the snapshot, so they are
    // listed explicitly.
    Snapshot expected{{"system", "<dir>"}, {"system/data", "<dir>"}};
    for (const Source& file : files) expected[file.name] = file.content;
    EXPECT_EQ(snapshot(box.path()), expected);
}
