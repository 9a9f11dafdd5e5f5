#include "vis/trace_zoom.h"

#include <algorithm>
#include <cmath>

namespace vekt {

namespace {

// `before_left` of a widening step's record: it undoes nothing, and only carries its window and
// anchor to the next notch at the same place.
constexpr std::int64_t widening_record = -1;

bool is_widening(const ZoomStep& z) { return z.before_left == widening_record; }

}  // namespace

void zoom_about(std::vector<ZoomStep>& steps, TraceWindow& w, std::int64_t T, std::int32_t px, double f, int s) {
    if (T < 2) return;
    const bool narrow = s > 0;
    // The last step left the window as it is: nothing else has changed it since.
    const bool continuing = !steps.empty() && steps.back().after_left == w.Left_extreme_value &&
                            steps.back().after_right == w.Right_extreme_value;
    const bool same_place = continuing && steps.back().px == px;
    if (!narrow && same_place && !is_widening(steps.back())) {
        const ZoomStep& z = steps.back();
        w.Left_extreme_value = z.before_left;
        w.Right_extreme_value = z.before_right;
        w.Centre_bar_value = w.Left_extreme_value + (w.Right_extreme_value - w.Left_extreme_value) / 2;
        steps.pop_back();
        return;
    }
    f = std::clamp(f, 0.0, 1.0);
    const std::int64_t L0 = w.Left_extreme_value, R0 = w.Right_extreme_value;
    const std::int64_t width = std::max<std::int64_t>(R0 - L0, 1);
    // The sample under the pointer, kept in real numbers over the notches, in and out: taking it
    // again from the rounded window every notch would walk the window away from the pointer (a
    // window widened by one sample a notch grows on one side only). A hand drifting between
    // notches turned the same way carries the kept sample by the samples the pointer crossed on
    // the window as shown. The first notch of a turn the other way, or one whose carried sample no
    // longer lies within a sample of the one under the pointer (the window stopped at an end of
    // the split), takes the sample afresh from the window as shown.
    const double fresh = static_cast<double>(L0) + static_cast<double>(width) * f;
    double anchor = fresh;
    if (continuing) {
        const ZoomStep& z = steps.back();
        const bool same_turn = narrow != is_widening(z);
        const double carried = z.anchor + (f - z.f) * static_cast<double>(width);
        if (same_place || (same_turn && std::abs(carried - fresh) < 1.0)) anchor = carried;
    }
    // Steps of another place or of a window changed since are no longer undone, and a widening
    // step keeps only its own record.
    if (!same_place || !narrow || is_widening(steps.back())) steps.clear();
    std::int64_t w2 = static_cast<std::int64_t>(static_cast<double>(width) * (narrow ? 0.95 : 1.05));
    // Below 20 samples 5 % is less than one sample: step by one so the window never sticks.
    if (narrow) w2 = std::max<std::int64_t>(std::min(w2, width - 1), 1);
    else w2 = std::max(w2, width + 1);
    // Halves round to even, so one-sample steps about the middle do not all drop the same side.
    std::int64_t left = static_cast<std::int64_t>(std::nearbyint(anchor - static_cast<double>(w2) * f));
    std::int64_t right = left + w2;
    left = std::max<std::int64_t>(left, 0);
    right = std::min<std::int64_t>(right, T - 1);
    if (right <= left) {
        if (left >= T - 1) left = T - 2;
        right = left + 1;
    }
    if (left == L0 && right == R0) return;
    steps.push_back({px, narrow ? L0 : widening_record, R0, left, right, anchor, f});
    w.Left_extreme_value = left;
    w.Right_extreme_value = right;
    w.Centre_bar_value = left + (right - left) / 2;
}

}  // namespace vekt
