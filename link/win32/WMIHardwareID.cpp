/*
 * Collects WMI property values for the base board, operating system, BIOS and processor, in that
 * order, and then the MAC addresses of IP-enabled adapters, all into one identifier buffer. It
 * turns that buffer into a hex form and a digest form. Generuj opens one WMI session and runs one
 * query per class through CzytajKlase; the adapter pass runs only when adaptery is set. The
 * constructor starts COM and the destructor releases it only if that start succeeded, so
 * construction, use and destruction belong on one thread.
 */
#include "WMIHardwareID.h"

#include <objbase.h>

#include <mutex>

#include "Automatyzacja.h"
#include "SesjaWmi.h"
#include "SkrotMd5Win32.h"

namespace vantora::link::win32 {

namespace {

// Property names per class, indexed by the bit of the matching selection bitset; CzytajKlase's
// static_assert ties each array's length to that bitset's size.
constexpr const wchar_t* kPlytaGlowna[] = {L"SerialNumber", L"Manufacturer", L"Product", L"Model"};
constexpr const wchar_t* kSystemOperacyjny[] = {L"BuildNumber", L"BuildType",    L"Manufacturer",
                                                L"Name",        L"SerialNumber", L"Version"};
constexpr const wchar_t* kBios[] = {L"BIOSVersion", L"BuildNumber",  L"Description", L"Manufacturer",
                                    L"Name",        L"SerialNumber", L"Version"};
constexpr const wchar_t* kProcesor[] = {L"Description", L"Manufacturer", L"Name", L"ProcessorId", L"UniqueId"};

// For every instance the query returns, appends each property whose bit is set, in ascending bit
// order; an empty selection skips the query. With two instances and bits 0 and 2 set, the buffer
// gets names[0] and names[2] of the first instance, then the same two of the second.
template <std::size_t N, std::size_t M>
void CzytajKlase(const TSesjaWmi& session, const wchar_t* query, const std::bitset<N>& selection,
                 const wchar_t* const (&names)[M], TBuforIdentyfikatora& buffer) {
    static_assert(N == M);
    if (selection.none()) return;
    session.KazdaInstancja(query, [&](IDispatch* instance) {
        for (std::size_t bit = 0; bit < N; ++bit)
            if (selection.test(bit)) buffer.DopiszWartosc(CzytajWlasciwosc(instance, names[bit]));
    });
}

// Only a text value spelled exactly "True" counts; a null or any other type is false, so an
// adapter whose IPEnabled cannot be read is skipped.
bool Prawda(const WartoscWmi& value) { return value.typ == WartoscWmi::Typ::Tekstowa && value.tekst == "True"; }

}  // namespace

THardwareId::THardwareId(bool generujTeraz, const wchar_t* lokalizator) : lokalizator_(lokalizator) {
    // SUCCEEDED also accepts S_FALSE (COM already started on this thread), which still needs its
    // matching CoUninitialize.
    comUruchomiony_ = SUCCEEDED(CoInitialize(nullptr));
    if (generujTeraz) Generuj();
}

THardwareId::~THardwareId() {
    if (comUruchomiony_) CoUninitialize();
}

void THardwareId::Generuj() {
    const TSesjaWmi session(lokalizator_);
    CzytajKlase(session, L"SELECT * FROM Win32_BaseBoard", plytaGlowna, kPlytaGlowna, bufor_);
    CzytajKlase(session, L"SELECT * FROM Win32_OperatingSystem", systemOperacyjny, kSystemOperacyjny, bufor_);
    CzytajKlase(session, L"SELECT * FROM Win32_BIOS", bios, kBios, bufor_);
    CzytajKlase(session, L"SELECT * FROM Win32_Processor", procesor, kProcesor, bufor_);
    if (!adaptery) return;
    session.KazdaInstancja(L"SELECT * FROM Win32_NetworkAdapterConfiguration", [&](IDispatch* instance) {
        if (!Prawda(CzytajWlasciwosc(instance, L"IPEnabled"))) return;
        bufor_.DopiszAdapter(true, CzytajWlasciwosc(instance, L"MACAddress"));
    });
}

std::string THardwareId::PostacSzesnastkowa() const { return link::PostacSzesnastkowa(bufor_.Bufor()); }

std::string THardwareId::PostacSkrotu() const { return bufor_.PostacSkrotu(&SkrotMd5Win32); }

// Builds without generating and then calls Generuj explicitly; an exception from it leaves before
// anything is returned.
IdentyfikatoryMaszyny ObliczIdentyfikatory(const wchar_t* lokalizator) {
    THardwareId hardware(false, lokalizator);
    hardware.Generuj();
    return {hardware.PostacSkrotu(), hardware.ListaAdresow()};
}

// Computes outside the lock and assigns both fields under it, so a throwing computation leaves
// state untouched and no reader sees one field updated without the other.
void ObliczIdentyfikatoryMaszyny(ProcessState& state, const wchar_t* lokalizator) {
    IdentyfikatoryMaszyny computed = ObliczIdentyfikatory(lokalizator);
    std::lock_guard<std::mutex> hold(state.lock);
    state.IdentyfikatorMaszyny = std::move(computed.IdentyfikatorMaszyny);
    state.AdresyMAC = std::move(computed.AdresyMAC);
}

}  // namespace vantora::link::win32
