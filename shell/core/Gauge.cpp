#include "Gauge.h"

#include "Layout.h"

namespace vantora::shell {

void Gauge::SetMinValue(std::int32_t v) {
    if (v == min_ || v > max_) return;
    min_ = v;
    if (value_ < v) value_ = v;
    LayOut();
}

void Gauge::SetMaxValue(std::int32_t v) {
    if (v == max_ || v < min_) return;
    max_ = v;
    if (value_ > v) value_ = v;
    LayOut();
}

void Gauge::SetValue(std::int32_t v) {
    const int before = Percentage();
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    if (v == value_) return;
    value_ = v;
    if (Percentage() != before) LayOut();
}

// The range may span more than 2^31, so the differences are taken in 64 bits; the
// quotient lies in 0..100 and integer division truncates exactly as the definition asks.
int Gauge::Percentage() const {
    const std::int64_t span = std::int64_t{max_} - min_;
    if (span == 0) return 0;
    const std::int64_t done = std::int64_t{value_} - min_;
    return static_cast<int>(done * 100 / span);
}

GaugeLayout Gauge::Layout() const {
    GaugeLayout layout;
    if (value_ == max_) {
        layout.width = kGaugeFullWidth;
    } else {
        // percentage*661/100 rounded to nearest with halves to the even neighbour.
        const int scaled = Percentage() * kGaugeFillSpan;
        int fill = scaled / 100;
        const int remainder = scaled % 100;
        if (remainder > 50 || (remainder == 50 && fill % 2 != 0)) ++fill;
        layout.width = (min_ < value_ ? kGaugeSideWidth : 0) + fill;
    }
    layout.markerVisible = min_ < value_ && value_ < max_;
    layout.markerLeft = left_ + layout.width - kMarkerOffset;
    return layout;
}

void Gauge::LayOut() {
    if (!gauge_) return;
    surface_.ApplyLayout(Layout());
    const bool atEnd = value_ == min_ || value_ == max_;
    if (atEnd || surface_.Now() > surface_.LastComposition() + kComposeInterval) {
        surface_.Compose();
    }
}

}  // namespace vantora::shell
