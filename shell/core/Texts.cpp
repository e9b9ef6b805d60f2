/*
 * Builds the window's version line from the launcher version string.
 */
#include "Texts.h"

#include <charconv>
#include <stdexcept>

namespace vantora::shell {

std::string WersjaTekst(std::string_view version) {
    const std::size_t firstDot = version.find('.');
    // The first component is copied unchecked; with no dot it is the whole string, and the second
    // component stays empty, which throws below.
    const std::string_view major = version.substr(0, firstDot);
    std::string_view minor;
    if (firstDot != std::string_view::npos) {
        minor = version.substr(firstDot + 1);
        minor = minor.substr(0, minor.find('.'));
    }
    long long number = 0;
    const auto [end, error] = std::from_chars(minor.data(), minor.data() + minor.size(), number);
    // Rejects an empty second component and trailing characters, as in "1.2a"; a leading minus
    // sign is accepted.
    if (minor.empty() || error != std::errc{} || end != minor.data() + minor.size()) {
        throw std::invalid_argument("the launcher version \"" + std::string(version) +
                                    "\" has no numeric second component");
    }
    // At least two digits, as printf's "%.2d" gives: 2 -> "02", 12 -> "12", -3 -> "-03".
    std::string digits = std::to_string(number < 0 ? -number : number);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    std::string line(kVersionPrefix);
    line += major;
    line += '.';
    // The sign goes before the padded digits, so "1.-3" ends in "1.-03".
    if (number < 0) line += '-';
    line += digits;
    return line;
}

}  // namespace vantora::shell
