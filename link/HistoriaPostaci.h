// CzytajHistorie: reads the client's character record, install folder +
// "system\\log.ini", and deletes it.
//
// Contract:
// - The list is every name under keys "1" to Count of section "Characters", each
//   followed by ";"; a name missing from the record reads as "<Brak>" and ends the
//   list there (such a list is never sent); a missing or malformed Count counts as 0.
//   A missing record gives an empty list.
// - Reading and deleting happen under one process-wide lock, so of two workers that
//   race for one record exactly one reads it whole and the other finds none.
// - The record is deleted whether or not it could be read (errors are ignored).
#pragma once

#include <string>

namespace vantora::link {

inline constexpr const char* kBrakNazwy = "<Brak>";

std::string CzytajHistorie(const std::string& installFolder);

// The test a history report's list must pass before it is sent: not empty, not
// exactly ";", and without "<Brak>" in any letter case.
bool HistoriaDoWyslania(const std::string& list);

}  // namespace vantora::link
