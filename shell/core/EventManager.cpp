/*
 * Resolves window points to elements of kElements through ElementTree's live bounds, visibility
 * and enabled state, and turns the window's mouse messages into enter, leave, down, up and click
 * calls on PointerSink. The hovered and pressed elements persist between calls; a ButtonUp sends
 * anything only after a ButtonDown hit an element.
 */
#include "EventManager.h"

#include <iterator>

namespace vantora::shell {

Point EventManager::WindowOrigin(Element element) const {
    const Bounds own = tree_.CurrentBounds(element);
    Point origin{own.left, own.top};
    // Bounds are relative to the parent, so each ancestor's offset is added up to the window; e.g.
    // (5,3) inside a panel at (100,400) gives (105,403).
    for (Element parent = Info(element).parent; parent != Element::Window; parent = Info(parent).parent) {
        const Bounds bounds = tree_.CurrentBounds(parent);
        origin.x += bounds.left;
        origin.y += bounds.top;
    }
    return origin;
}

bool EventManager::ShownOnScreen(Element element) const {
    // Any hidden ancestor hides the element.
    for (Element e = element; e != Element::Window; e = Info(e).parent)
        if (!tree_.Visible(e)) return false;
    return true;
}

bool EventManager::Contains(Element element, Point point) const {
    if (!ShownOnScreen(element)) return false;
    const Point origin = WindowOrigin(element);
    const Bounds bounds = tree_.CurrentBounds(element);
    // The right and bottom edges are exclusive.
    return point.x >= origin.x && point.x < origin.x + bounds.width && point.y >= origin.y &&
           point.y < origin.y + bounds.height;
}

std::optional<Element> EventManager::ElementAt(Point point, bool allowDisabled) const {
    auto usable = [&](Element element) {
        return Contains(element, point) && (allowDisabled || tree_.Enabled(element));
    };
    // Panels first, the topmost (declared last) first; inside a panel its topmost child.
    for (auto panel = kElements.rbegin(); panel != kElements.rend(); ++panel) {
        // Only top-level panels; the first panel containing the point wins, and a point on it
        // never reaches pictures placed on the window.
        if (panel->kind != ElementKind::Panel || panel->parent != Element::Window) continue;
        if (!Contains(panel->element, point)) continue;
        for (auto child = kElements.rbegin(); child != kElements.rend(); ++child)
            if (child->parent == panel->element && usable(child->element)) return child->element;
        // Returned whenever it contains the point, since the panel's own enabled state is not
        // checked here.
        return panel->element;
    }
    for (auto info = kElements.rbegin(); info != kElements.rend(); ++info)
        if (info->parent == Element::Window && info->kind != ElementKind::Panel && usable(info->element))
            return info->element;
    return std::nullopt;
}

void EventManager::MouseMove(Point point) {
    const std::optional<Element> under = ElementAt(point, /*allowDisabled=*/true);
    // Staying on the same element, or on none, sends nothing.
    if (under == hovered_) return;
    const std::optional<Element> left = hovered_;
    hovered_ = under;
    // Leave goes out before enter.
    if (left) sink_.MouseLeave(*left);
    if (under) sink_.MouseEnter(*under);
}

void EventManager::MouseLeftWindow() {
    const std::optional<Element> left = hovered_;
    hovered_.reset();
    if (left) sink_.MouseLeave(*left);
}

void EventManager::ButtonDown(MouseButton button, Point point, bool doubleClick) {
    // Disabled elements take no press; a press on no element leaves any earlier pressed_ as it
    // was.
    const std::optional<Element> target = ElementAt(point, /*allowDisabled=*/false);
    if (!target) return;
    pressed_ = target;
    pressIsClick_ = button == MouseButton::Left && !doubleClick;
    sink_.MouseDown(*target, button);
}

void EventManager::ButtonUp(MouseButton button, Point point) {
    const std::optional<Element> target = pressed_;
    // Cleared before any sink call, so a handler sees no pending press.
    pressed_.reset();
    if (!target) return;
    const bool click =
        button == MouseButton::Left && pressIsClick_ && Contains(*target, point) && tree_.Enabled(*target);
    pressIsClick_ = false;
    // A false Click suppresses the MouseUp of the same press.
    if (click && !sink_.Click(*target)) return;
    sink_.MouseUp(*target, button);
}

}  // namespace vantora::shell
