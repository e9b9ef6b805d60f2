/*
 * Walks one process snapshot in a single pass. Every process with a path adds to the deduplicated
 * path list, and each game client is counted as ours or foreign in the same pass. When no snapshot
 * can be taken, the empty result is returned at once.
 */
#include "SkanProcesow.h"

#include <algorithm>

namespace vantora::link {

namespace {

std::string Zloz(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool Uruchomiony(std::span<const TKlient> launched, std::uint32_t id) {
    return std::any_of(launched.begin(), launched.end(),
                       [id](const TKlient& client) { return static_cast<std::uint32_t>(client.pid) == id; });
}

}  // namespace

bool NazwaKlientaGry(const std::string& name) {
    const std::string folded = Zloz(name);
    return folded == "tn.exe" || folded == "tn.bin";
}

WynikSkanu SkanujProcesy(ZrodloProcesow& source, std::span<const TKlient> launched, const std::string& installFolder) {
    WynikSkanu result;
    const auto snapshot = source.Migawka();
    if (!snapshot) return result;
    const std::string expected = installFolder + "system\\tn.exe";
    std::string foldedList;
    for (const auto& process : *snapshot) {
        const std::string path = source.SciezkaProcesu(process.id);
        if (!path.empty()) {
            std::string folded = Zloz(path);
            // The test is a substring search in the folded list, so a path that appears inside an
            // entry already listed is skipped as well.
            if (foldedList.find(folded) == std::string::npos) {
                result.lista += path + ";";
                foldedList += folded + ";";
            }
        }
        if (!NazwaKlientaGry(process.nazwa)) continue;
        // The path is looked up a second time and compared with exact letter case, so a client
        // started from the install folder under different casing counts as foreign.
        if (Uruchomiony(launched, process.id) && source.SciezkaProcesu(process.id) == expected) {
            ++result.Nasze;
        } else {
            ++result.Obce;
        }
    }
    if (result.lista.empty()) result.lista = "EMPTY";
    return result;
}

}  // namespace vantora::link
