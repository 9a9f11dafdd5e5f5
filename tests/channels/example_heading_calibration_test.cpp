// End to end: the example recording chosen and loaded as a new user does, the magnetometer
// calibration steps taken on the orientation page, and the heading channel compared with the
// heading the generator gave the animal over every walking bout.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures/example_recording.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    def.on_click(wb);
}

// Mean heading (degrees) of channel 133 over samples [from, to), on the circle.
double mean_heading(const Workbench& wb, std::int64_t from, std::int64_t to) {
    double x = 0, y = 0;
    for (std::int64_t i = from; i < to; ++i) {
        const double h = wb.store.at(133, i) / 4096.0 * std::numbers::pi / 180;
        x += std::cos(h);
        y += std::sin(h);
    }
    return std::atan2(y, x) * 180 / std::numbers::pi;
}

TEST(EndToEndHeading, CalibratedHeadingFollowsTheTrueHeadingOverTheWalkingBouts) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    // The recording holds no calibration turn (the animal never rolls over), so the offsets stay
    // the defaults: the user confirms them with "Set using above values". The heading reads the
    // normalised smoothed magnetometer with the median filter, as the orientation page offers.
    for (const char* box : {"geomag_offset_x_tb", "geomag_offset_y_tb", "geomag_offset_z_tb"}) EXPECT_EQ(wb.controls.text(box), "0");
    press(wb, "geomag_offset_set_button");
    wb.controls.set_checked("apply_median_filter_heading_mag_cb", true);
    run_pipeline(wb);

    const int rate = fixtures::example_rate_hz;
    int seconds_checked = 0;
    double worst = 0;
    for (int s = 0; s < fixtures::example_seconds - 1; ++s) {
        const double mid = s + 0.5;
        // Walking, past the 3 s turn into the leg and clear of the next leg.
        if (!fixtures::example_walking(mid) || !fixtures::example_walking(s + 1.0)) continue;
        if (mid - fixtures::example_leg_start(mid) < 5) continue;
        if (fixtures::example_leg_start(s + 2.0) != fixtures::example_leg_start(mid)) continue;
        const double got = mean_heading(wb, static_cast<std::int64_t>(s) * rate, static_cast<std::int64_t>(s + 1) * rate);
        const double err = std::fabs(std::remainder(got - fixtures::example_true_heading_degrees(mid), 360.0));
        worst = std::max(worst, err);
        EXPECT_LT(err, 5.0) << "second " << s;
        ++seconds_checked;
    }
    EXPECT_GT(seconds_checked, 150);
    std::printf("heading checked over %d walking seconds, largest error %.2f degrees\n", seconds_checked, worst);
}

}  // namespace
}  // namespace vekt::testing
