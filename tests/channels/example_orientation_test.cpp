// The example recording loaded as a new user does ("Select data file", the "txt" entry, No to
// "Pebble Quilmar?", "Load data"): the magnetometer reaches the orientation channels, and the
// slow sensors are interpolated while "Interpolate undersampled data?" is ticked. Every expected
// value is computed here from the decoded channels with the published formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "fixtures/example_recording.h"
#include "fixtures/file_kind_writers.h"
#include "input/decode_layout.h"
#include "input/split_decoder.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/orientation_expectations.h"
#include "support/slow_sensor_expectations.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::string example_path() { return testing::example_recording_path().string(); }

void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    ASSERT_TRUE(wb.controls.enabled(button)) << button;
    def.on_click(wb);
}

// "Select data file" with the "txt" entry; the header pass asks "Pebble Quilmar?" and gets No.
void choose_example(TestBench& b) {
    b.fakes.files.choices.push_back({true, example_path(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(b.wb, "select_file_to_convert_button");
    ASSERT_TRUE(b.wb.controls.enabled("convertnow"));
}

void load_data(TestBench& b) {
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

// Back to the start pages ("Load new file"), the same file again, the tick as given, "Load data".
void reload_with_interpolation(TestBench& b, bool ticked) {
    press(b.wb, "reset_load_file_button");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Waiting);
    choose_example(b);
    b.wb.controls.set_checked("interpolate_cb", ticked);
    load_data(b);
}

std::vector<std::int32_t> channel(const Workbench& wb, int c) {
    return {wb.store.channel(c), wb.store.channel(c) + wb.store.target_events};
}

// The example's bytes decoded straight into a store: the readings as the logger held them.
ChannelStore held_decode(const Workbench& wb) {
    const std::vector<std::uint8_t> file = fixtures::make_example_recording();
    const DecodeConfig cfg = decode_config_from_layout(wb.input, 1.0, false, false);
    ChannelStore st;
    st.allocate(wb.store.target_events);
    st.target_events = wb.store.target_events;
    std::size_t pos = 1024;
    DecodeState ds;
    decode_logger_split(cfg, [&](std::uint8_t* dst, std::size_t n) {
        const std::size_t take = std::min(n, file.size() - pos);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
        pos += take;
        return take;
    }, st, ds);
    return st;
}

// Longest run of equal consecutive values over the interior of a channel.
std::int64_t longest_hold(const std::vector<std::int32_t>& v) {
    std::int64_t best = 0, run = 1;
    for (std::size_t i = 100; i + 100 < v.size(); ++i) {
        run = v[i] == v[i - 1] ? run + 1 : 1;
        best = std::max(best, run);
    }
    return best;
}

struct Expected {
    std::int64_t first = 0, last = 0;  // computed samples
    std::vector<Hpr> hpr;
    std::array<std::vector<std::int32_t>, 3> mag_sm;
};

Expected expected_orientation(const Workbench& wb, std::array<double, 3> off, int mag_w, int acc_w = 20) {
    Expected e;
    const std::int64_t T = wb.store.target_events;
    std::array<std::vector<std::int32_t>, 3> acc;
    for (int k = 0; k < 3; ++k) {
        acc[static_cast<std::size_t>(k)] = boxcar(channel(wb, 49 + k), acc_w);
        e.mag_sm[static_cast<std::size_t>(k)] = mag_smooth(channel(wb, 134 + k), off[static_cast<std::size_t>(k)], mag_w);
    }
    const std::int64_t margin = 2 * (std::max(acc_w, mag_w) / 2);
    e.first = margin;
    e.last = T - margin - 1;
    e.hpr.resize(static_cast<std::size_t>(T));
    for (std::int64_t i = e.first; i <= e.last; ++i) {
        const auto u = static_cast<std::size_t>(i);
        e.hpr[u] = vector_pair({acc[0][u] / 4096.0, acc[1][u] / 4096.0, acc[2][u] / 4096.0},
                               {e.mag_sm[0][u] / 4096.0, e.mag_sm[1][u] / 4096.0, e.mag_sm[2][u] / 4096.0});
    }
    return e;
}

// Compares the loaded orientation channels with the expectation; angles within two counts.
void expect_orientation(const Workbench& wb, const Expected& e) {
    const std::int64_t T = wb.store.target_events;
    std::int64_t bad_pitch = 0, bad_roll = 0, bad_heading = 0, bad_mag = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        for (int k = 0; k < 3; ++k) bad_mag += wb.store.at(108 + k, i) != e.mag_sm[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        if (i < e.first || i > e.last) {
            bad_pitch += wb.store.at(140, i) != 0;
            bad_roll += wb.store.at(61, i) != 0;
            bad_heading += wb.store.at(133, i) != 0;
            continue;
        }
        const Hpr& h = e.hpr[static_cast<std::size_t>(i)];
        bad_pitch += std::abs(wb.store.at(140, i) - std::trunc(h.pitch * 500.0)) > 2;
        bad_roll += std::abs(wb.store.at(61, i) - std::trunc(h.roll * 500.0)) > 2;
        double dh = std::abs(wb.store.at(133, i) - std::trunc(h.heading * 4096.0));
        dh = std::min(dh, 360.0 * 4096.0 - dh);
        bad_heading += dh > 2;
    }
    EXPECT_EQ(bad_mag, 0);
    EXPECT_EQ(bad_pitch, 0);
    EXPECT_EQ(bad_roll, 0);
    EXPECT_EQ(bad_heading, 0);
}

struct Span {
    double lo = 1e300, hi = -1e300;
};
// `turn`: angles taken into 0 .. 360 first, so values either side of +-180 stay together.
Span span(const Workbench& wb, int c, double scale, std::int64_t first, std::int64_t last, bool turn = false) {
    Span s;
    for (std::int64_t i = first; i <= last; ++i) {
        double v = wb.store.at(c, i) / scale;
        if (turn && v < 0) v += 360.0;
        s.lo = std::min(s.lo, v);
        s.hi = std::max(s.hi, v);
    }
    return s;
}

TEST(ExampleOrientation, PitchRollAndHeadingFollowTheDecodedSensors) {
    TestBench b;
    choose_example(b);
    load_data(b);
    const Workbench& wb = b.wb;
    const Expected e = expected_orientation(wb, {0, 0, 0}, 10);
    expect_orientation(wb, e);

    // The story of the recording: level rest, climbs at +12 degrees, descents at -10, legs that
    // head from 30 round to 330 degrees.
    const Span pitch = span(wb, 140, 500.0, e.first, e.last), roll = span(wb, 61, 500.0, e.first, e.last, true),
               heading = span(wb, 133, 4096.0, e.first, e.last);
    EXPECT_GT(pitch.hi - pitch.lo, 15.0);
    EXPECT_GT(roll.hi - roll.lo, 5.0);
    EXPECT_GT(heading.hi - heading.lo, 250.0);
    std::printf("pitch %.2f .. %.2f, roll (0..360) %.2f .. %.2f, heading %.2f .. %.2f degrees\n", pitch.lo, pitch.hi, roll.lo,
                roll.hi, heading.lo, heading.hi);

    // Everything computed from them moves too.
    for (int c : {67, 68, 69, 114, 119, 160}) {
        const Span s = span(wb, c, 1.0, e.first + 100, e.last - 100);
        EXPECT_LT(s.lo, s.hi) << "channel " << c;
    }

    // The normalised magnetometer is the smoothed one as a unit vector; 83-85 and 137 are the
    // decoded magnetometer without (zero) offsets and its length.
    for (std::int64_t i : {std::int64_t{500}, std::int64_t{6000}, std::int64_t{wb.store.target_events} - 500}) {
        const double x = wb.store.at(108, i), y = wb.store.at(109, i), z = wb.store.at(110, i);
        const double l = std::sqrt(x * x + y * y + z * z);
        EXPECT_EQ(wb.store.at(73, i), static_cast<std::int32_t>(std::trunc(x / l * 4096.0))) << i;
        EXPECT_EQ(wb.store.at(75, i), static_cast<std::int32_t>(std::trunc(z / l * 4096.0))) << i;
        double s2 = 0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(wb.store.at(83 + k, i), wb.store.at(3 + k, i));
            s2 += std::pow(wb.store.at(3 + k, i) / 4096.0, 2);
        }
        EXPECT_EQ(wb.store.at(137, i), static_cast<std::int32_t>(std::trunc(std::sqrt(s2) * 4096.0))) << i;
    }
}

// The animal's own story, as its generator tells it: at rest it lies or stands level (pitch 0, a
// few degrees of roll) facing 30, 75, 200 and 330 degrees, and stands nose-up by 4 degrees at
// the top of the hill. A second of each rest, averaged, reads the same angles within 3 degrees.
TEST(ExampleOrientation, RestingPosesReadAsTheAnimalStood) {
    TestBench b;
    choose_example(b);
    load_data(b);
    const Workbench& wb = b.wb;
    struct Pose {
        double seconds, heading, pitch, roll;
    };
    const Pose poses[] = {{20, 30, 0, 6}, {118, 75, 0, 3}, {240, 200, 4, 0}, {350, 330, 0, 8}};
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.seconds);
        double pitch = 0, roll = 0, hx = 0, hy = 0;
        const auto first = static_cast<std::int64_t>(p.seconds * 40);
        for (std::int64_t i = first; i < first + 40; ++i) {
            pitch += wb.store.at(140, i) / 500.0 / 40;
            roll += wb.store.at(61, i) / 500.0 / 40;
            const double h = wb.store.at(133, i) / 4096.0 * std::numbers::pi / 180;
            hx += std::cos(h);
            hy += std::sin(h);
        }
        double heading = std::atan2(hy, hx) * 180 / std::numbers::pi;
        if (heading < 0) heading += 360;
        EXPECT_NEAR(pitch, p.pitch, 3);
        EXPECT_NEAR(roll, p.roll, 3);
        EXPECT_NEAR(std::remainder(heading - p.heading, 360.0), 0, 3);
    }
}

TEST(ExampleOrientation, TypedMagnetometerOffsetsAndTheSmoothingSliderReachTheHeading) {
    TestBench b;
    choose_example(b);
    load_data(b);
    Workbench& wb = b.wb;
    // Offsets typed into the boxes and applied with "Set using above values"; an unparsable box
    // reads 0 and shows it.
    wb.controls.set_text("geomag_offset_x_tb", "120");
    wb.controls.set_text("geomag_offset_y_tb", "-75.5");
    wb.controls.set_text("geomag_offset_z_tb", "abc");
    press(wb, "geomag_offset_set_button");
    EXPECT_EQ(wb.controls.text("geomag_offset_z_tb"), "0");
    for (std::int64_t i : {std::int64_t{100}, std::int64_t{7000}}) {
        EXPECT_EQ(wb.store.at(83, i), wb.store.at(3, i) - 120);
        EXPECT_EQ(wb.store.at(84, i), static_cast<std::int32_t>(std::trunc(wb.store.at(4, i) + 75.5)));
        EXPECT_EQ(wb.store.at(85, i), wb.store.at(5, i));
    }
    expect_orientation(wb, expected_orientation(wb, {120, -75.5, 0}, 10));

    // The smoothing slider moved; the next pass of the main loop recomputes 108-110 and the
    // heading, and the box shows the new window.
    wb.controls.set_value("magnetometer_smoothing", 31);
    run_pipeline(wb, 2);
    EXPECT_EQ(wb.controls.text("magnetometer_smoothing_tb"), "31");
    expect_orientation(wb, expected_orientation(wb, {120, -75.5, 0}, 31));

    // A fresh load applies the offsets in the boxes again.
    reload_with_interpolation(b, true);
    expect_orientation(wb, expected_orientation(wb, {120, -75.5, 0}, 31));
}

TEST(ExampleOrientation, MedianChannelsAndTheMedianSourceOfTheNormalisedMagnetometer) {
    TestBench b;
    choose_example(b);
    b.wb.controls.set_text("median_filter_window", "6");  // even: raised to 7
    load_data(b);
    Workbench& wb = b.wb;
    EXPECT_EQ(wb.controls.text("median_filter_window"), "7");
    const std::int64_t T = wb.store.target_events;
    auto median7 = [&](int c, std::int64_t i) {
        std::vector<std::int32_t> w;
        for (std::int64_t k = i - 3; k <= i + 3; ++k) w.push_back(wb.store.at(c, k));
        std::sort(w.begin(), w.end());
        return w[3];
    };
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4000}, T - 4, T - 3}) {
        const bool inside = i >= 3 && i <= T - 4;
        EXPECT_EQ(wb.store.at(52, i), inside ? median7(7, i) : 0) << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(wb.store.at(53 + k, i), inside ? median7(3 + k, i) : 0) << i;
    }
    // "Norm median mag" chosen: 73-75 are the medians minus the offsets as a unit vector.
    wb.controls.set_text("geomag_offset_x_tb", "50");
    press(wb, "geomag_offset_set_button");
    wb.controls.set_selected("combo_data_set_norm_raw_or_smooth", 2);
    run_pipeline(wb, 2);
    for (std::int64_t i : {std::int64_t{1000}, std::int64_t{9000}}) {
        const double x = wb.store.at(53, i) - 50.0, y = wb.store.at(54, i), z = wb.store.at(55, i);
        const double l = std::sqrt(x * x + y * y + z * z);
        EXPECT_EQ(wb.store.at(73, i), static_cast<std::int32_t>(std::trunc(x / l * 4096.0))) << i;
        EXPECT_EQ(wb.store.at(74, i), static_cast<std::int32_t>(std::trunc(y / l * 4096.0))) << i;
    }
}

TEST(ExampleOrientation, SlowSensorsAreInterpolatedWhileTickedAndHeldWhenNot) {
    TestBench b;
    choose_example(b);
    ASSERT_TRUE(b.wb.controls.visible("interpolate_cb"));
    ASSERT_TRUE(b.wb.controls.checked("interpolate_cb"));
    load_data(b);
    const Workbench& wb = b.wb;
    const ChannelStore held = held_decode(wb);
    std::array<std::vector<std::int32_t>, 8> v;
    std::array<std::vector<std::int32_t>, 3> copy;
    for (int c = 3; c <= 7; ++c) v[static_cast<std::size_t>(c)] = {held.channel(c), held.channel(c) + held.target_events};
    for (int k = 0; k < 3; ++k) copy[static_cast<std::size_t>(k)] = {held.channel(134 + k), held.channel(134 + k) + held.target_events};
    interpolate_54(v, copy);
    for (int c = 3; c <= 7; ++c) EXPECT_EQ(channel(wb, c), v[static_cast<std::size_t>(c)]) << "channel " << c;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(channel(wb, 134 + k), copy[static_cast<std::size_t>(k)]) << "channel " << 134 + k;
    // No step holds: the magnetometer moves on every sample of a turn, and temperature and
    // pressure never hold for a whole reading interval (8 samples) where they change.
    for (int c : {3, 4, 5}) EXPECT_LT(longest_hold(channel(wb, c)), longest_hold(v[3]) + 100) << c;
    const std::vector<std::int32_t> climb = channel(wb, 7);  // the climb: pressure falls steadily
    EXPECT_LT(longest_hold(std::vector<std::int32_t>(climb.begin() + 5200, climb.begin() + 6400)), 8);

    // Unticked through the control model and loaded again: the readings are held.
    reload_with_interpolation(b, false);
    for (int c : {3, 4, 5, 6, 7, 134, 135, 136})
        EXPECT_EQ(channel(wb, c), std::vector<std::int32_t>(held.channel(c), held.channel(c) + held.target_events))
            << "channel " << c;
    const std::vector<std::int32_t> held_climb = channel(wb, 7);
    EXPECT_GE(longest_hold(std::vector<std::int32_t>(held_climb.begin() + 5200, held_climb.begin() + 6400)), 8);
    // The orientation still follows the (held) magnetometer.
    expect_orientation(wb, expected_orientation(wb, {0, 0, 0}, 10));

    // Ticked again: interpolated again.
    reload_with_interpolation(b, true);
    EXPECT_EQ(channel(wb, 7), v[7]);
}

TEST(ExamplePressure, ChangeOverTheStepIsNeverMeasuredFromTheSmoothingEdge) {
    TestBench b;
    choose_example(b);
    load_data(b);
    const Workbench& wb = b.wb;
    const std::int64_t T = wb.store.target_events;
    const std::int64_t k = 40, h = 7 / 2;  // default step and pressure window
    const std::vector<std::int32_t> p = channel(wb, 32), alt = channel(wb, 33);
    for (std::int64_t i = 0; i < T - k; ++i) {
        const bool both_smoothed = i >= h && i + k <= T - h - 1;
        const auto u = static_cast<std::size_t>(i), uk = static_cast<std::size_t>(i + k);
        EXPECT_EQ(wb.store.at(34, i), both_smoothed ? p[uk] - p[u] : 0) << i;
        EXPECT_EQ(wb.store.at(35, i), both_smoothed ? alt[uk] - alt[u] : 0) << i;
        if (HasFailure()) break;
    }
    // Nowhere near a whole pressure: the animal climbs at most 0.7 m/s (under 0.1 mbar a second).
    const Span change = span(wb, 34, 100000.0, 0, T - 1);
    EXPECT_LT(std::max(std::abs(change.lo), std::abs(change.hi)), 1.0);
}

TEST(LoadSettings, UnparsableAccelerationDivisorDividesByOneG) {
    // A vekt container's acceleration is divided by "Divide acc column data by this value:";
    // text that is no number divides by 9.81, a number by itself.
    struct Case {
        const char* typed;
        double divisor;
    };
    for (const Case& c : {Case{"not a number", 9.81}, Case{"2", 2.0}}) {
        TestBench b;
        TempDir dir;
        const std::string path = write_vekt(dir, "a.vekt", 30);
        ASSERT_TRUE(choose_file_kind(b, path, entry_vekt));
        b.wb.controls.set_text("scale_column_acc_tb", c.typed);
        load_data(b);
        for (std::int64_t i = 0; i < 30; ++i)
            EXPECT_EQ(b.wb.store.at(49, i), static_cast<std::int32_t>(std::trunc(vekt_channel_value(0, i) / c.divisor)))
                << c.typed << " " << i;
    }
}

TEST(LoadSettings, TimeAndDateSetIsOfferedForConvertedFilesOnly) {
    TestBench b;
    TempDir dir;
    EXPECT_FALSE(b.wb.controls.enabled("offset_set"));
    choose_example(b);
    load_data(b);
    EXPECT_FALSE(b.wb.controls.enabled("offset_set"));  // a logger file: not offered
    press(b.wb, "reset_load_file_button");
    run_pipeline(b.wb);
    ASSERT_TRUE(choose_file_kind(b, write_raw(dir, "s.raw", 'S', 50), entry_raw));
    load_data(b);
    EXPECT_TRUE(b.wb.controls.enabled("offset_set"));
}

TEST(ExampleLoadSettings, MetresChoiceIsShownAfterALoadAndReachesItsMirror) {
    TestBench b;
    EXPECT_FALSE(b.wb.controls.visible("disp_press_metres"));
    choose_example(b);
    load_data(b);
    Workbench& wb = b.wb;
    EXPECT_TRUE(wb.controls.visible("disp_press_metres"));
    EXPECT_EQ(wb.controls.table().at("disp_press_metres").caption, "Metres?");
    wb.controls.set_checked("disp_press_metres", true);
    run_pipeline(wb, 2);
    EXPECT_TRUE(wb.mirrors.disp_press_metres_val);
}

}  // namespace
}  // namespace vekt::testing
