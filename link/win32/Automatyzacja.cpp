/*
 * Wraps IDispatch late binding and turns WMI property values into WartoscWmi. Wywolaj is the
 * single call path; Obiekt turns its result into an owned interface, and CzytajWlasciwosc chains
 * three such calls (Properties_, Item, Value) before WartoscZVariantu converts the value. The
 * conversion first dereferences by-reference values. It then sends scalars to TekstOgolny and
 * arrays to Elementy, which locks the array and reads each element in place through Element,
 * recursing into arrays nested without an element type. Every failure surfaces as EAutomatyzacja
 * carrying the HRESULT.
 */
#include "Automatyzacja.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "TekstWin32.h"

namespace vantora::link::win32 {

namespace {

std::string Nazwa(const wchar_t* member) { return ZUtf16(member ? member : L""); }

// Appends both codes as eight hex digits each, so the message alone tells which call failed and
// how.
std::string Opis(const std::string& what, HRESULT result, HRESULT exceptionCode) {
    char codes[64];
    std::snprintf(codes, sizeof codes, " (0x%08lX, 0x%08lX)", static_cast<unsigned long>(result),
                  static_cast<unsigned long>(exceptionCode));
    return what + codes;
}

// The length comes from SysStringLen, so embedded null characters are kept; a null BSTR reads as
// empty.
std::string TekstBstr(BSTR text) { return text ? ZUtf16(std::wstring_view(text, SysStringLen(text))) : std::string(); }

// The general text conversion of a scalar.
std::string TekstOgolny(const VARIANT& value) {
    if (V_VT(&value) == VT_BSTR) return TekstBstr(V_BSTR(&value));
    Wariant text;
    // VARIANT_ALPHABOOL makes Booleans read "True" or "False" rather than numbers. The converted
    // BSTR is owned by text and is cleared when text goes out of scope.
    const HRESULT result =
        VariantChangeTypeEx(&*text, const_cast<VARIANT*>(&value), LOCALE_USER_DEFAULT, VARIANT_ALPHABOOL, VT_BSTR);
    if (FAILED(result)) throw EAutomatyzacja("a value without a text form", result);
    return TekstBstr(V_BSTR(&*text));
}

WartoscWmi Elementy(SAFEARRAY* array, VARTYPE elementType);

WartoscWmi Element(const VARIANT& element) {
    const VARTYPE type = V_VT(&element);
    switch (type) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BOOL:
        case VT_BSTR: return WartoscWmi::Tekst(TekstOgolny(element));
        case VT_UI1: return WartoscWmi::Znak(V_UI1(&element));
        // Only a type of exactly VT_ARRAY lands here. Typed arrays such as VT_ARRAY|VT_I4 have a
        // different value and fall to the default as Inna.
        case VT_ARRAY: {
            // An array without an element type: its elements are read as variants.
            VARTYPE stored = VT_VARIANT;
            if (V_ARRAY(&element) != nullptr) SafeArrayGetVartype(V_ARRAY(&element), &stored);
            return Elementy(V_ARRAY(&element), stored);
        }
        default: return {WartoscWmi::Typ::Inna, {}, 0, {}};
    }
}

// Keeps an array locked while its elements are read in place.
class BlokadaTablicy {
public:
    // A failed lock throws before the object exists, so the destructor never unlocks an array it
    // did not lock.
    explicit BlokadaTablicy(SAFEARRAY* array) : array_(array) {
        const HRESULT result = SafeArrayLock(array_);
        if (FAILED(result)) throw EAutomatyzacja("an array", result);
    }
    ~BlokadaTablicy() { SafeArrayUnlock(array_); }
    BlokadaTablicy(const BlokadaTablicy&) = delete;
    BlokadaTablicy& operator=(const BlokadaTablicy&) = delete;

private:
    SAFEARRAY* array_;
};

bool TypElementuZWartoscia(VARTYPE type) {
    switch (type) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BOOL:
        case VT_BSTR:
        case VT_UI1: return true;
        default: return false;
    }
}

WartoscWmi Elementy(SAFEARRAY* array, VARTYPE elementType) {
    std::vector<WartoscWmi> items;
    // A null or multi-dimensional array gives an empty list, which renders as "[]".
    if (array == nullptr || SafeArrayGetDim(array) != 1) return WartoscWmi::Lista(std::move(items));
    LONG low = 0;
    // high starts below low, so if a bound query leaves the values unset the loop makes no
    // iterations.
    LONG high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    const BlokadaTablicy locked(array);
    for (LONG index = low; index <= high; ++index) {
        // Elements of a type with no text rule are listed as Inna without being read, so the
        // output still keeps one slot per element.
        if (elementType != VT_VARIANT && !TypElementuZWartoscia(elementType)) {
            items.push_back({WartoscWmi::Typ::Inna, {}, 0, {}});
            continue;
        }
        void* stored = nullptr;
        const HRESULT result = SafeArrayPtrOfIndex(array, &index, &stored);
        if (FAILED(result)) throw EAutomatyzacja("an array element", result);
        // Elements are read in place, never copied: a copy would refuse an element
        // that is an array without an element type, which is read here all the same.
        if (elementType == VT_VARIANT) {
            items.push_back(Element(*static_cast<const VARIANT*>(stored)));
            continue;
        }
        VARIANT view;
        VariantInit(&view);
        V_VT(&view) = elementType;
        // Copies the element's bytes, at most 8, to the start of the VARIANT's value union. Every
        // listed scalar type is stored there, the BSTR pointer included.
        std::memcpy(&V_I4(&view), stored, std::min<std::size_t>(SafeArrayGetElemsize(array), sizeof(LONGLONG)));
        items.push_back(Element(view));  // a view: the array still owns the element
    }
    return WartoscWmi::Lista(std::move(items));
}

}  // namespace

EAutomatyzacja::EAutomatyzacja(const std::string& what, HRESULT result, HRESULT exceptionCode)
    : std::runtime_error(Opis(what, result, exceptionCode)), wynik_(result), kodWyjatku_(exceptionCode) {}

Wariant::Wariant(const wchar_t* text) {
    VariantInit(&v_);
    V_BSTR(&v_) = SysAllocString(text);
    if (V_BSTR(&v_) == nullptr) throw EAutomatyzacja("SysAllocString", E_OUTOFMEMORY);
    V_VT(&v_) = VT_BSTR;
}

Wariant::Wariant(std::int32_t number) {
    VariantInit(&v_);
    V_VT(&v_) = VT_I4;
    V_I4(&v_) = number;
}

Wariant Wywolaj(IDispatch* object, const wchar_t* member, std::vector<Wariant> arguments) {
    if (object == nullptr) throw EAutomatyzacja(Nazwa(member) + " on no object", E_POINTER);
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(member);
    HRESULT result = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result)) throw EAutomatyzacja(Nazwa(member), result);

    // IDispatch takes its arguments last first.
    std::vector<VARIANT> reversed;
    reversed.reserve(arguments.size());
    // The copies are shallow: arguments keeps ownership and stays alive until Invoke returns, so
    // nothing is freed twice.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) reversed.push_back(**it);
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    Wariant value;
    EXCEPINFO exception{};
    UINT wrongArgument = 0;
    result =
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kWywolanie, &parameters, &*value, &exception, &wrongArgument);
    if (result == DISP_E_EXCEPTION) {
        // The deferred fill-in must run first, because scode and wCode can be empty until it does;
        // scode wins when it is set.
        if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
        const HRESULT code = exception.scode != 0 ? exception.scode : static_cast<HRESULT>(exception.wCode);
        // These three strings belong to the caller of Invoke; SysFreeString ignores null ones.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw EAutomatyzacja(Nazwa(member), result, code);
    }
    if (FAILED(result)) throw EAutomatyzacja(Nazwa(member), result);
    return value;
}

Odwolanie<IDispatch> Obiekt(Wariant value, const char* what) {
    Odwolanie<IDispatch> object;
    if (V_VT(&*value) == VT_DISPATCH && V_DISPATCH(&*value) != nullptr) {
        // value still releases its own reference when it is destroyed, so the adopted pointer
        // needs a reference of its own.
        V_DISPATCH(&*value)->AddRef();
        return Odwolanie<IDispatch>(V_DISPATCH(&*value));
    }
    if (V_VT(&*value) == VT_UNKNOWN && V_UNKNOWN(&*value) != nullptr) {
        const HRESULT result =
            V_UNKNOWN(&*value)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.Adres()));
        if (SUCCEEDED(result)) return object;
    }
    throw EAutomatyzacja(std::string(what) + " is not an object", DISP_E_TYPEMISMATCH);
}

WartoscWmi CzytajWlasciwosc(IDispatch* instance, const wchar_t* property) {
    const Odwolanie<IDispatch> properties = Obiekt(Wywolaj(instance, L"Properties_"), "Properties_");
    Odwolanie<IDispatch> item;
    try {
        std::vector<Wariant> name;
        name.emplace_back(property);
        item = Obiekt(Wywolaj(properties.get(), L"Item", std::move(name)), "Item");
    } catch (const EAutomatyzacja& error) {
        // A property this provider does not define adds nothing, as a null one would.
        if (error.Wynik() == DISP_E_EXCEPTION && error.KodWyjatku() == kWbemNieZnaleziono) return {};
        throw;
    }
    const Wariant value = Wywolaj(item.get(), L"Value");
    return WartoscZVariantu(*value);
}

WartoscWmi WartoscZVariantu(const VARIANT& value) {
    Wariant direct;
    const VARIANT* v = &value;
    if (V_VT(&value) & VT_BYREF) {
        // The copy in direct owns the referenced data and is cleared on return; the caller's
        // VARIANT is left untouched.
        const HRESULT result = VariantCopyInd(&*direct, const_cast<VARIANT*>(&value));
        if (FAILED(result)) throw EAutomatyzacja("a referenced value", result);
        v = &*direct;
    }
    const VARTYPE type = V_VT(v);
    if (type == VT_EMPTY || type == VT_NULL) return {};
    if (type & VT_ARRAY) {
        VARTYPE elementType = type & VT_TYPEMASK;
        // A plain VT_ARRAY carries its element type in the array itself. When that is also empty,
        // the elements are read as variants.
        if (elementType == VT_EMPTY && V_ARRAY(v) != nullptr) SafeArrayGetVartype(V_ARRAY(v), &elementType);
        return Elementy(V_ARRAY(v), elementType == VT_EMPTY ? static_cast<VARTYPE>(VT_VARIANT) : elementType);
    }
    // A byte scalar keeps its code, and its text is the decimal form, so 65 reads as "65".
    if (type == VT_UI1) return WartoscWmi::Znak(V_UI1(v));
    return WartoscWmi::Tekst(TekstOgolny(*v));
}

}  // namespace vantora::link::win32
