#include "WMIHardwareID.h"

#include <objbase.h>

#include <mutex>

#include "Automatyzacja.h"
#include "SkrotMd5Win32.h"

namespace vantora::link::win32 {

namespace {

constexpr const wchar_t* kPlytaGlowna[] = {L"SerialNumber", L"Manufacturer", L"Product", L"Model"};
constexpr const wchar_t* kSystemOperacyjny[] = {L"BuildNumber", L"BuildType",    L"Manufacturer",
                                                L"Name",        L"SerialNumber", L"Version"};
constexpr const wchar_t* kBios[] = {L"BIOSVersion", L"BuildNumber",  L"Description", L"Manufacturer",
                                    L"Name",        L"SerialNumber", L"Version"};
constexpr const wchar_t* kProcesor[] = {L"Description", L"Manufacturer", L"Name", L"ProcessorId", L"UniqueId"};

Odwolanie<IDispatch> Usluga(const wchar_t* locatorProgId) {
    CLSID locatorClass{};
    HRESULT result = CLSIDFromProgID(locatorProgId, &locatorClass);
    if (FAILED(result)) throw EAutomatyzacja("the WMI locator class", result);
    Odwolanie<IDispatch> locator;
    result = CoCreateInstance(locatorClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(locator.Adres()));
    if (FAILED(result)) throw EAutomatyzacja("the WMI locator", result);
    std::vector<Wariant> arguments;
    arguments.emplace_back(L"localhost");
    arguments.emplace_back(L"root\\cimv2");
    arguments.emplace_back(L"");
    arguments.emplace_back(L"");
    return Obiekt(Wywolaj(locator.get(), L"ConnectServer", std::move(arguments)), "ConnectServer");
}

// Runs a WQL query and hands every instance, in enumeration order, to `each`.
template <typename Each>
void KazdaInstancja(IDispatch* service, const wchar_t* query, Each each) {
    std::vector<Wariant> arguments;
    arguments.emplace_back(query);
    arguments.emplace_back(L"WQL");
    arguments.emplace_back(std::int32_t{0});
    const Odwolanie<IDispatch> set = Obiekt(Wywolaj(service, L"ExecQuery", std::move(arguments)), "ExecQuery");
    Wariant enumeratorValue = Wywolaj(set.get(), L"_NewEnum");
    IUnknown* unknown = V_VT(&*enumeratorValue) == VT_UNKNOWN    ? V_UNKNOWN(&*enumeratorValue)
                        : V_VT(&*enumeratorValue) == VT_DISPATCH ? V_DISPATCH(&*enumeratorValue)
                                                                 : nullptr;
    if (unknown == nullptr) throw EAutomatyzacja("_NewEnum is not an enumerator", DISP_E_TYPEMISMATCH);
    Odwolanie<IEnumVARIANT> enumerator;
    HRESULT result = unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(enumerator.Adres()));
    if (FAILED(result)) throw EAutomatyzacja("IEnumVARIANT", result);
    for (;;) {
        Wariant item;
        ULONG fetched = 0;
        result = enumerator->Next(1, &*item, &fetched);
        if (FAILED(result)) throw EAutomatyzacja("IEnumVARIANT::Next", result);
        if (result != S_OK || fetched == 0) return;
        const Odwolanie<IDispatch> instance = Obiekt(std::move(item), "an instance");
        each(instance.get());
    }
}

template <std::size_t N, std::size_t M>
void CzytajKlase(IDispatch* service, const wchar_t* query, const std::bitset<N>& selection,
                 const wchar_t* const (&names)[M], TBuforIdentyfikatora& buffer) {
    static_assert(N == M);
    if (selection.none()) return;
    KazdaInstancja(service, query, [&](IDispatch* instance) {
        for (std::size_t bit = 0; bit < N; ++bit)
            if (selection.test(bit)) buffer.DopiszWartosc(CzytajWlasciwosc(instance, names[bit]));
    });
}

bool Prawda(const WartoscWmi& value) { return value.typ == WartoscWmi::Typ::Tekstowa && value.tekst == "True"; }

}  // namespace

THardwareId::THardwareId(bool generujTeraz, const wchar_t* lokalizator) : lokalizator_(lokalizator) {
    comUruchomiony_ = SUCCEEDED(CoInitialize(nullptr));
    if (generujTeraz) Generuj();
}

THardwareId::~THardwareId() {
    if (comUruchomiony_) CoUninitialize();
}

void THardwareId::Generuj() {
    const Odwolanie<IDispatch> service = Usluga(lokalizator_);
    CzytajKlase(service.get(), L"SELECT * FROM Win32_BaseBoard", plytaGlowna, kPlytaGlowna, bufor_);
    CzytajKlase(service.get(), L"SELECT * FROM Win32_OperatingSystem", systemOperacyjny, kSystemOperacyjny, bufor_);
    CzytajKlase(service.get(), L"SELECT * FROM Win32_BIOS", bios, kBios, bufor_);
    CzytajKlase(service.get(), L"SELECT * FROM Win32_Processor", procesor, kProcesor, bufor_);
    if (!adaptery) return;
    KazdaInstancja(service.get(), L"SELECT * FROM Win32_NetworkAdapterConfiguration", [&](IDispatch* instance) {
        if (!Prawda(CzytajWlasciwosc(instance, L"IPEnabled"))) return;
        bufor_.DopiszAdapter(true, CzytajWlasciwosc(instance, L"MACAddress"));
    });
}

std::string THardwareId::PostacSzesnastkowa() const { return link::PostacSzesnastkowa(bufor_.Bufor()); }

std::string THardwareId::PostacSkrotu() const { return bufor_.PostacSkrotu(&SkrotMd5Win32); }

IdentyfikatoryMaszyny ObliczIdentyfikatory(const wchar_t* lokalizator) {
    THardwareId hardware(false, lokalizator);
    hardware.Generuj();
    return {hardware.PostacSkrotu(), hardware.ListaAdresow()};
}

void ObliczIdentyfikatoryMaszyny(ProcessState& state, const wchar_t* lokalizator) {
    IdentyfikatoryMaszyny computed = ObliczIdentyfikatory(lokalizator);
    std::lock_guard<std::mutex> hold(state.lock);
    state.IdentyfikatorMaszyny = std::move(computed.IdentyfikatorMaszyny);
    state.AdresyMAC = std::move(computed.AdresyMAC);
}

}  // namespace vantora::link::win32
