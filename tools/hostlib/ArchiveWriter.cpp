#include "ArchiveWriter.h"

#include "HostLayout.h"

#include <zip.h>

#include <memory>

namespace vantora::host {
namespace {

// zlib's usual balance; libzip's own default is the slowest level, which on
// this data costs several times the time for about one percent in size.
constexpr zip_uint32_t kDeflateLevel = 6;

std::string LibzipError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

}  // namespace

void WriteSingleEntryArchive(const std::filesystem::path& archive, const std::string& entryName,
                             const std::filesystem::path& source) {
    const std::string shown = "archive " + archive.string();
    int openError = 0;
    zip_t* raw = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (raw == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const std::string message = shown + ": cannot create: " + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw HostError(message);
    }
    // zip_discard frees the handle without writing, for every way out before zip_close.
    std::unique_ptr<zip_t, void (*)(zip_t*)> zip(raw, zip_discard);

    zip_source_t* data = zip_source_file(zip.get(), source.c_str(), 0, -1);
    if (data == nullptr) throw HostError(shown + ": cannot read " + source.string() + ": " + LibzipError(zip.get()));
    const zip_int64_t index = zip_file_add(zip.get(), entryName.c_str(), data, ZIP_FL_ENC_CP437);
    if (index < 0) {
        zip_source_free(data);
        throw HostError(shown + ": cannot add " + entryName + ": " + LibzipError(zip.get()));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    const std::string password(kArchivePassword);
    // The entry keeps the source file's own time: libzip takes the cipher
    // header's check byte from the source's time, so an entry time set here
    // would not match it and every reader would reject the password.
    if (zip_set_file_compression(zip.get(), entry, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
        zip_file_set_encryption(zip.get(), entry, ZIP_EM_TRAD_PKWARE, password.c_str()) != 0)
        throw HostError(shown + ": cannot set up " + entryName + ": " + LibzipError(zip.get()));
    if (zip_close(zip.get()) != 0) throw HostError(shown + ": cannot write: " + LibzipError(zip.get()));
    zip.release();  // zip_close freed it
}

std::optional<ArchiveEntryInfo> ReadArchiveEntryInfo(const std::filesystem::path& archive,
                                                     const std::string& entryName) {
    int openError = 0;
    zip_t* raw = zip_open(archive.c_str(), ZIP_RDONLY, &openError);
    if (raw == nullptr) return std::nullopt;
    std::unique_ptr<zip_t, void (*)(zip_t*)> zip(raw, zip_discard);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(zip.get(), entryName.c_str(), ZIP_FL_ENC_RAW, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        (stat.valid & ZIP_STAT_CRC) == 0)
        return std::nullopt;
    return ArchiveEntryInfo{stat.size, stat.crc};
}

}  // namespace vantora::host
