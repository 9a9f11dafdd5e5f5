// The wheel's zoom about the pointer and the wheel table of the bar beside the traces.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/view/view_wheel.h"
#include "vis/trace_zoom.h"

namespace vekt::testing {
namespace {

TEST(TraceZoom, InAndOutAtOnePlaceReturnsToTheSameWindow) {
    struct Case {
        std::int64_t T, L, R;
        double f;
        int notches;
    };
    for (const Case& c : {Case{1000000, 0, 999999, 0.4, 40}, Case{14400, 100, 9000, 0.0, 12}, Case{14400, 100, 9000, 1.0, 12},
                          Case{500, 3, 30, 0.5, 20}}) {
        TraceWindow w{c.L, c.R, 0, 0, 0};
        std::vector<ZoomStep> steps;
        auto under = [&] { return w.Left_extreme_value + (w.Right_extreme_value - w.Left_extreme_value) * c.f; };
        const double first = under();
        for (int k = 0; k < c.notches; ++k) {
            const std::int64_t width = w.Right_extreme_value - w.Left_extreme_value;
            zoom_about(steps, w, c.T, 321, c.f, 3);
            EXPECT_LE(w.Right_extreme_value - w.Left_extreme_value, width);
            // The sample under the pointer stays under it, within half a sample, however many
            // notches are turned.
            EXPECT_NEAR(under(), first, 0.5 + 1e-9);
        }
        for (int k = 0; k < c.notches; ++k) zoom_about(steps, w, c.T, 321, c.f, -3);
        EXPECT_EQ(w.Left_extreme_value, c.L);
        EXPECT_EQ(w.Right_extreme_value, c.R);
    }
}

TEST(TraceZoom, ANarrowWindowWidensAgainAndStaysInTheSplit) {
    TraceWindow w{50, 55, 0, 0, 0};
    std::vector<ZoomStep> steps;
    for (int k = 0; k < 80; ++k) {
        const std::int64_t width = w.Right_extreme_value - w.Left_extreme_value;
        zoom_about(steps, w, 100, 10 + k, 0.5, -3);  // another place each time: no undo
        if (width < 99) {
            EXPECT_GT(w.Right_extreme_value - w.Left_extreme_value, width) << k;
        }
        EXPECT_GE(w.Left_extreme_value, 0);
        EXPECT_LE(w.Right_extreme_value, 99);
    }
    EXPECT_EQ(w.Left_extreme_value, 0);
    EXPECT_EQ(w.Right_extreme_value, 99);
    for (int k = 0; k < 200; ++k) zoom_about(steps, w, 100, 7, 0.9, 3);
    EXPECT_EQ(w.Right_extreme_value - w.Left_extreme_value, 1);
}

TEST(WheelTable, AtMostOneRowPerCellAndModifiers) {
    for (const WheelRow& r : wheel_rows()) {
        for (int bits = 0; bits < 8; ++bits) {
            const Modifiers m{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
            if (!wheel_mods_match(r.mods, m)) continue;
            int rows = 0;
            for (const WheelRow& o : wheel_rows()) rows += o.cell == r.cell && wheel_mods_match(o.mods, m);
            EXPECT_EQ(rows, 1) << r.value << " with modifiers " << bits;
        }
        EXPECT_LE(r.lo, r.hi) << r.value;
        EXPECT_TRUE(r.step == WheelStep::Custom ? r.custom != nullptr : (r.get != nullptr && r.set != nullptr)) << r.value;
    }
}

// A wrapping value stepped by a whole notch (s = +-3 at three lines per notch) must still reach
// every value of its range: stopping at the far bound and jumping to the near one would leave
// the values between unreachable (a drawing mode 0..3 stepped by 3 only ever showed 0 and 3).
TEST(WheelTable, AWrappingValueReachesEveryValueOfItsRangeWhateverTheStep) {
    const WheelRow mode{ViewAction::None, WheelMods::Any, "draw mode", WheelStep::Unit, 1, 0, 3, true,
                        nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int s : {1, -1, 3, -3}) {
        double v = 0;
        std::set<int> seen;
        for (int k = 0; k < 4; ++k) {
            v = wheel_bounded(mode, v + s);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 3);
            seen.insert(static_cast<int>(v));
        }
        EXPECT_EQ(seen.size(), 4u) << "step " << s;
        EXPECT_EQ(v, 0) << "step " << s;  // four steps of a unit coprime to 4 come round
    }
    const WheelRow clamped{ViewAction::None, WheelMods::Any, "thickness", WheelStep::Third, 1, 1, 5, false,
                           nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(wheel_bounded(clamped, 7), 5);
    EXPECT_EQ(wheel_bounded(clamped, -2), 1);
}

}  // namespace
}  // namespace vekt::testing
