#pragma once
// Binds the portable gauge rules to a gauge image element and its marker: the gauge
// narrows the element (the picture stays put, so only its left part shows) and moves
// the marker; composition and its clock come from the window.
#include <functional>

#include "Controls.h"
#include "Gauge.h"

namespace vantora::win32 {

class GaugeView final : public shell::GaugeSurface {
public:
    GaugeView(Image& element, Image& marker, std::function<void()> compose,
              std::function<Clock::time_point()> lastComposition)
        : element_(element),
          marker_(marker),
          compose_(std::move(compose)),
          lastComposition_(std::move(lastComposition)),
          gauge_(element.Left(), *this) {}

    shell::Gauge& Gauge() { return gauge_; }

    void ApplyLayout(const shell::GaugeLayout& layout) override {
        element_.SetWidth(layout.width);
        marker_.SetVisible(layout.markerVisible);
        if (layout.markerVisible) marker_.SetLeft(layout.markerLeft);
    }
    void Compose() override { compose_(); }
    Clock::time_point Now() const override { return Clock::now(); }
    Clock::time_point LastComposition() const override { return lastComposition_(); }

private:
    Image& element_;
    Image& marker_;
    std::function<void()> compose_;
    std::function<Clock::time_point()> lastComposition_;
    shell::Gauge gauge_;
};

}  // namespace vantora::win32
