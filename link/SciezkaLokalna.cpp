#include "SciezkaLokalna.h"

#include <system_error>

namespace vantora::link {

std::filesystem::path SciezkaLokalna(const std::string& windowsPath) {
#ifdef _WIN32
    return std::filesystem::path(windowsPath);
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
