#include "AktualizacjaHistorii.h"

#include <optional>

#include "HistoriaPostaci.h"

namespace vantora::link {

namespace {
constexpr std::uint8_t kZnacznik = 0xAA;
constexpr std::uint8_t kPowitanieHistorii = 0x01;
constexpr std::uint8_t kRaportHistorii = 0x0C;
}  // namespace

WynikRaportu TAktualizacjaHistorii::Execute() {
    try {
        std::optional<std::string> list;
        std::string id;
        for (;;) {
            {
                auto hold = lacze_.Zablokuj();
                if (!lacze_.Aktywne()) {
                    // An inactive link must not consume the record: it stays for the next run.
                    lacze_.NowyPakiet();
                    lacze_.DopiszBajt(kZnacznik);
                    lacze_.DopiszBajt(kPowitanieHistorii);
                    return lacze_.Wyslij() ? WynikRaportu::Powitanie : WynikRaportu::Blad;
                }
                if (list) {
                    if (!HistoriaDoWyslania(*list)) return WynikRaportu::Pominiety;
                    lacze_.NowyPakiet();
                    lacze_.DopiszBajt(kZnacznik);
                    lacze_.DopiszBajt(kRaportHistorii);
                    lacze_.DopiszTekst(id);
                    lacze_.DopiszTekst(*list);
                    return lacze_.Wyslij() ? WynikRaportu::Wyslany : WynikRaportu::Blad;
                }
            }
            const DaneRaportu data = zrodla_.dane ? zrodla_.dane() : DaneRaportu{};
            id = data.IdentyfikatorMaszyny;
            list = CzytajHistorie(data.installFolder);
        }
    } catch (...) {
        return WynikRaportu::Blad;
    }
}

}  // namespace vantora::link
