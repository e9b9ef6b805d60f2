/*
 * Checks WersjaTekst, which turns a dotted version string into the display line: kVersionPrefix,
 * the first component, a dot, then the second component read as a number and printed with at least
 * two digits. A second component that is missing or not wholly a number throws
 * std::invalid_argument.
 */
#include "Texts.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantora::shell {
namespace {

struct VersionCase {
    const char* version;
    const char* ending;
};

class VersionLine : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionLine, EndsWithMajorAndTwoDigitMinor) {
    const std::string line = WersjaTekst(GetParam().version);
    EXPECT_EQ(line, std::string(kVersionPrefix) + GetParam().ending);
    EXPECT_NE(line.find("2020"), std::string::npos);
}

// Worked cases: "1.2" gives "1.02", "1.007" is read as 7 and gives "1.07", and "3.123" keeps all
// three digits. Components after the second are ignored.
INSTANTIATE_TEST_SUITE_P(Versions, VersionLine,
                         ::testing::Values(VersionCase{"1.2.0.1", "1.02"}, VersionCase{"1.12.3.4", "1.12"},
                                           VersionCase{"2.0", "2.00"}, VersionCase{"3.123.1", "3.123"},
                                           VersionCase{"1.007.5", "1.07"}));

TEST(VersionLineErrors, SecondComponentMustBeANumber) {
    // Each of these fails on the second component: it is absent ("1", ""), empty ("1.", "1..2"),
    // not a number ("x"), or followed by other characters ("2a").
    for (const char* bad : {"1", "1.", "1.x.0", "1.2a.0", "1..2", ""}) {
        EXPECT_THROW(WersjaTekst(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace vantora::shell
