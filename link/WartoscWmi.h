// The value of one WMI property as the identifier's text rules see it. The Windows
// side turns each VARIANT into this shape (reading strings through the system code
// page and giving every scalar its general text conversion); the rules themselves,
// including the bracket form of arrays, live here so they are the same everywhere.
//
// Contract of TekstWartosci:
// - null or empty: the empty text; any scalar: its general text conversion (`tekst`);
// - an array: "[" + element texts joined by "|" + "]" ("[]" when empty), where 16- and
//   32-bit integers, floating-point numbers, dates, Booleans, variants and strings read
//   as their text, an 8-bit unsigned element as the one character of that code, an
//   array without an element type recursively in the same form, and any other element
//   type (typed arrays included) as the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantora::link {

struct WartoscWmi {
    enum class Typ {
        Pusta,  // null or empty
        Tekstowa,  // integer, floating point, date, Boolean, variant or string: `tekst`
        Bajt,  // 8-bit unsigned: `bajt` (as a scalar its text is still `tekst`)
        Tablica,  // as a value: an array; as an element: an array without element type
        Inna  // an element of any other type, typed arrays included
    };
    Typ typ = Typ::Pusta;
    std::string tekst;
    std::uint8_t bajt = 0;
    std::vector<WartoscWmi> elementy;

    static WartoscWmi Tekst(std::string text) { return {Typ::Tekstowa, std::move(text), 0, {}}; }
    static WartoscWmi Znak(std::uint8_t code) { return {Typ::Bajt, std::to_string(code), code, {}}; }
    static WartoscWmi Lista(std::vector<WartoscWmi> items) { return {Typ::Tablica, {}, 0, std::move(items)}; }
};

std::string TekstWartosci(const WartoscWmi& value);

}  // namespace vantora::link
