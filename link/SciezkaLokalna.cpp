#include "SciezkaLokalna.h"

#include <system_error>

#include "TekstUtf16.h"

namespace vantora::link {

std::filesystem::path SciezkaLokalna(const std::string& windowsPath) {
#ifdef _WIN32
    // Through the same code-page conversion as the wire texts, so a folder name outside
    // ASCII names the same folder the window chose with the ANSI functions.
    const std::u16string wide = KonwersjaTekstu()(windowsPath);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
    std::string local = windowsPath;
    for (char& c : local)
        if (c == '\\') c = '/';
    return std::filesystem::path(local);
#endif
}

bool PlikIstnieje(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace vantora::link
