/*
 * Drives Gauge against a fake surface that records every layout it receives and counts
 * compositions against a settable clock. The tests check how the value, clamped into its range,
 * becomes a percentage, and how that percentage becomes a bar width and a marker position. They
 * also check when a new layout is sent and how often a composition is asked for. The fixture first
 * turns the element into a gauge, because a plain element lays nothing out.
 */
#include "Gauge.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Layout.h"

namespace vantora::shell {
namespace {

using namespace std::chrono_literals;

// Compose stamps the current fake time as the last composition. now and last both start one hour
// past the epoch, so the first change sees zero elapsed time.
class FakeSurface : public GaugeSurface {
public:
    void ApplyLayout(const GaugeLayout& layout) override { layouts.push_back(layout); }
    void Compose() override {
        ++compositions;
        last = now;
    }
    Clock::time_point Now() const override { return now; }
    Clock::time_point LastComposition() const override { return last; }

    std::vector<GaugeLayout> layouts;
    int compositions = 0;
    Clock::time_point now = Clock::time_point{} + 1h;
    Clock::time_point last = Clock::time_point{} + 1h;
};

// Left edge of the gauge. Markers are expected at kLeft + width - 3.
constexpr int kLeft = 13;

class GaugeTest : public ::testing::Test {
protected:
    GaugeTest() { gauge.SetGauge(true); }
    FakeSurface surface;
    Gauge gauge{kLeft, surface};
};

struct WidthCase {
    int value;
    int width;
    bool marker;
};

class GaugeWidthTest : public GaugeTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(GaugeWidthTest, ValueGivesWidthAndMarker) {
    const WidthCase& c = GetParam();
    gauge.SetValue(c.value);
    const GaugeLayout layout = gauge.Layout();
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.markerVisible, c.marker);
    if (c.marker) {
        EXPECT_EQ(layout.markerLeft, kLeft + c.width - 3);
    }
}

// The expected widths fit 8 + 661·p/100 rounded half to even: 1 % gives 6.61, rounded to 7, so 15,
// and 51 % gives 337.11, rounded to 337, so 345. At 0 % and 100 % there is no marker, and the
// width is 0 or the full 677.
INSTANTIATE_TEST_SUITE_P(RangeZeroToHundred, GaugeWidthTest,
                         ::testing::Values(WidthCase{0, 0, false}, WidthCase{1, 15, true},
                                           WidthCase{50, 338, true},  // 330.5 goes to even
                                           WidthCase{51, 345, true},  // 337.11
                                           WidthCase{99, 662, true}, WidthCase{100, 677, false}));

// With min and max both 0 the percentage is 0, yet the gauge is drawn full.
TEST_F(GaugeTest, EmptyRangeIsFullWithoutMarker) {
    gauge.SetMaxValue(0);
    EXPECT_EQ(gauge.Percentage(), 0);
    ASSERT_FALSE(surface.layouts.empty());
    EXPECT_EQ(surface.layouts.back().width, kGaugeFullWidth);
    EXPECT_FALSE(surface.layouts.back().markerVisible);
}

TEST_F(GaugeTest, ValueOutsideTheRangeIsClamped) {
    gauge.SetValue(500);
    EXPECT_EQ(gauge.Value(), 100);
    EXPECT_EQ(surface.layouts.back().width, 677);
    gauge.SetValue(-7);
    EXPECT_EQ(gauge.Value(), 0);
    EXPECT_EQ(surface.layouts.back().width, 0);
}

TEST_F(GaugeTest, LoweringMaxBelowValuePullsValueDownAndFills) {
    gauge.SetValue(60);
    gauge.SetMaxValue(40);
    EXPECT_EQ(gauge.Value(), 40);
    EXPECT_EQ(surface.layouts.back().width, 677);
    EXPECT_FALSE(surface.layouts.back().markerVisible);
}

TEST_F(GaugeTest, RaisingMinAboveValuePullsValueUp) {
    gauge.SetValue(10);
    gauge.SetMinValue(30);
    EXPECT_EQ(gauge.Value(), 30);
    EXPECT_EQ(surface.layouts.back().width, 0);
}

// Rejected setters send no layout, and setting max to the value it already has sends none either.
TEST_F(GaugeTest, SettersThatWouldInvertTheRangeAreIgnored) {
    gauge.SetValue(20);
    const std::size_t layouts = surface.layouts.size();
    gauge.SetMinValue(101);
    gauge.SetMaxValue(-1);
    gauge.SetMaxValue(100);  // unchanged
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    EXPECT_EQ(gauge.Value(), 20);
    EXPECT_EQ(surface.layouts.size(), layouts);
}

// Percentages truncate: 5 of 1000 is 0.5 %, giving 0, and 19 is 1.9 %, giving 1. So only the move
// to 10 changes the width.
TEST_F(GaugeTest, ValueChangeWithinTheSamePercentDoesNotLayOut) {
    gauge.SetMaxValue(1000);
    surface.layouts.clear();
    gauge.SetValue(5);  // 0 %
    EXPECT_TRUE(surface.layouts.empty());
    gauge.SetValue(10);  // 1 %
    EXPECT_EQ(surface.layouts.size(), 1u);
    gauge.SetValue(19);  // still 1 %
    EXPECT_EQ(surface.layouts.size(), 1u);
}

// Both clocks start equal, so 0 ms have passed. A composition needs strictly more than 10 ms since
// the last one, and the one made at 11 ms resets that timer. Reaching 100 or 0 composes whatever
// the time.
TEST_F(GaugeTest, ComposesAtMostEveryTenMillisecondsExceptAtTheEnds) {
    gauge.SetValue(10);
    EXPECT_EQ(surface.compositions, 0) << "the last composition was just now";
    surface.now += 10ms;
    gauge.SetValue(20);
    EXPECT_EQ(surface.compositions, 0) << "exactly 10 ms is not later";
    surface.now += 1ms;
    gauge.SetValue(30);
    EXPECT_EQ(surface.compositions, 1);
    gauge.SetValue(100);
    EXPECT_EQ(surface.compositions, 2) << "the end of the range composes at once";
    gauge.SetValue(0);
    EXPECT_EQ(surface.compositions, 3) << "so does the start";
}

// plain shares the fixture's surface, but it was never made a gauge, so only its value is clamped.
TEST_F(GaugeTest, NothingIsLaidOutUntilTheElementIsAGauge) {
    Gauge plain(kLeft, surface);
    plain.SetValue(50);
    plain.SetMaxValue(40);
    EXPECT_TRUE(surface.layouts.empty());
    EXPECT_EQ(surface.compositions, 0);
    EXPECT_EQ(plain.Value(), 40);
}

// The span INT_MAX - INT_MIN is 4294967295, which an int cannot hold. 0 sits 2147483648 above the
// minimum, just over 50 %. INT_MAX - 1 is 99.99… %, truncated to 99.
TEST_F(GaugeTest, ExtremeRangeDoesNotOverflow) {
    gauge.SetMinValue(INT_MIN);
    gauge.SetMaxValue(INT_MAX);
    gauge.SetValue(0);
    EXPECT_EQ(gauge.Percentage(), 50);
    gauge.SetValue(INT_MAX - 1);
    EXPECT_EQ(gauge.Percentage(), 99);
    EXPECT_EQ(gauge.Layout().width, 8 + 654);
}

}  // namespace
}  // namespace vantora::shell
