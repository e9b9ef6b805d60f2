// The two hooks the Windows program wires: the repaint request after each visible
// status change and the "let the window breathe" point.
#include "LZRW1.h"
#include "MemoryStream.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantora {
namespace {

// Records each repaint request's text and counts the breathing calls; the lambdas capture this, so
// the object must stay where it was built.
struct HookedComponent {
    HookedComponent() {
        component.UseStream = true;
        component.OnStatusChanged = [this](const std::string& text) { repaints.push_back(text); };
        component.OnProcessMessages = [this] { ++breaths; };
    }
    Tlzrw1 component;
    std::vector<std::string> repaints;
    int breaths = 0;
};

TEST(ComponentHooks, VisibleProgressAsksForRepaintsAndLetsTheWindowBreathe) {
    // Each mode gets a fresh HookedComponent, so the counts do not carry over between modes.
    for (const TCompressMode mode : {TCompressMode::Fast, TCompressMode::Good}) {
        HookedComponent hooked;
        MemoryStream input(test::makeInput(test::InputKind::Text, 100000)), packed;
        hooked.component.CompressMode = mode;
        hooked.component.InputStream = &input;
        hooked.component.OutputStream = &packed;
        hooked.component.Compress();
        ASSERT_FALSE(hooked.repaints.empty());
        EXPECT_EQ(hooked.repaints.back(), hooked.component.StatusText());
        // rfind with start 0 returns 0 only when the text begins with the prefix.
        EXPECT_EQ(hooked.repaints.back().rfind("Lzrw1 : inputstream successfully compressed at ", 0), 0u);
        // The first repaint carries the mode's progress line, which differs between Fast and Good.
        EXPECT_EQ(hooked.repaints.front().rfind(
                      mode == TCompressMode::Fast ? "(LZRW1/KH) Bytes in : " : "(LZH) Bytes in : ", 0),
                  0u)
            << hooked.repaints.front();
        // 100000 bytes of text produce at least four breathing calls in either mode.
        EXPECT_GE(hooked.breaths, 4);
    }
}

TEST(ComponentHooks, InvisibleComponentKeepsItsStatusAndAdviseNeverAsksForRepaint) {
    HookedComponent hooked;
    MemoryStream input(test::Bytes(1000, 0)), packed;
    // With Visible false, Compress asks for no repaints and leaves StatusText empty.
    hooked.component.Visible = false;
    hooked.component.InputStream = &input;
    hooked.component.OutputStream = &packed;
    hooked.component.Compress();
    EXPECT_TRUE(hooked.repaints.empty());
    EXPECT_EQ(hooked.component.StatusText(), "");
    // Advise sets its recommendation text even when the component is invisible, still without
    // asking for a repaint.
    hooked.component.Advise();
    EXPECT_TRUE(hooked.repaints.empty());
    EXPECT_EQ(hooked.component.StatusText(), "Lzrw1 recommends GOOD compression :  small file !!");
}

}  // namespace
}  // namespace vantora
