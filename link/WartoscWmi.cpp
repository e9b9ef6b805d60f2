/*
 * Renders a WartoscWmi as text. Arrays recurse through a pair of helpers, so nested arrays keep
 * the bracket form at any depth.
 */
#include "WartoscWmi.h"

namespace vantora::link {

namespace {

std::string TekstTablicy(const WartoscWmi& array);

std::string TekstElementu(const WartoscWmi& element) {
    switch (element.typ) {
        case WartoscWmi::Typ::Tekstowa: return element.tekst;
        // As an array element, a byte becomes the one character of its code: 65 gives "A". As a
        // scalar, TekstWartosci uses its decimal text "65" instead.
        case WartoscWmi::Typ::Bajt: return std::string(1, static_cast<char>(element.bajt));
        case WartoscWmi::Typ::Tablica: return TekstTablicy(element);
        case WartoscWmi::Typ::Pusta:
        case WartoscWmi::Typ::Inna: return {};
    }
    return {};
}

std::string TekstTablicy(const WartoscWmi& array) {
    std::string text = "[";
    for (std::size_t i = 0; i < array.elementy.size(); ++i) {
        if (i > 0) text += '|';
        text += TekstElementu(array.elementy[i]);
    }
    return text + "]";
}

}  // namespace

std::string TekstWartosci(const WartoscWmi& value) {
    switch (value.typ) {
        case WartoscWmi::Typ::Pusta: return {};
        case WartoscWmi::Typ::Tablica: return TekstTablicy(value);
        case WartoscWmi::Typ::Tekstowa:
        case WartoscWmi::Typ::Bajt:
        case WartoscWmi::Typ::Inna: return value.tekst;
    }
    return {};
}

}  // namespace vantora::link
