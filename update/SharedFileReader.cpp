/*
 * Opens a file for binary reading: on Windows through _wfsopen with _SH_DENYNO, elsewhere through
 * plain fopen.
 */
#include "SharedFileReader.h"

#ifdef _WIN32
#include <share.h>
#endif

namespace vantora {

FileHandle openForSharedReading(const std::filesystem::path& path) {
#ifdef _WIN32
    return FileHandle(_wfsopen(path.c_str(), L"rb", _SH_DENYNO));
#else
    return FileHandle(std::fopen(path.c_str(), "rb"));
#endif
}

}  // namespace vantora
