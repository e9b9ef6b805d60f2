/*
 * Table-driven checks of the button reaction rule and of the hover-name rule. Each HandlerCase row
 * feeds one button, mouse event and state to ReakcjaNaMysz and expects a picture name and a
 * compose flag. Each suite instantiation adds the rows for one button family. Within a family the
 * names follow one pattern: the base name on Leave, the _Over name on Enter and usually on Up, and
 * the _Down name on Down. NameCase rows drive ModyfikujNazweObrazu separately.
 */
#include "ButtonLogic.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vantora::shell {
namespace {

// Rows for Zamknij and Minimalizuj expect compose to be false. Every other button expects true,
// even in rows where its picture stays as it is.
struct HandlerCase {
    PictureButton button;
    MouseEvent event;
    ButtonState state;
    const char* picture;  // "" = unchanged
    bool compose;
};

// Lets gtest print a failing row readably. The enums are cast to int so that they print as plain
// numbers.
std::ostream& operator<<(std::ostream& out, const HandlerCase& c) {
    return out << "button " << static_cast<int>(c.button) << " event " << static_cast<int>(c.event) << " enabled "
               << c.state.enabled << " tag " << c.state.tag << " active " << c.state.applicationActive;
}

class HandlerTable : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerTable, SetsPictureAndComposes) {
    const HandlerCase& c = GetParam();
    const MouseReaction reaction = ReakcjaNaMysz(c.button, c.event, c.state);
    EXPECT_EQ(reaction.picture, c.picture);
    EXPECT_EQ(reaction.compose, c.compose);
}

// kOn and kStartOn differ only in the second value, and that value moves Start from the install
// pictures to the start pictures; a row below with 7 there shows that value selects them too.
// kStartMinimised differs from kStartOn only in the third value, which turns Start's Up picture
// from start_Over into start.
constexpr ButtonState kOn{true, 0, true};
constexpr ButtonState kOff{false, 0, true};
constexpr ButtonState kStartOn{true, 1, true};
constexpr ButtonState kStartMinimised{true, 1, false};
constexpr ButtonState kStartOff{false, 1, true};

using B = PictureButton;
using E = MouseEvent;

// Zamknij on Up gives an empty name, so its picture is left as it was, while Minimalizuj shows
// _Over on Up. A disabled Zamknij (kOff) still gets its hover picture on Enter.
INSTANTIATE_TEST_SUITE_P(Zamknij, HandlerTable,
                         ::testing::Values(HandlerCase{B::Zamknij, E::Down, kOn, "close_Down", false},
                                           HandlerCase{B::Zamknij, E::Enter, kOn, "close_Over", false},
                                           HandlerCase{B::Zamknij, E::Leave, kOn, "close", false},
                                           HandlerCase{B::Zamknij, E::Up, kOn, "", false},
                                           HandlerCase{B::Zamknij, E::Enter, kOff, "close_Over", false}));

INSTANTIATE_TEST_SUITE_P(Minimalizuj, HandlerTable,
                         ::testing::Values(HandlerCase{B::Minimalizuj, E::Down, kOn, "minimize_Down", false},
                                           HandlerCase{B::Minimalizuj, E::Enter, kOn, "minimize_Over", false},
                                           HandlerCase{B::Minimalizuj, E::Leave, kOn, "minimize", false},
                                           HandlerCase{B::Minimalizuj, E::Up, kOn, "minimize_Over", false}));

// A disabled Start changes no picture on Enter, Down or Up, in both the install variant and the
// start variant.
INSTANTIATE_TEST_SUITE_P(
    Start, HandlerTable,
    ::testing::Values(HandlerCase{B::Start, E::Enter, kOn, "install_Over", true},
                      HandlerCase{B::Start, E::Leave, kOn, "install", true},
                      HandlerCase{B::Start, E::Down, kOn, "install_Down", true},
                      HandlerCase{B::Start, E::Up, kOn, "install_Over", true},
                      HandlerCase{B::Start, E::Enter, kStartOn, "start_Over", true},
                      HandlerCase{B::Start, E::Leave, kStartOn, "start", true},
                      HandlerCase{B::Start, E::Down, kStartOn, "start_Down", true},
                      HandlerCase{B::Start, E::Up, kStartOn, "start_Over", true},
                      HandlerCase{B::Start, E::Up, kStartMinimised, "start", true},
                      HandlerCase{B::Start, E::Enter, ButtonState{true, 7, true}, "start_Over", true},
                      HandlerCase{B::Start, E::Enter, kStartOff, "", true},
                      HandlerCase{B::Start, E::Down, kOff, "", true}, HandlerCase{B::Start, E::Up, kOff, "", true}));

// Unlike Zamknij, a disabled Napraw changes no picture even on Enter and Leave.
INSTANTIATE_TEST_SUITE_P(Napraw, HandlerTable,
                         ::testing::Values(HandlerCase{B::Napraw, E::Enter, kOn, "check_Over", true},
                                           HandlerCase{B::Napraw, E::Leave, kOn, "check", true},
                                           HandlerCase{B::Napraw, E::Down, kOn, "check_Down", true},
                                           HandlerCase{B::Napraw, E::Up, kOn, "check_Over", true},
                                           HandlerCase{B::Napraw, E::Enter, kOff, "", true},
                                           HandlerCase{B::Napraw, E::Leave, kOff, "", true}));

// Strona, Discord and Vote follow the same base, _Over and _Down pattern, and all of them ask for
// composition.
INSTANTIATE_TEST_SUITE_P(Links, HandlerTable,
                         ::testing::Values(HandlerCase{B::Strona, E::Down, kOn, "website_Down", true},
                                           HandlerCase{B::Strona, E::Enter, kOn, "website_Over", true},
                                           HandlerCase{B::Strona, E::Leave, kOn, "website", true},
                                           HandlerCase{B::Strona, E::Up, kOn, "website_Over", true},
                                           HandlerCase{B::Discord, E::Down, kOn, "discord_Down", true},
                                           HandlerCase{B::Discord, E::Up, kOn, "discord_Over", true},
                                           HandlerCase{B::Vote, E::Leave, kOn, "vote", true},
                                           HandlerCase{B::Vote, E::Enter, kOn, "vote_Over", true}));

struct NameCase {
    const char* name;
    bool enabled;
    bool mouseOver;
    const char* expected;
};

class HoverName : public ::testing::TestWithParam<NameCase> {};

// The rows show the rule. _Over is appended only when the element is disabled and under the mouse,
// and not when _Over already appears anywhere in the name, as a_Over_b shows. The match is
// case-sensitive, so install_over still gains the suffix.
TEST_P(HoverName, AddsOverOnlyForADisabledElementUnderTheMouse) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ModyfikujNazweObrazu(c.name, c.enabled, c.mouseOver), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HoverName,
    ::testing::Values(NameCase{"start", false, true, "start_Over"}, NameCase{"start", false, false, "start"},
                      NameCase{"start", true, true, "start"}, NameCase{"check", false, true, "check_Over"},
                      NameCase{"start_Over", false, true, "start_Over"}, NameCase{"a_Over_b", false, true, "a_Over_b"},
                      NameCase{"install_over", false, true, "install_over_Over"}));

}  // namespace
}  // namespace vantora::shell
