/*
 * Handles a link's socket events and timer ticks. Polacz resets the link under its lock, then
 * starts connecting. PoPolaczeniu and PoDanych hand report requests to the scheduler, and
 * WykonajRaport runs one report of the given kind. The Renderuj functions drive a main and a test
 * link together: they first reconnect closed sockets, then ask connected ones for reports.
 */
#include "ObslugaLacza.h"

#include <vector>

#include "AktualizacjaDanych.h"
#include "AktualizacjaHistorii.h"
#include "SciezkaLokalna.h"

namespace vantora::link {

namespace {
constexpr std::uint8_t kZadanieStatusu = 5;
constexpr std::uint8_t kZadanieHistorii = 6;
}  // namespace

void TObslugaLacza::Polacz() {
    {
        auto hold = lacze_.Zablokuj();
        // Reset under the lock, so a worker in the middle of a packet never sees the keys cleared
        // between its steps.
        lacze_.Resetuj();
    }
    gniazdo_.RozpocznijPolaczenie();
}

void TObslugaLacza::PoPolaczeniu(int error) {
    // A failed connect leaves the interval and the workers as they are.
    if (error != 0) return;
    if (ustawInterwal_) ustawInterwal_(kInterwalPoPolaczeniu);
    raporty_.Zlec(RodzajRaportu::Status);
}

void TObslugaLacza::PoRozlaczeniu(int /*error*/) {
    if (ustawInterwal_) ustawInterwal_(kInterwalBezPolaczenia);
}

void TObslugaLacza::PoDanych(int /*error*/) {
    std::vector<std::uint8_t> codes;
    {
        auto hold = lacze_.Zablokuj();
        // Drains every whole packet of this read and keeps each one's first body byte, the request
        // code; the splitter lets no packet through without a body byte.
        for (bool whole = lacze_.Odbierz(); whole; whole = lacze_.NastepnyPakiet())
            codes.push_back(lacze_.CzytajBajt());
    }
    // Workers are started after the lock is released: they take it themselves.
    for (std::uint8_t code : codes) {
        // Codes other than 5 and 6 are read and ignored.
        if (code == kZadanieStatusu) raporty_.Zlec(RodzajRaportu::Status);
        if (code == kZadanieHistorii) raporty_.Zlec(RodzajRaportu::Historia);
    }
}

void TObslugaLacza::PolaczJesliZamkniete() {
    if (gniazdo_.Zamkniete()) Polacz();
}

void TObslugaLacza::StatusJesliPolaczone() {
    if (gniazdo_.Polaczone()) raporty_.Zlec(RodzajRaportu::Status);
}

void TObslugaLacza::HistoriaJesliPolaczone() {
    if (gniazdo_.Polaczone()) raporty_.Zlec(RodzajRaportu::Historia);
}

void WykonajRaport(RodzajRaportu kind, TKomunikacja& link, const ZrodlaRaportow& sources) {
    if (kind == RodzajRaportu::Status) {
        TAktualizacjaDanych(link, sources).Execute();
    } else {
        TAktualizacjaHistorii(link, sources).Execute();
    }
}

void RenderujKomunikacje(TObslugaLacza& glowne, TObslugaLacza& testowe) {
    glowne.PolaczJesliZamkniete();
    testowe.PolaczJesliZamkniete();
    glowne.StatusJesliPolaczone();
    testowe.StatusJesliPolaczone();
}

void RenderujHistorie(TObslugaLacza& glowne, TObslugaLacza& testowe, const std::string& installFolder) {
    // No history run is asked for without an install folder and a character record on disk.
    if (installFolder.empty() || !PlikIstnieje(SciezkaLokalna(installFolder + "system\\log.ini"))) return;
    glowne.PolaczJesliZamkniete();
    testowe.PolaczJesliZamkniete();
    glowne.HistoriaJesliPolaczone();
    testowe.HistoriaJesliPolaczone();
}

}  // namespace vantora::link
