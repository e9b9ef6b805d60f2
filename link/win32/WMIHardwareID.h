// THardwareId: the machine identifier's Windows half. It reads hardware and system
// properties through the WMI scripting objects (late-bound, "WbemScripting.SWbemLocator"
// on "localhost", "root\\cimv2") into the identifier buffer, and the MAC addresses of the
// adapters with IP enabled into the adapter list (BuforIdentyfikatora.h keeps the text
// rules and the forms).
//
// Contract:
// - The constructor initialises COM on the calling thread and the destructor releases
//   it; the object lives on one thread only.
// - Generuj reads, for base board, operating system, BIOS and processor in that order,
//   every instance and, per instance, each selected property in bit order; then the
//   adapters. Selections as constructed: operating system all six, BIOS all seven,
//   processor none, base board all four, adapters on.
// - A property the provider does not define reads as null (see CzytajWlasciwosc); any
//   other failure of COM or WMI throws, and the identifier is then not computed.
// - ObliczIdentyfikatoryMaszyny is the start-up step: it computes both texts and only
//   then stores them in `state` (under its lock); on failure they keep "ERROR" and the
//   error passes to the caller.
#pragma once

#include <bitset>
#include <string>

#include "BuforIdentyfikatora.h"
#include "ProcessState.h"

namespace vantora::link::win32 {

class THardwareId {
public:
    explicit THardwareId(bool generujTeraz, const wchar_t* lokalizator = L"WbemScripting.SWbemLocator");
    ~THardwareId();
    THardwareId(const THardwareId&) = delete;
    THardwareId& operator=(const THardwareId&) = delete;

    void Generuj();

    std::string PostacSzesnastkowa() const;
    // MD5 of the hex form through CryptoAPI, 32 upper-case hex digits.
    std::string PostacSkrotu() const;
    std::string ListaAdresow() const { return bufor_.ListaAdresow(); }
    const std::string& Bufor() const { return bufor_.Bufor(); }

    std::bitset<6> systemOperacyjny{0x3F};
    std::bitset<7> bios{0x7F};
    std::bitset<5> procesor{0};
    std::bitset<4> plytaGlowna{0x0F};
    bool adaptery = true;

private:
    bool comUruchomiony_ = false;
    const wchar_t* lokalizator_;
    TBuforIdentyfikatora bufor_;
};

struct IdentyfikatoryMaszyny {
    std::string IdentyfikatorMaszyny;
    std::string AdresyMAC;
};

IdentyfikatoryMaszyny ObliczIdentyfikatory(const wchar_t* lokalizator = L"WbemScripting.SWbemLocator");
void ObliczIdentyfikatoryMaszyny(ProcessState& state, const wchar_t* lokalizator = L"WbemScripting.SWbemLocator");

}  // namespace vantora::link::win32
