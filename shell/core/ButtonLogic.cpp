/*
 * Maps a picture button and a mouse event to the resource name to show and whether to compose the
 * window, and adds the hover suffix to the names of disabled elements. Each button picks a family
 * name, and FamilyReaction appends the down suffix, the over suffix or nothing to it. Start and
 * repair set no picture while disabled but still ask for composition.
 */
#include "ButtonLogic.h"

#include "ResourceNames.h"

namespace vantora::shell {
namespace {

namespace res = vantora::resources;

// With the default empty suffix the result is the bare family name, the picture for the resting
// state.
std::string Name(std::string_view family, std::string_view suffix = {}) {
    std::string name(family);
    name += suffix;
    return name;
}

// The pictures of a family for down / enter / leave / up.
MouseReaction FamilyReaction(std::string_view family, MouseEvent event, bool compose) {
    // Up gives the over picture rather than the plain one, so a release shows the hovered look
    // again.
    switch (event) {
        case MouseEvent::Down: return {Name(family, res::kDownSuffix), compose};
        case MouseEvent::Enter: return {Name(family, res::kOverSuffix), compose};
        case MouseEvent::Leave: return {Name(family), compose};
        case MouseEvent::Up: return {Name(family, res::kOverSuffix), compose};
    }
    // Reached only for a value outside the enum, which gets {empty, false}.
    return {};
}

}  // namespace

MouseReaction ReakcjaNaMysz(PictureButton button, MouseEvent event, const ButtonState& state) {
    switch (button) {
        case PictureButton::Zamknij:
            // Close ignores Up: its picture stays as it is and nothing is composed.
            if (event == MouseEvent::Up) return {};
            return FamilyReaction(res::kClose, event, false);
        case PictureButton::Minimalizuj: return FamilyReaction(res::kMinimize, event, false);
        case PictureButton::Start: {
            // Disabled: empty picture (keep the current one) but compose is still true.
            if (!state.enabled) return {{}, true};
            // Tag 0 selects the install family, e.g. tag 0 with Enter gives install plus the over
            // suffix.
            const std::string_view family = state.tag != 0 ? res::kStart : res::kInstall;
            // When Up starts the game and the application is no longer active, the plain start
            // picture is shown instead of the over one.
            if (event == MouseEvent::Up && state.tag != 0 && !state.applicationActive) {
                return {Name(res::kStart), true};
            }
            return FamilyReaction(family, event, true);
        }
        case PictureButton::Napraw:
            if (!state.enabled) return {{}, true};
            return FamilyReaction(res::kCheck, event, true);
        case PictureButton::Strona: return FamilyReaction(res::kWebsite, event, true);
        case PictureButton::Discord: return FamilyReaction(res::kDiscord, event, true);
        case PictureButton::Vote: return FamilyReaction(res::kVote, event, true);
    }
    return {};
}

std::string ModyfikujNazweObrazu(std::string_view name, bool enabled, bool mouseOverThisElement) {
    std::string result(name);
    // An enabled element, or a name already holding the over suffix, is returned unchanged, so the
    // suffix is never doubled; e.g. a disabled, hovered "check" becomes "check" plus the over
    // suffix.
    if (enabled || name.find(res::kOverSuffix) != std::string_view::npos) return result;
    if (mouseOverThisElement) result += res::kOverSuffix;
    return result;
}

}  // namespace vantora::shell
