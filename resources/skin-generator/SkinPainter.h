// Paints every picture of the skin. Sizes and positions come from shell/core/Layout.h, so
// the frame is drawn around exactly where the window puts the bar and the buttons.
//
// Contract: each function returns a new canvas of the picture's size; the results depend
// on nothing but the code (no clock, no files, no randomness outside the seeded noise).
#pragma once

#include <string_view>

#include "Canvas.h"

namespace vantora::skin {

enum class ButtonState { Normal, Over, Down, Disabled };

Canvas PaintFrame();
Canvas PaintBar();
Canvas PaintGauge(bool total);
Canvas PaintMarker(bool total);
// `family` is a button family of ResourceNames.h, or "disabled" / "check" with Disabled.
Canvas PaintButton(std::string_view family, ButtonState state);
// The program icon's artwork at one size (square).
Canvas PaintIcon(int size);

}  // namespace vantora::skin
