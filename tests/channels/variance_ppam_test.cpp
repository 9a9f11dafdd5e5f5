/*
 * Checks the variance and ppam channels sample by sample against formulas written out here in
 * double, on small benches filled with known data. Each test first puts source channels, offsets
 * or control values on its bench, then runs the calculation, and only then reads the result
 * channel, its smoothed copy, the boxes or the mirrors. Channels hold integers, so expected values
 * are scaled by 4096 and truncated before they are compared. Every case builds or refills its own
 * data, so no result leaks from one test into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "channel_fixture.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "channels/fixed_point.h"
#include "channels/variance_ppam.h"

namespace vekt {
namespace {

using testing::reference_smooth;
using testing::SplitBench;

TEST(SourceTables, NamesAndChannelsOfTheCombos) {
    // The sizes are asserted, not just expected: a shorter table ends the test here, before the
    // indexing below could run past its end. Indices 54 and 64 are the last entries.
    ASSERT_EQ(variance_sources().size(), 55u);
    ASSERT_EQ(ppam_sources().size(), 65u);
    EXPECT_STREQ(variance_sources()[39].name, "Pitch smoothed");
    EXPECT_EQ(variance_sources()[39].channel, 67);
    EXPECT_STREQ(variance_sources()[54].name, "Euler Orient Z");
    EXPECT_STREQ(ppam_sources()[52].name, "Activity");
    EXPECT_EQ(ppam_sources()[64].channel, 168);
}

TEST(Variance, EveryWindowFollowsThePerSampleFormula) {
    struct Case { int source, width; };
    // Widths cover even, odd and too small values. Half of the width is used on each side, so 7
    // gives h = 3 and a window of 6 samples, while 1 is raised to 2 and gives h = 1.
    const Case cases[] = {{4, 100}, {23, 20}, {0, 10}, {2, 7}, {38, 2}, {25, 1}};
    for (const Case& c : cases) {
        SplitBench b(900);
        for (int k = 0; k < 3; ++k) b.fill(k, testing::noisy(20 + k, k == 2 ? 4096 : 0, 3000));
        for (int k = 0; k < 3; ++k) b.fill(3 + k, testing::noisy(30 + k, 2000, 8000));
        b.fill(ch::pressure, testing::noisy(40, 101300000, 50000));
        b.fill(ch::pitch, testing::noisy(41, 0, 40000));
        b.fill(ch::vedba, testing::noisy(42, 3000, 3000));
        // Set before the channel is created, because the calculation and source_value below must
        // both see the same offsets.
        b.wb.derived.magxoff = 100; b.wb.derived.magyoff = -50; b.wb.derived.magzoff = 7;
        create_user_variance_channel(b.wb.store, c.source, c.width, b.wb.mirrors, b.wb.derived);

        const ChannelSource& src = variance_sources()[static_cast<std::size_t>(c.source)];
        const std::int64_t h = std::max(c.width, 2) / 2, n = 2 * h;
        for (std::int64_t i = 0; i < b.n(); ++i) {
            std::int32_t want = 0;
            // The window runs from i - h to i + h - 1, and samples without a full margin stay 0.
            // With width 100 and 900 samples, only 50 to 849 are computed.
            if (i >= h && i <= b.n() - h - 1) {
                double sum = 0, sq = 0;
                std::vector<double> v;
                for (std::int64_t k = -h; k < h; ++k) v.push_back(source_value(b.wb.store, src, i + k, b.wb.derived, true));
                for (double x : v) sum += x;
                const double mean = sum / static_cast<double>(n);
                for (double x : v) sq += (x - mean) * (x - mean);
                want = static_cast<std::int32_t>(sq / static_cast<double>(n) * 4096.0);
            }
            // One count of slack: a tiny rounding difference in the double sum can move the
            // truncated integer by one.
            ASSERT_NEAR(b.ch(ch::variance)[i], want, 1) << "source " << c.source << " sample " << i;
        }
        EXPECT_EQ(b.copy(ch::variance_sm), reference_smooth(b.copy(ch::variance), 20, 1));
    }
    // The magnetometer magnitude of the variance source subtracts the hard-iron offsets.
    SplitBench b(3);
    // The offset is in raw channel counts and is taken off before scaling: (4196 - 100) / 4096 =
    // 1.0.
    b.ch(3)[0] = 4096 + 100;
    b.wb.derived.magxoff = 100;
    EXPECT_DOUBLE_EQ(source_value(b.wb.store, variance_sources()[2], 0, b.wb.derived, true), 1.0);
}

TEST(Ppam, CubicOfTheSourceOrTheConstantBelowTheMinimum) {
    SplitBench b(500);
    b.fill(ch::vedba_sm, testing::noisy(50, 2000, 1500));
    b.fill(ch::pitch_sm, [](std::int64_t i) { return (static_cast<double>(i) - 250.0) * 180.0; });  // -90 .. 90 deg
    struct Case { bool invert; double a, b, c, d, minimum, constant; };
    // The first case puts samples 0 to 2 (-90, -89.64 and -89.28 degrees) under the minimum of
    // -89. The second turns the sign, so pitches above 20 degrees get the constant. The third has
    // a minimum no pitch reaches, so the constant applies throughout.
    const Case cases[] = {{false, 0.0001, -0.002, 0.01, 0.05, -89, 0.3}, {true, 0, 0.001, 0, 0, -20, 0.1},
                          {false, 0, 0, 0, 0, 1000, 0.25}};
    for (const Case& c : cases) {
        PpamSettings s;
        s.source_index = 39;  // "Pitch smoothed", channel 67 / 500
        s.invert = c.invert; s.a = c.a; s.b = c.b; s.c = c.c; s.d = c.d; s.minimum = c.minimum; s.constant = c.constant;
        calculate_pam(b.wb.store, s, b.wb.derived);
        for (std::int64_t i = 0; i < b.n(); ++i) {
            double x = b.ch(ch::pitch_sm)[i] / 500.0;
            if (c.invert) x = -x;
            const double base = b.ch(ch::vedba_sm)[i] / 4096.0;
            // Here b belongs to the square and a to the cube. For the first case at 9 degrees,
            // -0.162 + 0.0729 + 0.09 + 0.05 = 0.0509 is taken off the base.
            const double y = x >= c.minimum ? base - (c.b * x * x + c.a * x * x * x + c.c * x + c.d) : base - c.constant;
            // Compared exactly, so even the order of the terms above matters: another order can
            // change the last bit and with it the truncated integer.
            ASSERT_EQ(b.ch(ch::ppam)[i], static_cast<std::int32_t>(y * 4096.0)) << i;
        }
    }
}

TEST(Ppam, BoxesFallBackAndSmoothingIsClamped) {
    SplitBench b(300);
    b.fill(ch::vedba_sm, [](auto) { return 4096; });
    ControlModel& c = b.wb.controls;
    c.set_text("pam_ax3_tb", "abc");
    c.set_text("pam_minimum_pitch_tb", "-89");
    c.set_text("ppam_smoothing_tb", "999");
    calculate_pam_actual(b.wb);
    // Text that is no number is replaced by 0 in the box itself, and the smoothing of 999 is cut
    // to 200 in the box, the mirror and the smoothed channel alike.
    EXPECT_EQ(c.text("pam_ax3_tb"), "0");
    EXPECT_EQ(c.text("ppam_smoothing_tb"), "200");
    EXPECT_EQ(b.wb.mirrors.ppam_smoothing_slider_val, 200);
    // Equal to the flat base of 4096, so nothing was subtracted at this sample.
    EXPECT_EQ(b.ch(ch::ppam)[10], 4096);
    EXPECT_EQ(b.copy(ch::ppam_sm), reference_smooth(b.copy(ch::ppam), 200, 1));
}

// A window slider moved by the user shows its new window in the box beside it, and the
// channels are worked out with that window.
TEST(ChannelReactions, WindowSlidersShowTheirValueInTheirBox) {
    struct Case {
        const char* slider;
        const char* box;
        int value;
        // A pointer to member lets one loop read a different mirror field for each slider.
        int ChannelMirrors::*mirror;
    };
    const Case cases[] = {
        {"ppam_smoothing_slider", "ppam_smoothing_tb", 17, &ChannelMirrors::ppam_smoothing_slider_val},
        {"magnetometer_smoothing", "magnetometer_smoothing_tb", 33, &ChannelMirrors::magnetometer_smoothing_val},
        {"angular_velocity_stepping_slider", "angular_velocity_stepping_tb", 7,
         &ChannelMirrors::angular_velocity_stepping_slider_val},
    };
    for (const Case& c : cases) {
        SplitBench b(400);
        b.fill(ch::acc_decoded_x, testing::noisy(11, 0, 4096));
        // Only the slider is set; the change pass has to carry the value to the box and the
        // mirror.
        b.wb.controls.set_value(c.slider, c.value);
        EXPECT_TRUE(channel_change_pass(b.wb)) << c.slider;
        EXPECT_EQ(b.wb.controls.text(c.box), std::to_string(c.value)) << c.slider;
        EXPECT_EQ(b.wb.mirrors.*c.mirror, c.value) << c.slider;
    }
}

}  // namespace
}  // namespace vekt
