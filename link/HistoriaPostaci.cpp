#include "HistoriaPostaci.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "PlikIni.h"
#include "SciezkaLokalna.h"

namespace vantora::link {

namespace {

std::mutex& BlokadaHistorii() {
    static std::mutex lock;
    return lock;
}

std::string Zloz(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::string CzytajHistorie(const std::string& installFolder) {
    const auto path = SciezkaLokalna(installFolder + "system\\log.ini");
    std::lock_guard<std::mutex> hold(BlokadaHistorii());
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const PlikIni record(text);
    const std::int32_t count = record.CzytajLiczbe("Characters", "Count", 0);
    std::string list;
    for (std::int32_t k = 1; k <= count; ++k) {
        const auto name = record.Wartosc("Characters", std::to_string(k));
        list += name.value_or(kBrakNazwy);
        list += ';';
        // One missing name already keeps the list from being sent; stopping here keeps a
        // record claiming a huge Count from building a list of billions of "<Brak>".
        if (!name) break;
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return list;
}

bool HistoriaDoWyslania(const std::string& list) {
    return !list.empty() && list != ";" && Zloz(list).find(Zloz(kBrakNazwy)) == std::string::npos;
}

}  // namespace vantora::link
