/*
 * Connects to WMI by creating the locator named by a ProgID and calling its ConnectServer
 * late-bound, keeping the service object. KazdaInstancja then runs a query on that service and
 * walks the resulting set through its enumerator, handing each instance to a callback.
 */
#include "SesjaWmi.h"

#include <objbase.h>

namespace vantora::link::win32 {

TSesjaWmi::TSesjaWmi(const wchar_t* locatorProgId) {
    CLSID locatorClass{};
    HRESULT result = CLSIDFromProgID(locatorProgId, &locatorClass);
    if (FAILED(result)) throw EAutomatyzacja("the WMI locator class", result);
    Odwolanie<IDispatch> locator;
    result = CoCreateInstance(locatorClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(locator.Adres()));
    if (FAILED(result)) throw EAutomatyzacja("the WMI locator", result);
    std::vector<Wariant> arguments;
    // ConnectServer's arguments in order: server, namespace, user, password.
    arguments.emplace_back(L"localhost");
    arguments.emplace_back(L"root\\cimv2");
    arguments.emplace_back(L"");
    arguments.emplace_back(L"");
    usluga_ = Obiekt(Wywolaj(locator.get(), L"ConnectServer", std::move(arguments)), "ConnectServer");
}

void TSesjaWmi::KazdaInstancja(const wchar_t* query, const std::function<void(IDispatch*)>& each) const {
    std::vector<Wariant> arguments;
    arguments.emplace_back(query);
    arguments.emplace_back(L"WQL");
    arguments.emplace_back(std::int32_t{0});
    const Odwolanie<IDispatch> set = Obiekt(Wywolaj(usluga_.get(), L"ExecQuery", std::move(arguments)), "ExecQuery");
    const Wariant enumeratorValue = Wywolaj(set.get(), L"_NewEnum");
    // _NewEnum may come back as either an IUnknown or an IDispatch; both can be queried for
    // IEnumVARIANT, and anything else throws.
    IUnknown* unknown = V_VT(&*enumeratorValue) == VT_UNKNOWN    ? V_UNKNOWN(&*enumeratorValue)
                        : V_VT(&*enumeratorValue) == VT_DISPATCH ? V_DISPATCH(&*enumeratorValue)
                                                                 : nullptr;
    if (unknown == nullptr) throw EAutomatyzacja("_NewEnum is not an enumerator", DISP_E_TYPEMISMATCH);
    Odwolanie<IEnumVARIANT> enumerator;
    HRESULT result = unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(enumerator.Adres()));
    if (FAILED(result)) throw EAutomatyzacja("IEnumVARIANT", result);
    for (;;) {
        // A fresh Wariant each round, since the previous one was moved into Obiekt.
        Wariant item;
        ULONG fetched = 0;
        result = enumerator->Next(1, &*item, &fetched);
        if (FAILED(result)) throw EAutomatyzacja("IEnumVARIANT::Next", result);
        // At the end of the set Next gives S_FALSE with nothing fetched, which ends the walk; a
        // set with no instances never calls each.
        if (result != S_OK || fetched == 0) return;
        const Odwolanie<IDispatch> instance = Obiekt(std::move(item), "an instance");
        each(instance.get());
    }
}

}  // namespace vantora::link::win32
