#include "AktualizacjaHistorii.h"

#include "HistoriaPostaci.h"

namespace vantora::link {

namespace {
constexpr std::uint8_t kZnacznik = 0xAA;
constexpr std::uint8_t kPowitanieHistorii = 0x01;
constexpr std::uint8_t kRaportHistorii = 0x0C;
}  // namespace

WynikRaportu TAktualizacjaHistorii::Execute() {
    try {
        const DaneRaportu data = zrodla_.dane ? zrodla_.dane() : DaneRaportu{};
        // The record is read under the link's lock (a short file), so a reconnect cannot
        // slip in between reading it and sending it and lose the names it held.
        auto hold = lacze_.Zablokuj();
        lacze_.NowyPakiet();
        lacze_.DopiszBajt(kZnacznik);
        if (!lacze_.Aktywne()) {
            // An inactive link must not consume the record: it stays for the next run.
            lacze_.DopiszBajt(kPowitanieHistorii);
            return lacze_.Wyslij() ? WynikRaportu::Powitanie : WynikRaportu::Blad;
        }
        const std::string list = CzytajHistorie(data.installFolder);
        if (!HistoriaDoWyslania(list)) return WynikRaportu::Pominiety;
        lacze_.DopiszBajt(kRaportHistorii);
        lacze_.DopiszTekst(data.IdentyfikatorMaszyny);
        lacze_.DopiszTekst(list);
        return lacze_.Wyslij() ? WynikRaportu::Wyslany : WynikRaportu::Blad;
    } catch (...) {
        return WynikRaportu::Blad;
    }
}

}  // namespace vantora::link
