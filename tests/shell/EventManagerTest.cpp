// Hit-testing, hover, capture and click routing of the main window, without a window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EventManager.h"

namespace vantora::shell {
namespace {

// The design's elements with their design bounds; tests change what they need.
class FakeTree : public ElementTree {
public:
    // Starts every element from its design bounds and initial enabled flag, with all of them
    // visible. Tests edit the maps to change one element. at throws for any element not listed in
    // kElements.
    FakeTree() {
        for (const ElementInfo& info : kElements) {
            bounds[info.element] = info.bounds;
            enabled[info.element] = info.initiallyEnabled;
            visible[info.element] = true;
        }
    }
    Bounds CurrentBounds(Element element) const override { return bounds.at(element); }
    bool Visible(Element element) const override { return visible.at(element); }
    bool Enabled(Element element) const override { return enabled.at(element); }

    std::map<Element, Bounds> bounds;
    std::map<Element, bool> enabled;
    std::map<Element, bool> visible;
};

// Records each routed call as text such as "down Image_Vote right", so tests compare whole event
// sequences in order.
class RecordingSink : public PointerSink {
public:
    void MouseDown(Element element, MouseButton button) override { Note("down", element, button); }
    void MouseUp(Element element, MouseButton button) override { Note("up", element, button); }
    void MouseEnter(Element element) override { Note("enter", element); }
    void MouseLeave(Element element) override { Note("leave", element); }
    // Returning false tells the manager that the click ended the window. The last test shows that
    // nothing more is routed after that, not even the matching up.
    bool Click(Element element) override {
        Note("click", element);
        return !clickEndsWindow;
    }

    std::vector<std::string> events;
    bool clickEndsWindow = false;

private:
    void Note(const char* what, Element element, MouseButton button = MouseButton::Left) {
        std::string text = std::string(what) + " " + std::string(Info(element).name);
        if (button == MouseButton::Right) text += " right";
        events.push_back(text);
    }
};

// Gives the centre of the element's WindowBounds, the same coordinate space as the points passed
// to the manager. Halves are truncated.
Point CentreOf(Element element) {
    const Bounds b = WindowBounds(element);
    return {b.left + b.width / 2, b.top + b.height / 2};
}

class Events : public ::testing::Test {
protected:
    FakeTree tree;
    RecordingSink sink;
    // tree and sink are declared before manager, so they are constructed before the manager that
    // is given both of them.
    EventManager manager{tree, sink};
    using Log = std::vector<std::string>;
};

TEST_F(Events, HitTestingFollowsTheDesignsStacking) {
    // This point lies inside the bar but under no button, 300 and 8 pixels in from (134, 606). The
    // last case shows that x = 134 + 703 already lies outside the panel, so the panel's right edge
    // is exclusive.
    const Point onBarBackground{134 + 300, 606 + 8};
    const struct {
        const char* what;
        Point point;
        bool allowDisabled;
        std::optional<Element> expected;
    } cases[] = {
        {"close picture", CentreOf(Element::Image_Zamknij), false, Element::Image_Zamknij},
        {"vote inside the bar", CentreOf(Element::Image_Vote), false, Element::Image_Vote},
        {"bar background", onBarBackground, false, Element::Image_Tlo},
        {"disabled start, disabled ones do not count", CentreOf(Element::Image_Start), false, Element::Panel_Start},
        {"disabled start, disabled ones count", CentreOf(Element::Image_Start), true, Element::Image_Start},
        {"disabled repair falls through to the bar", CentreOf(Element::Image_Napraw), false, Element::Image_Tlo},
        {"frame corner", Point{10, 10}, false, Element::Image_Ramka},
        {"outside the window", Point{2000, 2000}, false, std::nullopt},
        {"the panel's right edge is outside it", Point{134 + 703, 606 + 8}, false, Element::Image_Ramka},
    };
    // With allowDisabled false, the disabled Image_Start is skipped and its Panel_Start is hit,
    // while the disabled Image_Napraw falls through to Image_Tlo.
    for (const auto& c : cases) EXPECT_EQ(manager.ElementAt(c.point, c.allowDisabled), c.expected) << c.what;
}

TEST_F(Events, NarrowedAndHiddenElementsAreNotHit) {
    // This point lies inside Image_Plik, which starts 13 and 16 pixels into the panel.
    const Point onFileGauge{134 + 13 + 300, 606 + 16 + 10};
    EXPECT_EQ(manager.ElementAt(onFileGauge, false), Element::Image_Plik);
    tree.bounds[Element::Image_Plik].width = 0;  // an empty gauge
    EXPECT_EQ(manager.ElementAt(onFileGauge, false), Element::Image_Tlo);
    tree.visible[Element::Panel_Kontener] = false;  // a hidden parent hides its children
    EXPECT_EQ(manager.ElementAt(CentreOf(Element::Image_Vote), false), Element::Image_Ramka);
}

TEST_F(Events, HoverSendsLeaveBeforeEnterAndLeavesWithTheMouse) {
    // The second move to the same element sends nothing. The move to Start sends Zamknij's leave
    // before Start's enter, and leaving the window sends a leave and clears the hover.
    manager.MouseMove(CentreOf(Element::Image_Zamknij));
    manager.MouseMove(CentreOf(Element::Image_Zamknij));  // no change, no event
    manager.MouseMove(CentreOf(Element::Image_Start));  // disabled elements are hovered too
    manager.MouseLeftWindow();
    EXPECT_EQ(sink.events,
              (Log{"enter Image_Zamknij", "leave Image_Zamknij", "enter Image_Start", "leave Image_Start"}));
    EXPECT_EQ(manager.Hovered(), std::nullopt);
}

TEST_F(Events, APressBelongsToItsElementUntilItsRelease) {
    const struct {
        const char* what;
        MouseButton button;
        Point releaseAt;
        Log expected;
    } cases[] = {
        {"left press and release on vote",
         MouseButton::Left,
         CentreOf(Element::Image_Vote),
         {"down Image_Vote", "click Image_Vote", "up Image_Vote"}},
        {"released elsewhere: no click, the up still goes to vote",
         MouseButton::Left,
         Point{10, 10},
         {"down Image_Vote", "up Image_Vote"}},
        {"right button: no click",
         MouseButton::Right,
         CentreOf(Element::Image_Vote),
         {"down Image_Vote right", "up Image_Vote right"}},
    };
    // One manager serves all the cases, so each case must end with no press held for the next one
    // to start clean.
    for (const auto& c : cases) {
        sink.events.clear();
        manager.ButtonDown(c.button, CentreOf(Element::Image_Vote), false);
        EXPECT_EQ(manager.Pressed(), Element::Image_Vote) << c.what;
        manager.ButtonUp(c.button, c.releaseAt);
        EXPECT_EQ(sink.events, c.expected) << c.what;
        EXPECT_EQ(manager.Pressed(), std::nullopt) << c.what;
    }
}

// Enabled is read again at release. The press began on an enabled Start, but there is no click
// because Start was disabled before the up.
TEST_F(Events, AnElementDisabledDuringItsPressIsNotClicked) {
    tree.enabled[Element::Image_Start] = true;
    manager.ButtonDown(MouseButton::Left, CentreOf(Element::Image_Start), false);
    tree.enabled[Element::Image_Start] = false;
    manager.ButtonUp(MouseButton::Left, CentreOf(Element::Image_Start));
    EXPECT_EQ(sink.events, (Log{"down Image_Start", "up Image_Start"}));
}

// The press flagged as a double click gets a down and an up but no click. The ordinary press that
// follows clicks again.
TEST_F(Events, ADoubleClickIsTwoPressesButOneClick) {
    const Point at = CentreOf(Element::Image_Strona);
    manager.ButtonDown(MouseButton::Left, at, false);
    manager.ButtonUp(MouseButton::Left, at);
    manager.ButtonDown(MouseButton::Left, at, /*doubleClick=*/true);
    manager.ButtonUp(MouseButton::Left, at);
    manager.ButtonDown(MouseButton::Left, at, false);
    manager.ButtonUp(MouseButton::Left, at);
    EXPECT_EQ(sink.events, (Log{"down Image_Strona", "click Image_Strona", "up Image_Strona", "down Image_Strona",
                                "up Image_Strona", "down Image_Strona", "click Image_Strona", "up Image_Strona"}));
}

TEST_F(Events, AForgottenPressAndAClickThatEndsTheWindowRouteNothingMore) {
    const Point onBarBackground{134 + 300, 606 + 8};
    // After ForgetPress the release is not routed at all, not even as an up. In the second half
    // Click returns false, so the up that would follow the click is never sent.
    manager.ButtonDown(MouseButton::Left, onBarBackground, false);
    manager.ForgetPress();  // a drag took the mouse
    manager.ButtonUp(MouseButton::Left, onBarBackground);
    EXPECT_EQ(sink.events, (Log{"down Image_Tlo"}));

    sink.events.clear();
    sink.clickEndsWindow = true;
    manager.ButtonDown(MouseButton::Left, CentreOf(Element::Image_Zamknij), false);
    manager.ButtonUp(MouseButton::Left, CentreOf(Element::Image_Zamknij));
    EXPECT_EQ(sink.events, (Log{"down Image_Zamknij", "click Image_Zamknij"}));
}

}  // namespace
}  // namespace vantora::shell
