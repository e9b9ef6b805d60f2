// The progress gauge of an image element: range, value, percentage and layout.
//
// Contract:
// - MinValue 0, MaxValue 100, Value 0 and Gauge false initially; Value always lies within
//   MinValue..MaxValue. Setters follow these rules:
//   SetMinValue(v): ignored if v == MinValue or v > MaxValue; else pulls Value up to v, lays out.
//   SetMaxValue(v): ignored if v == MaxValue or v < MinValue; else pulls Value down to v, lays out.
//   SetValue(v): clamps v to the range; ignored if unchanged; lays out only when the
//                whole-number percentage moved.
// - Percentage() = trunc((Value-MinValue)*100/(MaxValue-MinValue)), 0 for an empty range.
// - LayOut() (no-op unless Gauge is on) computes the width (677 at MaxValue; else 8 if
//   MinValue < Value, plus round-half-even(percentage/100*661)), the marker (visible only
//   strictly inside the range, at left + width - 3), hands them to the surface, then asks
//   the surface to compose: always at either end of the range, otherwise only when more
//   than 10 ms passed since the surface's last composition.
// - The surface is called on the thread that calls the setters (the UI thread).
#pragma once

#include <chrono>
#include <cstdint>

namespace vantora::shell {

struct GaugeLayout {
    int width = 0;
    bool markerVisible = false;
    int markerLeft = 0;  // in the gauge's parent's coordinates; meaningful when visible
};

// What the window gives a gauge: its element, its marker, the composition and the clock.
class GaugeSurface {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~GaugeSurface() = default;
    virtual void ApplyLayout(const GaugeLayout& layout) = 0;
    virtual void Compose() = 0;
    virtual Clock::time_point Now() const = 0;
    virtual Clock::time_point LastComposition() const = 0;
};

class Gauge {
public:
    static constexpr auto kComposeInterval = std::chrono::milliseconds(10);

    // `left` is the gauge element's left within its parent (the marker shares that parent).
    Gauge(int left, GaugeSurface& surface) : left_(left), surface_(surface) {}

    bool IsGauge() const { return gauge_; }
    void SetGauge(bool on) { gauge_ = on; }
    std::int32_t MinValue() const { return min_; }
    std::int32_t MaxValue() const { return max_; }
    std::int32_t Value() const { return value_; }

    void SetMinValue(std::int32_t v);
    void SetMaxValue(std::int32_t v);
    void SetValue(std::int32_t v);

    int Percentage() const;
    // The layout the current values give, without applying it.
    GaugeLayout Layout() const;
    void LayOut();

private:
    int left_;
    GaugeSurface& surface_;
    bool gauge_ = false;
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t value_ = 0;
};

}  // namespace vantora::shell
