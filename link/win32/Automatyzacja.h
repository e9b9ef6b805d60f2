// Late-bound COM automation as the machine identifier uses it: calls by member name
// through IDispatch, owned references and VARIANTs, and the conversion of a property
// value into the identifier's value shape (WartoscWmi.h).
//
// Contract:
// - Wywolaj looks the member up by name (GetIDsOfNames) and invokes it as a method or
//   property get, arguments in call order; any failure throws EAutomatyzacja with the
//   HRESULT and, for DISP_E_EXCEPTION, the exception's own code.
// - CzytajWlasciwosc reads a WMI property of an instance through Properties_, Item and
//   Value. A property the provider does not define (Item raises WBEM_E_NOT_FOUND) reads
//   as null, so it adds nothing; every other failure throws.
// - WartoscZVariantu: null and empty give an empty value; arrays (one dimension) give
//   their elements by each element's own type; 8-bit unsigned scalars keep their code;
//   every other scalar gets its general text conversion (Booleans as "True"/"False",
//   strings through the ANSI code page). A value that has no text form throws.
#pragma once

#include <windows.h>
// oleauto.h needs the types of windows.h first.
#include <oleauto.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "WartoscWmi.h"

namespace vantora::link::win32 {

inline constexpr HRESULT kWbemNieZnaleziono = static_cast<HRESULT>(0x80041002);  // WBEM_E_NOT_FOUND

class EAutomatyzacja : public std::runtime_error {
public:
    EAutomatyzacja(const std::string& what, HRESULT result, HRESULT exceptionCode = S_OK);
    HRESULT Wynik() const { return wynik_; }
    HRESULT KodWyjatku() const { return kodWyjatku_; }

private:
    HRESULT wynik_;
    HRESULT kodWyjatku_;
};

// An owned interface reference.
template <typename T>
class Odwolanie {
public:
    Odwolanie() = default;
    explicit Odwolanie(T* adopted) : p_(adopted) {}
    ~Odwolanie() { Zwolnij(); }
    Odwolanie(Odwolanie&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Odwolanie& operator=(Odwolanie&& other) noexcept {
        if (this != &other) {
            Zwolnij();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    Odwolanie(const Odwolanie&) = delete;
    Odwolanie& operator=(const Odwolanie&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T** Adres() {
        Zwolnij();
        return &p_;
    }

private:
    void Zwolnij() {
        if (p_ != nullptr) p_->Release();
        p_ = nullptr;
    }
    T* p_ = nullptr;
};

// An owned VARIANT, cleared on destruction.
class Wariant {
public:
    Wariant() { VariantInit(&v_); }
    explicit Wariant(const wchar_t* text);  // a BSTR
    explicit Wariant(std::int32_t number);
    ~Wariant() { VariantClear(&v_); }
    Wariant(Wariant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    Wariant(const Wariant&) = delete;
    Wariant& operator=(const Wariant&) = delete;
    Wariant& operator=(Wariant&&) = delete;
    VARIANT& operator*() { return v_; }
    const VARIANT& operator*() const { return v_; }
    VARIANT* operator->() { return &v_; }

private:
    VARIANT v_;
};

enum : WORD { kWywolanie = DISPATCH_METHOD | DISPATCH_PROPERTYGET };

Wariant Wywolaj(IDispatch* object, const wchar_t* member, std::vector<Wariant> arguments = {});
// The result of Wywolaj as an object; throws when it is none.
Odwolanie<IDispatch> Obiekt(Wariant value, const char* what);

WartoscWmi CzytajWlasciwosc(IDispatch* instance, const wchar_t* property);
WartoscWmi WartoscZVariantu(const VARIANT& value);

}  // namespace vantora::link::win32
