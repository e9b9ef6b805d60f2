#include "ListPaths.h"

#include "ClientPath.h"

namespace vantora::update {

bool IsPathInsideInstallFolder(std::string_view sciezka) {
    const ClientPathCheck check = checkSciezka(sciezka);
    if (!check.ok()) return false;
    // The installed state is kept by the text of "Sciezka", so only the plain spelling of a
    // path is taken: "." segments and doubled separators would let two entries name one file.
    std::size_t at = 0;
    for (const std::string& segment : check.path.segments) {
        if (at != 0) {
            if (at >= sciezka.size() || (sciezka[at] != '\\' && sciezka[at] != '/')) return false;
            ++at;
        }
        if (sciezka.substr(at, segment.size()) != segment) return false;
        at += segment.size();
    }
    return at == sciezka.size();
}

}  // namespace vantora::update
