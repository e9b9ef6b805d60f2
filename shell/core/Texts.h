// Texts the window builds itself.
//
// Contract:
// - WersjaTekst(version): "Vantora Starter 2020 - Ver. " + first component + "." + second
//   component written with at least two digits ("1.2.0.1" -> "... - Ver. 1.02",
//   "1.12.3.4" -> "... - Ver. 1.12"). A version whose second component is not a decimal
//   integer throws std::invalid_argument.
// - The step counter's text belongs to the update worker (update/Pobieranie.h, OpisKrokow).
#pragma once

#include <string>
#include <string_view>

namespace vantora::shell {

inline constexpr std::string_view kVersionPrefix = "Vantora Starter 2020 - Ver. ";

std::string WersjaTekst(std::string_view version);

}  // namespace vantora::shell
