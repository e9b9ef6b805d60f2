#include "LaczeWin32.h"

#include <mutex>

#include "TekstWin32.h"
#include "ZrodloProcesowWin32.h"

namespace vantora::link::win32 {

namespace {

// Installed once, before the first link's first report: workers start only after a
// connect event, which comes after the constructor.
void KonwersjaRaz() {
    static std::once_flag installed;
    std::call_once(installed, &UstawKonwersjeWin32);
}

}  // namespace

ZrodlaRaportow ZrodlaRaportowWin32(ProcessState& state, std::function<std::vector<PlikKlienta>()> entries,
                                   std::string version, std::int32_t clientNumber) {
    static ZrodloProcesowWin32 processes;
    ZrodlaRaportow sources;
    sources.dane = [&state, entries = std::move(entries)] { return KopiaDanych(state, entries); };
    sources.procesy = &processes;
    sources.wersja = std::move(version);
    sources.numerKlienta = clientNumber;
    return sources;
}

LaczeWin32::LaczeWin32(HWND window, UINT message, std::string address, std::uint16_t port, ZrodlaRaportow sources,
                       std::function<void(int)> setTimerInterval)
    : zrodla_(std::move(sources)),
      gniazdo_(window, message, std::move(address), port),
      lacze_(gniazdo_),
      raporty_([this](RodzajRaportu kind) { WykonajRaport(kind, lacze_, zrodla_); }),
      obsluga_(lacze_, gniazdo_, raporty_, std::move(setTimerInterval)) {
    KonwersjaRaz();
}

LaczeWin32::~LaczeWin32() { Zatrzymaj(); }

void LaczeWin32::Zatrzymaj() {
    raporty_.Zatrzymaj();
    gniazdo_.Zamknij();
}

bool LaczeWin32::OnSocketMessage(WPARAM wParam, LPARAM lParam) {
    const GniazdoWin32::Komunikat event = gniazdo_.Odczytaj(wParam, lParam);
    switch (event.zdarzenie) {
        case GniazdoWin32::Zdarzenie::Zadne: return false;
        case GniazdoWin32::Zdarzenie::Polaczenie: obsluga_.PoPolaczeniu(event.blad); break;
        case GniazdoWin32::Zdarzenie::Dane: obsluga_.PoDanych(event.blad); break;
        case GniazdoWin32::Zdarzenie::Zamkniecie:
            // Whatever arrived before the peer closed is still handled, then the socket
            // closes so the next timer tick reconnects.
            obsluga_.PoDanych(0);
            gniazdo_.Zamknij();
            obsluga_.PoRozlaczeniu(event.blad);
            break;
    }
    return true;
}

}  // namespace vantora::link::win32
