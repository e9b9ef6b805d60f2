/*
 * Walks the file table and appends each problem wording to a text that starts as "NONE", so a
 * clean result needs no separate case.
 */
#include "SprawdzanieChronionych.h"

#include "CRCUnit.h"
#include "SciezkaLokalna.h"

namespace vantora::link {

namespace {
constexpr std::int32_t kNajwiecejWymienionych = 10;
}

ProblemyPlikow SprawdzChronione(const std::string& installFolder, std::span<const PlikKlienta> entries) {
    ProblemyPlikow result{0, "NONE"};
    for (const PlikKlienta& entry : entries) {
        if (entry.Sciezka.find("system\\") == std::string::npos) continue;
        const auto path = SciezkaLokalna(installFolder + entry.Sciezka);
        std::string wording;
        if (!PlikIstnieje(path)) {
            wording = entry.Sciezka + " is missing";
        } else if (entry.Chroniony && SumaPliku(path) != entry.Suma) {
            wording = entry.Sciezka + " is changed";
        } else {
            continue;
        }
        ++result.count;
        // The count is raised before the limit test, so the reported count is one more than the
        // number of wordings listed.
        if (result.count > kNajwiecejWymienionych) {
            result.text += "...";
            break;
        }
        result.text += ", " + wording;
    }
    // Drop the "NONE, " the first wording was appended to.
    if (result.text != "NONE") result.text.erase(0, 6);
    return result;
}

}  // namespace vantora::link
