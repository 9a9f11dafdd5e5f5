/*
 * Checks the smoothed pressure, pressure difference, altitude, change and analogue channels,
 * together with the click handlers and the change pass that recompute them. A test typically fills
 * the raw channels of a SplitBench, sets mirrors or controls, runs the calculation directly or
 * through a handler, and compares the stored samples with a reference smoothing or the direct
 * altitude formula. Raw pressures are in units of 1/100000 mbar, so 1000 mbar is stored as
 * 100000000.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "channel_fixture.h"
#include "app/channels/channel_handlers.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "channels/fixed_point.h"
#include "channels/pressure.h"

namespace vekt {
namespace {

using testing::reference_smooth;
using testing::SplitBench;

TEST(PressureChannels, EveryChannelFollowsThePerSampleFormula) {
    struct Case { int window, delta; double p0; };
    // The last row has a step of 0, where a change is a sample minus itself and so 0 throughout.
    const Case cases[] = {{7, 40, 1000}, {20, 1, 1013}, {3, 0, 950}};
    for (const Case& c : cases) {
        SplitBench b(1000);
        b.fill(ch::pressure, testing::noisy(70, 98000000, 2000000));   // about 980 mbar
        b.fill(ch::pressure2, testing::noisy(71, 97000000, 2000000));
        // A marker value put in before the calculation, so that samples it leaves alone can be
        // told from samples it writes.
        b.fill(ch::altitude_sm, [](auto) { return -7; });
        // The calculation takes its window and step from the mirrors, so setting them here is
        // enough and no control handler has to run.
        ChannelMirrors& m = b.wb.mirrors;
        m.pressure_smoothing_slider_val = c.window;
        m.alt_press_delta_step_tb_val = c.delta;
        smooth_pressure_with(b.wb.store, m, b.wb.derived, c.p0);
        const auto p1 = reference_smooth(b.copy(ch::pressure), c.window, 1);
        EXPECT_EQ(b.copy(ch::pressure_sm), p1);
        EXPECT_EQ(b.copy(ch::pressure2_sm), reference_smooth(b.copy(ch::pressure2), c.window, 1));
        const int h = c.window / 2;
        for (std::int64_t i = 0; i < b.n(); ++i) {
            const auto iu = static_cast<std::size_t>(i);
            // Only samples with a full half window on both sides are computed. With a window of 7,
            // h is 3 and samples 3 to 996 of the 1000 qualify; with 20, h is 10 and the range is
            // 10 to 989.
            if (i < h || i > b.n() - h - 1) {
                ASSERT_EQ(b.ch(ch::altitude_sm)[i], -7);  // the edges keep their earlier values
                continue;
            }
            ASSERT_EQ(b.ch(ch::pressure_diff)[i], p1[iu] - b.ch(ch::pressure2_sm)[i]);
            // The factor 100000 brings the ground pressure into channel units, and the result is
            // in centimetres. For a sample of 98000000 and p0 of 1000 the ratio is 0.98, which
            // gives about 17010 cm, or 170 m. The cast below drops the fraction.
            const double alt = (1.0 - std::pow(p1[iu] / (c.p0 * 100000.0), 0.190295)) * 4433000.0;
            ASSERT_EQ(b.ch(ch::altitude_sm)[i], static_cast<std::int32_t>(alt)) << i;
        }
        // The difference is smoothed with a fixed window of 7, whatever the pressure window is.
        EXPECT_EQ(b.copy(ch::pressure_diff_sm), reference_smooth(b.copy(ch::pressure_diff), 7, 1));
        // A change is measured between two smoothed samples only; one that would reach into the
        // unsmoothed edge (0 pressure) holds 0 instead of a jump by the whole pressure.
        for (std::int64_t i = 0; i + c.delta < b.n(); ++i) {
            // Both ends of the step must be smoothed samples. With a window of 7 and a step of 40,
            // that holds for i from 3 to 956, since 956 + 40 is 996; samples 957 to 959 must hold
            // 0.
            const bool inside = i >= h && i + c.delta <= b.n() - h - 1;
            ASSERT_EQ(b.ch(ch::pressure_change)[i],
                      inside ? b.ch(ch::pressure_sm)[i + c.delta] - b.ch(ch::pressure_sm)[i] : 0) << i;
            ASSERT_EQ(b.ch(ch::altitude_change)[i],
                      inside ? b.ch(ch::altitude_sm)[i + c.delta] - b.ch(ch::altitude_sm)[i] : 0) << i;
        }
    }
}

// Long runs of close pressures (where most altitudes come from a series around an exactly computed
// one) store exactly the altitude of the direct formula, across thousands of whole-centimetre
// steps, at jumps, and at zero, negative and huge pressures.
TEST(PressureChannels, AltitudeOfEverySampleEqualsTheDirectFormula) {
    struct Case { double p0; std::function<double(std::int64_t)> pressure; };
    // The third row wraps every 7000 samples, climbing from -300000 through 0 at sample 10 to
    // 209670000 against a ground pressure of only 100000 units. The fourth starts at 2100000000,
    // close to the 32-bit limit of 2147483647.
    const Case cases[] = {
        {1000, [](std::int64_t i) { return 98000000.0 + 7.0 * static_cast<double>(i); }},
        {1013, [](std::int64_t i) { return 101300000.0 - 3.0 * static_cast<double>(i) + ((i / 5000) % 2) * 3000000.0; }},
        {1, [](std::int64_t i) { return static_cast<double>((i % 7000) - 10) * 30000.0; }},
        {950, [](std::int64_t i) { return 2100000000.0 - 1000.0 * static_cast<double>(i); }},
    };
    for (const Case& c : cases) {
        SplitBench b(200000);
        b.fill(ch::pressure, c.pressure);
        ChannelMirrors& m = b.wb.mirrors;
        m.pressure_smoothing_slider_val = 1;  // the altitude of the pressure itself
        smooth_pressure_with(b.wb.store, m, b.wb.derived, c.p0);
        // A window of 1 has a half window of 0, so there are no edges to skip and the comparison
        // covers the whole split.
        for (std::int64_t i = 0; i < b.n(); ++i)
            ASSERT_EQ(b.ch(ch::altitude_sm)[i], to_channel(pressure_altitude_cm(b.ch(ch::pressure)[i], c.p0)))
                << c.p0 << " " << i;
    }
}

TEST(PressureChannels, AltitudeIsZeroAtTheGroundPressure) {
    // Equal pressures give a ratio of exactly 1, and 1 to any power is 1, so exact equality with 0
    // can be asked for.
    EXPECT_EQ(pressure_altitude_cm(100000000.0, 1000.0), 0.0);
    EXPECT_GT(pressure_altitude_cm(90000000.0, 1000.0), 0.0);
    EXPECT_NEAR(pressure_altitude_cm(90000000.0, 1000.0), 88000.0, 1000.0);  // about 880 m at 900 mbar
    SplitBench b(100);
    b.fill(ch::pressure, [](auto) { return 100000000; });
    smooth_pressure(b.wb);  // ground pressure "1000"
    EXPECT_EQ(b.ch(ch::altitude_sm)[50], 0);
}

TEST(PressureChannels, NegativeDeltaStepNeverLooksBeforeTheSplit) {
    SplitBench b(200);
    // A steady rise of 100 per sample makes the change show which step was used: one sample
    // forward gives 100, while thirty back would give -3000.
    b.fill(ch::pressure, [](std::int64_t i) { return 100000000.0 + static_cast<double>(i) * 100.0; });
    b.wb.controls.set_text("alt_press_delta_step_tb", "-30");
    b.wb.controls.set_text("pressure_smoothing_tb", "5");
    pressure_smoothing_set_Click(b.wb);
    EXPECT_EQ(b.ch(ch::pressure_change)[100], 100);  // treated as a step of one sample
}

TEST(PressureChannels, SmoothingBoxOutsideItsRangeChangesNothing) {
    SplitBench b(100);
    // Both texts are numbers outside the accepted range, so the slider stays at the 7 it had
    // before the clicks. The value 1 is just below 2, which is accepted further down.
    for (const char* text : {"1", "2500"}) {
        b.wb.controls.set_text("pressure_smoothing_tb", text);
        pressure_smoothing_set_Click(b.wb);
        EXPECT_EQ(b.wb.controls.value("pressure_smoothing_slider"), 7) << text;
    }
    // Unlike a number out of range, unreadable text is not refused: it is replaced by a valid
    // window, so the slider moves.
    b.wb.controls.set_text("pressure_smoothing_tb", "abc");  // unparsable reads 2
    pressure_smoothing_set_Click(b.wb);
    EXPECT_EQ(b.wb.controls.value("pressure_smoothing_slider"), 2);
    b.wb.controls.set_text("pressure_smoothing_tb", "30");
    pressure_smoothing_set_Click(b.wb);
    EXPECT_EQ(b.wb.controls.value("pressure_smoothing_slider"), 30);
}

TEST(PressureChannels, SubtractionOfAOneSplitDepthFileActsAtOnce) {
    SplitBench b(100);
    b.fill(ch::pressure, [](std::int64_t i) { return 2000000.0 + static_cast<double>(i); });
    b.wb.derived.facts.keller = true;
    b.wb.controls.set_text("pressure_subtract_tb", "5");
    pressure_subtract_set_button_Click(b.wb);
    // A 5 in the box takes 500000 channel units off every sample in place, which is why no reload
    // is requested. The minimum follows from sample 0: 2000000 - 500000 is 1500000.
    EXPECT_EQ(b.ch(ch::pressure)[10], 2000010 - 500000);
    EXPECT_FALSE(b.wb.requests.load_new_data);
    EXPECT_EQ(b.wb.derived.pressure_min, 1500000);
    // With more than one split the split is reloaded instead.
    b.wb.derived.facts.multi_split = true;
    // Unreadable text counts as 0 and the box is rewritten to show it, yet the reload is still
    // requested.
    b.wb.controls.set_text("pressure_subtract_tb", "x");
    pressure_subtract_set_button_Click(b.wb);
    EXPECT_EQ(b.wb.controls.text("pressure_subtract_tb"), "0");
    EXPECT_TRUE(b.wb.requests.load_new_data);
}

TEST(PressureChannels, DepthSwitchesSetTheLabel) {
    SplitBench b(10);
    Workbench& wb = b.wb;
    wb.controls.set_checked("pressure_is_depth_not_barometric_cb", true);
    channel_change_pass(wb);
    EXPECT_EQ(wb.derived.pressure_string, "Pressure bar");
    // The pass records the switch in the same flag that the subtraction test sets by hand.
    EXPECT_TRUE(wb.derived.facts.keller);
    wb.controls.set_checked("depth_is_metres_not_pressure_cb", true);
    channel_change_pass(wb);
    EXPECT_EQ(wb.derived.pressure_string, "Depth m");
    // Metres apply only while the depth switch is on, so clearing that switch alone must also
    // uncheck the metres box.
    wb.controls.set_checked("pressure_is_depth_not_barometric_cb", false);
    channel_change_pass(wb);
    EXPECT_EQ(wb.derived.pressure_string, "Pressure mbar");
    EXPECT_FALSE(wb.controls.checked("depth_is_metres_not_pressure_cb"));
}

TEST(PressureChannels, ExtremesForTheTracesAndTheDistanceSelection) {
    SplitBench b(50);
    b.fill(ch::pressure, [](std::int64_t i) { return 1000.0 * static_cast<double>(i); });
    b.fill(ch::vedba, [](std::int64_t i) { return 4096.0 * static_cast<double>(i % 5); });
    calculate_mean_pressure(b.wb.store, b.wb.derived);
    EXPECT_EQ(b.wb.derived.pressure_max, 48000);  // the last sample is not looked at
    EXPECT_EQ(b.wb.derived.pressure_centre, 24000);
    // Unlike the call above, this one includes the last sample, whose 49000 gives the 0.49 below.
    calculate_min_max_pressure(b.wb.store, b.wb.derived);
    EXPECT_DOUBLE_EQ(b.wb.derived.maxminarray[3], 0.49);   // channel 7 / 100000
    EXPECT_DOUBLE_EQ(b.wb.derived.maxminarray[9], 50.0);   // the sample count
    EXPECT_DOUBLE_EQ(b.wb.derived.maxminarray[11], 4.0);   // channel 9 / 4096
}

TEST(AnalogueChannel, SmoothedWithItsWindowThroughSetAndTheSlider) {
    SplitBench b(300);
    b.fill(ch::analogue, testing::noisy(80, 500, 400));
    // A window that is too large is cut to 200 and the box rewritten, whereas the pressure box
    // refuses such a value.
    b.wb.controls.set_text("analogue_smoothing_tb", "500");
    analogue_smoothing_set_Click(b.wb);
    EXPECT_EQ(b.wb.controls.text("analogue_smoothing_tb"), "200");
    EXPECT_EQ(b.copy(ch::analog_sm), reference_smooth(b.copy(ch::analogue), 200, 1));
    b.wb.controls.set_value("analogue_smoothing_slider", 9);
    channel_change_pass(b.wb);
    // The new window is applied to the raw channel again, not on top of the result smoothed with
    // 200.
    EXPECT_EQ(b.copy(ch::analog_sm), reference_smooth(b.copy(ch::analogue), 9, 1));
}

TEST(PressureReactions, PressureWindowRecomputesInOneChangePass) {
    SplitBench b(500);
    b.fill(ch::pressure, testing::noisy(81, 100000000, 3000000));
    // Only the slider is moved. The single pass that follows has to notice it, smooth with the new
    // window and copy the value into the text box.
    b.wb.controls.set_value("pressure_smoothing_slider", 25);
    EXPECT_TRUE(channel_change_pass(b.wb));
    EXPECT_EQ(b.copy(ch::pressure_sm), reference_smooth(b.copy(ch::pressure), 25, 1));
    EXPECT_EQ(b.wb.controls.text("pressure_smoothing_tb"), "25");
}

}  // namespace
}  // namespace vekt
