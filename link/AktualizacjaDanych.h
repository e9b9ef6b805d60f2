// TAktualizacjaDanych: one status-report run on one link. While the link is inactive
// it sends the data greeting (AA 00); once active it sends the status report (AA 0B
// and its fields) if any game client process runs, and nothing otherwise.
//
// Contract:
// - The report data (file check, process scan) is gathered without the link's lock;
//   the packet is built and sent under it. If the link went inactive meanwhile (a
//   reconnect) the greeting goes out instead, never a report with stale keys.
// - The process list is cut so the packet never passes 65,535 bytes (PrzytnijListe).
// - Any error while gathering (an unreadable file, a failed path lookup) ends the run
//   without sending.
#pragma once

#include <cstdint>
#include <string>

#include "KomunikacjaUnit.h"
#include "ZrodlaRaportow.h"

namespace vantora::link {

enum class WynikRaportu { Powitanie, Wyslany, Pominiety, Blad };

struct PolaStatusu {
    std::string wersja;
    std::int32_t numerKlienta = 0;
    std::string IdentyfikatorMaszyny;
    std::string AdresyMAC;
    std::int32_t liczbaProblemow = 0;
    std::string problemy;
    std::int32_t Nasze = 0;
    std::int32_t Obce = 0;
    std::string listaProcesow;
};

class TAktualizacjaDanych {
public:
    TAktualizacjaDanych(TKomunikacja& link, const ZrodlaRaportow& sources) : lacze_(link), zrodla_(sources) {}

    WynikRaportu Execute();

    // Appends code 0x0B and the fields to the packet being built (marker already in).
    static void DopiszRaport(TKomunikacja& link, const PolaStatusu& fields);

private:
    PolaStatusu Zbierz() const;

    TKomunikacja& lacze_;
    const ZrodlaRaportow& zrodla_;
};

// The list cut to at most `units` UTF-16 code units: whole ";"-ended entries from the
// front, then "..."; just "..." when no entry fits. A list that fits is unchanged.
std::u16string PrzytnijListe(const std::u16string& list, std::size_t units);

}  // namespace vantora::link
