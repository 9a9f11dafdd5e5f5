/*
 * Checks the readouts worked out between two white lines, and the chain of steps that fills the
 * derived channels after a load. The first test uses ramps, constants and alternating values, so
 * that each expected sum, mean or extreme can be worked out by hand. The second feeds noisy sensor
 * channels through the whole chain in order and asks only that each listed channel holds something
 * other than 0, not that its values are right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "channel_fixture.h"
#include "app/channels/derived_channels.h"
#include "channels/fixed_point.h"
#include "channels/white_line_stats.h"

namespace vekt {
namespace {

using testing::SplitBench;

TEST(WhiteLineStatistics, SumsMeansAndReadoutsBetweenTheLines) {
    SplitBench b(1000);
    b.fill(ch::vedba, [](std::int64_t i) { return static_cast<double>(i); });
    b.fill(ch::acc_sm_x + 2, [](auto) { return 4096; });
    b.fill(ch::submean_x, [](auto) { return 4096 * 4; });
    b.fill(ch::pressure, [](std::int64_t i) { return 100000000.0 - static_cast<double>(i) * 1000.0; });
    b.fill(ch::heading, [](std::int64_t i) { return (i % 2 ? 350.0 : 10.0) * 4096.0; });
    WhiteLineRange r;
    r.Left_extreme_value = 100;
    // Line positions count from the left edge of the view: 100 + 500 = 600 and 100 + 200 = 300.
    // Both ends are included, which gives 301 samples.
    r.values_slider_value = 500;   // right of the other line: swapped
    r.values2_slider_value = 200;
    r.show_heading = true;
    calculate_vedba_sum(b.wb.store, b.wb.mirrors, b.wb.derived, r, 1000.0);
    // A reference, so the checks after the second calculation see its new results.
    const VedbaReadout& o = b.wb.derived.readout;
    EXPECT_EQ(o.first, 300);
    EXPECT_EQ(o.last, 600);
    double sum = 0;
    for (int i = 300; i <= 600; ++i) sum += i / 4096.0;
    EXPECT_NEAR(o.vedba_sum_value, sum, 1e-9);
    EXPECT_NEAR(o.mean_vedba, sum / 301.0, 1e-12);
    EXPECT_DOUBLE_EQ(o.mean_static[2], 1.0);
    // The constant 16384 / 4096 = 4 is the variance, and its root 2 the standard deviation.
    EXPECT_DOUBLE_EQ(o.var_acc[0], 4.0);
    EXPECT_DOUBLE_EQ(o.stan_dev_acc[0], 2.0);
    EXPECT_DOUBLE_EQ(o.max_pressure, 997.0);  // mbar of a barometric sensor: channel / 100000
    EXPECT_DOUBLE_EQ(o.min_pressure, 994.0);
    // The range holds 151 headings of 10 and 150 of 350, so the mean lies about 0.03 degrees off
    // north, hence the tolerance. The folding maps a mean such as 359.97 to -0.03.
    EXPECT_NEAR(std::fmod(o.compass_heading_mean + 180.0, 360.0) - 180.0, 0.0, 0.05);  // 350 and 10 average to 0
    EXPECT_NEAR(o.compass_heading_mean_r, std::cos(10.0 * 3.14159265358979323846 / 180.0), 1e-3);

    // The start never lies before the acceleration smoothing range; metres show altitude.
    r.values_slider_value = -100;
    // The lines now fall on samples 0 and 10, both before 80, so the start is moved up to 80,
    // where the pressure is 99920000 / 100000 = 999.2.
    r.values2_slider_value = -90;
    b.wb.mirrors.altitude_cb_val = true;
    calculate_vedba_sum(b.wb.store, b.wb.mirrors, b.wb.derived, r, 1000.0);
    EXPECT_EQ(o.first, 80);
    EXPECT_NEAR(o.max_pressure, (1.0 - std::pow(999.2 / 1000.0, 0.19029495718363465)) * 44330.0, 1e-9);
}

TEST(PostLoad, EveryChannelOfTheAreaIsFilled) {
    SplitBench b(3000);
    for (int k = 0; k < 3; ++k) {
        b.fill(ch::acc_decoded_x + k, testing::noisy(100 + k, k == 2 ? 4096 : 0, 1500));
        // The decoders write the magnetometer into 3-5 and its copy 134-136.
        b.fill(ch::mag_x + k, testing::noisy(110 + k, 1000 * k, 4000));
        std::copy_n(b.ch(ch::mag_x + k), b.n(), b.ch(134 + k));
    }
    b.fill(ch::pressure, testing::noisy(120, 99000000, 100000));
    b.fill(ch::analogue, testing::noisy(121, 300, 100));
    b.wb.controls.set_text("freq_det_val", "10");  // typed into the rate box
    // The handler is called by hand after the text is set, so that the typed rate takes effect
    // before the chain runs.
    b.wb.controls.table().at("freq_det_val").on_change(b.wb);
    // Raised here so that the check for false below proves that the chain itself clears it.
    b.wb.derived.facts.before_main_loop = true;
    // The area's post-load steps in the order the post-load chain runs them.
    mean_pressure_after_load(b.wb);
    smooth_pressure_after_load(b.wb);
    min_max_pressure_after_load(b.wb);
    derive_all_after_load(b.wb);
    derive_late_after_load(b.wb);
    for (int c : {0, 1, 2, 9, 14, 15, 16, 28, 29, 32, 33, 47, 57, 61, 65, 66, 67, 68, 69, 73, 74, 75, 83, 84, 85, 88, 108,
                  109, 110, 111, 114, 119, 128, 130, 133, 137, 140, 141, 143, 145, 146, 156, 158, 159, 160, 162, 170,
                  171}) {
        const auto v = b.copy(c);
        EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](std::int32_t x) { return x != 0; })) << "channel " << c;
    }
    EXPECT_FALSE(b.wb.derived.facts.before_main_loop);
    EXPECT_EQ(b.wb.mirrors.angular_velocity_stepping_slider_val, 10);  // follows the sampling rate
    EXPECT_GT(b.wb.requests.redraw_screen, 0);
}

}  // namespace
}  // namespace vekt
