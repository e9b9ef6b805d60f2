// TSesjaWmi: a connection to the local WMI service through the scripting locator
// (late-bound: ConnectServer with "localhost", "root\\cimv2" and empty credentials),
// and the walk over a WQL query's result (ExecQuery with "WQL" and flags 0, then the
// _NewEnum enumerator, one instance at a time).
//
// Contract: COM must be initialised on the calling thread, and the session is used on
// that thread only. Every failure throws EAutomatyzacja (Automatyzacja.h).
#pragma once

#include <functional>

#include "Automatyzacja.h"

namespace vantora::link::win32 {

class TSesjaWmi {
public:
    explicit TSesjaWmi(const wchar_t* locatorProgId = L"WbemScripting.SWbemLocator");

    // Calls `each` for every instance the query yields, in enumeration order.
    void KazdaInstancja(const wchar_t* query, const std::function<void(IDispatch*)>& each) const;

private:
    Odwolanie<IDispatch> usluga_;
};

}  // namespace vantora::link::win32
