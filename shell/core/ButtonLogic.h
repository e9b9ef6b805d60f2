// The picture buttons' rules without any window: which picture a mouse event sets and
// whether the window is composed afterwards, and ModyfikujNazweObrazu's hover rule.
//
// Contract:
// - MouseReaction for (button, event, state): `picture` is the resource name to set
//   (empty: leave the picture alone), `compose` whether to compose the window now.
//   Events a button does not handle give {empty, false}.
// - Start and repair change their picture only while enabled but compose on every
//   handled event; close and minimise always change it and never compose.
// - ModyfikujNazweObrazu(name, enabled, mouseOverThis): name, or name + "_Over" when the
//   element is disabled, the control under the cursor is this element, and name does
//   not already contain "_Over".
#pragma once

#include <string>
#include <string_view>

namespace vantora::shell {

enum class PictureButton { Zamknij, Minimalizuj, Start, Napraw, Strona, Discord, Vote };
enum class MouseEvent { Down, Enter, Leave, Up };

struct ButtonState {
    bool enabled = true;
    int tag = 0;  // Image_Start: 0 installs, otherwise starts the game
    bool applicationActive = true;  // false once Start has minimised the application
};

struct MouseReaction {
    std::string picture;  // empty: no change
    bool compose = false;
};

MouseReaction ReakcjaNaMysz(PictureButton button, MouseEvent event, const ButtonState& state);

std::string ModyfikujNazweObrazu(std::string_view name, bool enabled, bool mouseOverThisElement);

}  // namespace vantora::shell
