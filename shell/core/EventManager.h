// The main window's mouse input on portable terms: which element lies under a point
// (hit-testing), which one the mouse is over (hover), which one a press belongs to
// (capture) and which handlers an event reaches (routing). The window hands it the
// system's mouse messages in window coordinates and does the system's side of capture
// and leave tracking; the live elements are read through ElementTree, handlers are
// reached through PointerSink.
//
// Contract:
// - Hit-testing: the panels lie above the pictures placed directly on the window; inside
//   one parent, later elements of kElements lie above earlier ones. A point on a panel
//   with no usable child under it hits the panel itself. An element is hit only while
//   it and all its parents are visible; a disabled one only when disabled ones count.
// - Hover (disabled elements count): a move onto another element sends leave to the old
//   one, then enter to the new one; the mouse leaving the window sends leave.
// - A press of any button goes to the enabled element under it, which keeps the press
//   (capture) until its release: down and up both go to it, wherever the mouse is then.
// - Click: a left press released over its element while that is still enabled, sent
//   before the up of the same press. A press the system reports as a double-click is a
//   press (its down and up go out) but never a click, so a double-click is one click.
#pragma once

#include <optional>

#include "Layout.h"

namespace vantora::shell {

struct Point {
    int x = 0;
    int y = 0;
};

enum class MouseButton { Left, Right, Middle };

// The live elements: bounds relative to the parent of kElements, as they are now.
class ElementTree {
public:
    virtual ~ElementTree() = default;
    virtual Bounds CurrentBounds(Element element) const = 0;
    virtual bool Visible(Element element) const = 0;
    virtual bool Enabled(Element element) const = 0;
};

class PointerSink {
public:
    virtual ~PointerSink() = default;
    virtual void MouseDown(Element element, MouseButton button) = 0;
    virtual void MouseUp(Element element, MouseButton button) = 0;
    virtual void MouseEnter(Element element) = 0;
    virtual void MouseLeave(Element element) = 0;
    // False when the click ended the window: the release then goes no further.
    virtual bool Click(Element element) = 0;
};

class EventManager {
public:
    EventManager(const ElementTree& tree, PointerSink& sink) : tree_(tree), sink_(sink) {}

    std::optional<Element> ElementAt(Point point, bool allowDisabled) const;
    // Top-left corner of an element in window coordinates.
    Point WindowOrigin(Element element) const;
    bool Contains(Element element, Point point) const;

    void MouseMove(Point point);
    void MouseLeftWindow();
    void ButtonDown(MouseButton button, Point point, bool doubleClick);
    void ButtonUp(MouseButton button, Point point);
    // The press is forgotten (the window lost the capture, or a drag took the mouse).
    void ForgetPress() { pressed_.reset(); }

    std::optional<Element> Hovered() const { return hovered_; }
    // The element holding the current press, if any (the window captures the mouse then).
    std::optional<Element> Pressed() const { return pressed_; }

private:
    bool ShownOnScreen(Element element) const;

    const ElementTree& tree_;
    PointerSink& sink_;
    std::optional<Element> hovered_;
    std::optional<Element> pressed_;
    bool pressIsClick_ = false;
};

}  // namespace vantora::shell
