// TObslugaLacza: what the launcher does on the events of one link's socket and on its
// timer ticks, free of any window or socket API: the Windows side forwards its socket
// events here and supplies the socket (Gniazdo), the shared timer interval and the
// link's report scheduler.
//
// Contract: every operation runs on the thread that owns the socket (the UI thread);
// reports run on the scheduler's threads. Requests 5 and 6 start a status and a
// history report; other request codes are ignored; every whole packet of one read is
// handled in arrival order.
#pragma once

#include <functional>
#include <string>

#include "Gniazdo.h"
#include "HarmonogramRaportow.h"
#include "KomunikacjaUnit.h"
#include "ZrodlaRaportow.h"

namespace vantora::link {

inline constexpr int kInterwalBezPolaczenia = 5000;
inline constexpr int kInterwalPoPolaczeniu = 120000;

class TObslugaLacza {
public:
    TObslugaLacza(TKomunikacja& link, Gniazdo& socket, HarmonogramRaportow& reports,
                  std::function<void(int)> setTimerInterval)
        : lacze_(link), gniazdo_(socket), raporty_(reports), ustawInterwal_(std::move(setTimerInterval)) {}

    // Resets the link (inactive, zero keys, nothing buffered) and starts connecting.
    void Polacz();
    void PoPolaczeniu(int error);
    void PoRozlaczeniu(int error);
    void PoDanych(int error);

    // The timer handlers' steps for this link.
    void PolaczJesliZamkniete();
    void StatusJesliPolaczone();
    void HistoriaJesliPolaczone();

private:
    TKomunikacja& lacze_;
    Gniazdo& gniazdo_;
    HarmonogramRaportow& raporty_;
    std::function<void(int)> ustawInterwal_;
};

// One report run of the given kind on the link (the scheduler's `run`).
void WykonajRaport(RodzajRaportu kind, TKomunikacja& link, const ZrodlaRaportow& sources);

// RenderujKomunikacje after enabling its timer: connect closed links, main link first,
// then start a status report on each connected one.
void RenderujKomunikacje(TObslugaLacza& glowne, TObslugaLacza& testowe);
// RenderujHistorie after enabling its timer: only while install folder +
// "system\\log.ini" exists, connect closed links, then a history report on each
// connected one.
void RenderujHistorie(TObslugaLacza& glowne, TObslugaLacza& testowe, const std::string& installFolder);

}  // namespace vantora::link
