// TAktualizacjaHistorii: one history-report run on one link. While the link is
// inactive it sends the history greeting (AA 01) and leaves the character record in
// place; once active it reads and deletes the record and sends the history report
// (AA 0C, identifier, list) when the list passes HistoriaDoWyslania.
//
// Contract: the record is read and the packet sent under the link's lock (the record's
// own lock is taken inside it, never the other way round); a list too long for one
// packet is not sent (the record is gone all the same, as for any list not sent).
#pragma once

#include "AktualizacjaDanych.h"

namespace vantora::link {

class TAktualizacjaHistorii {
public:
    TAktualizacjaHistorii(TKomunikacja& link, const ZrodlaRaportow& sources) : lacze_(link), zrodla_(sources) {}

    WynikRaportu Execute();

private:
    TKomunikacja& lacze_;
    const ZrodlaRaportow& zrodla_;
};

}  // namespace vantora::link
