// The wheel over the traces of the example recording, turned through the view's own handler:
// widening a window of fewer than 20 samples, notch after notch at one place or with the hand
// drifting a pixel between notches, keeps the sample under the pointer where it is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "support/test_support.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

constexpr int W = 1150, H = 600;
// Default layout: the trace columns start 0.34 - 0.167 - 1.333 scene units left of the centre
// and span 1.333 + 1.202 units; x' = (px - W / 2) x 3 / W.
constexpr double columns_left = 0.34 - 0.167 - 1.333, columns_span = 1.333 + 1.202;

int column_of(double f) { return static_cast<int>(std::lround(W / 2.0 + (columns_left + f * columns_span) * W / 3.0)); }
double fraction_of(int px) { return ((px - W / 2.0) * 3.0 / W - columns_left) / columns_span; }

void turn(Workbench& wb, int px, int notches) {
    PointerInput in;
    in.W = W, in.H = H;
    in.px = px, in.py = H / 3;
    panel1_MouseMove(wb, in);
    for (int k = 0; k < std::abs(notches); ++k) panel1_MouseWheel(wb, in, notches > 0 ? 120 : -120, 3);
}

TEST(TraceZoomWheel, WideningANarrowWindowKeepsTheSampleUnderThePointer) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const TraceWindow& w = wb.traces.window;
    // Narrowed at 30 % of the traces until fewer than 20 samples show.
    const int narrow_at = column_of(0.3);
    for (int k = 0; k < 400 && w.Right_extreme_value - w.Left_extreme_value >= 12; ++k) turn(wb, narrow_at, 1);
    ASSERT_LT(w.Right_extreme_value - w.Left_extreme_value, 12);

    for (const double f : {0.8, 0.05, 0.5}) {
        SCOPED_TRACE(f);
        const int px = column_of(f);
        const double at = fraction_of(px);
        const auto under = [&] {
            return static_cast<double>(w.Left_extreme_value) +
                   static_cast<double>(w.Right_extreme_value - w.Left_extreme_value) * at;
        };
        const double first = under();
        for (int k = 0; k < 30; ++k) {
            const std::int64_t width = w.Right_extreme_value - w.Left_extreme_value;
            turn(wb, px, -1);
            ASSERT_GT(w.Right_extreme_value - w.Left_extreme_value, width) << "notch " << k;
            ASSERT_NEAR(under(), first, 0.5 + 1e-6) << "notch " << k;
        }
        // Narrowed back at another place for the next case.
        for (int k = 0; k < 60; ++k) turn(wb, narrow_at + 1 + (k % 2), 1);
        ASSERT_LT(w.Right_extreme_value - w.Left_extreme_value, 12);
    }
}

// The hand is never quite still: between two notches the pointer drifts by a pixel. The sample
// under it then moves only by the samples that pixel crosses on the window as shown, so over 30
// notches it stays where the pointer carries it, within half a sample.
TEST(TraceZoomWheel, WideningWithThePointerDriftingAPixelANotchKeepsTheSampleUnderIt) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const TraceWindow& w = wb.traces.window;
    const auto under = [&](int px) {
        return static_cast<double>(w.Left_extreme_value) +
               static_cast<double>(w.Right_extreme_value - w.Left_extreme_value) * fraction_of(px);
    };
    struct Case {
        double f;
        int drift;  // pixels per notch
    };
    for (const Case c : {Case{0.7, 1}, Case{0.7, -1}, Case{0.3, 1}, Case{0.5, -1}}) {
        SCOPED_TRACE(c.f);
        SCOPED_TRACE(c.drift);
        // Narrowed about the middle of the split, at another place each notch, below 20 samples.
        const int narrow_at = column_of(c.f);
        for (int k = 0; k < 600 && w.Right_extreme_value - w.Left_extreme_value >= 12; ++k) turn(wb, narrow_at + (k % 3), 1);
        ASSERT_LT(w.Right_extreme_value - w.Left_extreme_value, 12);
        ASSERT_GT(w.Left_extreme_value, 100);

        int px = narrow_at + 7;
        turn(wb, px, 0);
        double expected = under(px);
        for (int k = 0; k < 30; ++k) {
            const std::int64_t width = w.Right_extreme_value - w.Left_extreme_value;
            // The pixel crossed on the window as it stands before the notch.
            expected += (fraction_of(px + c.drift) - fraction_of(px)) * static_cast<double>(width);
            px += c.drift;
            turn(wb, px, -1);
            ASSERT_GT(w.Right_extreme_value - w.Left_extreme_value, width) << "notch " << k;
            ASSERT_NEAR(under(px), expected, 0.5 + 1e-3) << "notch " << k;
        }
        // Widened on out to a few hundred samples for the next case.
        for (int k = 0; k < 60; ++k) turn(wb, column_of(0.5) + (k % 2), -1);
    }
}

}  // namespace
}  // namespace vekt::testing
