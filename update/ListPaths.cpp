#include "ListPaths.h"

namespace vantora::update {

bool IsPathInsideInstallFolder(std::string_view sciezka) {
    if (sciezka.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = sciezka.find_first_of("\\/", start);
        const std::string_view segment = sciezka.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty segment is a leading separator (absolute, UNC) or a doubled one.
        if (segment.empty() || segment.back() == '.' || segment.back() == ' ') return false;
        for (const char c : segment) {
            if (c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
        }
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace vantora::update
