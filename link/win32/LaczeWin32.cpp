#include "LaczeWin32.h"

namespace vantora::link::win32 {

LaczeWin32::LaczeWin32(HWND window, UINT message, std::string address, std::uint16_t port, ZrodlaRaportow sources,
                       std::function<void(int)> setTimerInterval)
    : zrodla_(std::move(sources)),
      gniazdo_(window, message, std::move(address), port),
      lacze_(gniazdo_),
      raporty_([this](RodzajRaportu kind) { WykonajRaport(kind, lacze_, zrodla_); }),
      obsluga_(lacze_, gniazdo_, raporty_, std::move(setTimerInterval)) {}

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
