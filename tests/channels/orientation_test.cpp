#include <gtest/gtest.h>

#include <cmath>

#include "channel_fixture.h"
#include "app/channels/channel_handlers.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "channels/fixed_point.h"
#include "channels/orientation.h"

namespace vekt {
namespace {

using testing::SplitBench;

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180.0;

// Body-frame components of a north-east-down vector for yaw psi, pitch theta, roll phi (degrees).
std::array<double, 3> body(double psi, double theta, double phi, std::array<double, 3> ned) {
    const double cps = std::cos(psi * rad), sps = std::sin(psi * rad), ct = std::cos(theta * rad),
                 st = std::sin(theta * rad), cp = std::cos(phi * rad), sp = std::sin(phi * rad);
    const double R[3][3] = {{ct * cps, sp * st * cps - cp * sps, cp * st * cps + sp * sps},
                            {ct * sps, sp * st * sps + cp * cps, cp * st * sps - sp * cps},
                            {-st, sp * ct, cp * ct}};
    std::array<double, 3> b{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) b[static_cast<std::size_t>(i)] += R[j][i] * ned[static_cast<std::size_t>(j)];
    return b;
}

double angle_gap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

struct Pose { double psi, theta, phi; };

// A logger held still at `pose`: accelerometer (specific force, 1 g up) into the compass
// acceleration channels, the field (north and down) into the smoothed and normalised
// magnetometer channels. `slot` maps the physical x, y, z onto channel offsets, `flip` negates a
// physical axis in the data.
void hold_still(SplitBench& b, Pose p, std::array<int, 3> slot = {0, 1, 2}, std::array<int, 3> flip = {1, 1, 1}) {
    const auto a = body(p.psi, p.theta, p.phi, {0, 0, -1});
    const auto m = body(p.psi, p.theta, p.phi, {1, 0, 0.5});
    for (int k = 0; k < 3; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        const int s = slot[ku];
        b.fill(ch::compass_acc_x + s, [&](auto) { return a[ku] * flip[ku] * 32768.0; });
        b.fill(ch::mag_sm_x + s, [&](auto) { return m[ku] * flip[ku] * 32768.0; });
        b.fill(ch::mag_norm_x + s, [&](auto) { return m[ku] * flip[ku] * 32768.0; });
    }
}

void run_heading(SplitBench& b) {
    calculate_magnetic_heading(b.wb);
}

// Pitch, roll and heading stored at sample i, in degrees.
std::array<double, 3> hpr(SplitBench& b, std::int64_t i) {
    return {b.ch(ch::heading)[i] / 4096.0, b.ch(ch::pitch)[i] / 500.0, b.ch(ch::roll)[i] / 500.0};
}

TEST(VectorPairOrientation, KnownStaticPosesWithEveryAxisAndSignChoice) {
    const Pose poses[] = {{0, 0, 0}, {90, 0, 0}, {200, 0, 0}, {0, 30, 0}, {0, 0, 30}, {45, 20, -25}, {300, -40, 60}};
    struct Choice { std::array<int, 3> slot; std::array<int, 3> flip; };
    const Choice choices[] = {{{0, 1, 2}, {1, 1, 1}}, {{1, 0, 2}, {1, 1, 1}}, {{2, 0, 1}, {1, 1, 1}},
                              {{0, 1, 2}, {-1, 1, 1}}, {{0, 2, 1}, {1, -1, 1}}};
    for (const Choice& c : choices) {
        for (const Pose& p : poses) {
            SplitBench b(60);
            hold_still(b, p, c.slot, c.flip);
            ChannelMirrors& m = b.wb.mirrors;
            m.mag_heading_pitch_combo_val = c.slot[0];
            m.mag_heading_roll_combo_val = c.slot[1];
            m.compass_4_neg_val = c.flip[0];
            m.compass_5_neg_val = c.flip[1];
            m.mag_heading_combo1_val = c.slot[0];
            m.mag_heading_combo2_val = c.slot[1];
            m.mag_heading_combo3_val = c.slot[2];
            m.compass_1_neg_val = -c.flip[0];
            m.compass_2_neg_val = -c.flip[1];
            m.compass_3_neg_val = -c.flip[2];
            run_heading(b);
            SCOPED_TRACE(::testing::Message() << "pose " << p.psi << "/" << p.theta << "/" << p.phi << " slots "
                                              << c.slot[0] << c.slot[1] << c.slot[2] << " flip x " << c.flip[0]);
            // Heading runs against the yaw with these default magnetometer signs; roll is stored
            // with the opposite sign of the yaw-pitch-roll angle.
            const auto o = hpr(b, 30);
            EXPECT_LT(angle_gap(o[0], -p.psi), 0.02);
            EXPECT_NEAR(o[1], p.theta, 0.02);
            EXPECT_NEAR(o[2], -p.phi, 0.02);
            // The edge margin (compass window 20) stays 0.
            EXPECT_EQ(b.ch(ch::pitch)[19], 0);
            EXPECT_EQ(b.ch(ch::heading)[40], 0);
        }
    }
}

TEST(TiltOrientation, PoseAnglesAndSignChoices) {
    struct Case { Pose pose; int pitch_sign; bool pitch_invert, roll_invert; double heading, pitch, roll; };
    const Case cases[] = {
        {{0, 0, 0}, 1, false, false, 0, 0, 0},       {{90, 0, 0}, 1, false, false, 270, 0, 0},
        {{0, 30, 0}, 1, false, false, 0, -30, 0},    {{0, 30, 0}, -1, false, false, 0, 30, 0},
        {{0, 30, 0}, 1, true, false, 0, 30, 0},      {{0, 0, 30}, 1, false, false, 0, 0, 30},
        {{0, 0, 30}, 1, false, true, 0, 0, -30},     {{0, 50, 0}, 1, false, false, 0, -50, 0},
        {{270, 0, 0}, 1, false, false, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SplitBench b(60);
        hold_still(b, c.pose);
        b.wb.derived.lq = false;
        b.wb.mirrors.compass_4_neg_val = c.pitch_sign;
        b.wb.mirrors.mag_compass_final_pitch_invert_cb_val = c.pitch_invert;
        b.wb.mirrors.mag_compass_final_roll_invert_cb_val = c.roll_invert;
        run_heading(b);
        const auto o = hpr(b, 25);
        SCOPED_TRACE(::testing::Message() << c.pose.psi << "/" << c.pose.theta << "/" << c.pose.phi);
        EXPECT_LT(angle_gap(o[0], c.heading), 0.05);
        EXPECT_NEAR(o[1], c.pitch, 0.02);
        EXPECT_NEAR(o[2], c.roll, 0.02);
    }
}

TEST(TiltOrientation, FinalPitchInvertInvertsThePitchOffsetToo) {
    // The offset is typed and set, the invert box ticked through the control model; the stored
    // pitch is (pitch + offset) x -1. (The tilt formula is chosen by a key not built yet.)
    struct Case { double offset; bool invert; double pitch; };
    for (const Case& c : {Case{5, false, -25}, Case{5, true, 25}, Case{-3, true, 33}, Case{0, true, 30}}) {
        SplitBench b(60);
        hold_still(b, {0, 30, 0});
        b.wb.derived.lq = false;
        b.wb.controls.set_text("compass_heading_pitch_offset_tb", number_text(c.offset));
        b.wb.controls.table().at("CB1_pitch_offset_button").on_click(b.wb);
        b.wb.controls.set_checked("mag_compass_final_pitch_invert_cb", c.invert);
        channel_change_pass(b.wb);
        EXPECT_NEAR(hpr(b, 30)[1], c.pitch, 0.02) << c.offset << " " << c.invert;
    }
}

TEST(TiltOrientation, NoFieldKeepsThePreviousHeadingAndStoresNoGarbage) {
    SplitBench b(60);
    hold_still(b, {90, 0, 0});
    for (int k = 0; k < 3; ++k)
        for (std::int64_t i = 30; i < 60; ++i) b.ch(ch::mag_norm_x + k)[i] = 0;
    for (int k = 0; k < 3; ++k) b.ch(ch::compass_acc_x + k)[35] = 0;  // no gravity either
    b.wb.derived.lq = false;
    run_heading(b);
    EXPECT_NEAR(hpr(b, 29)[0], 270, 0.05);
    EXPECT_NEAR(hpr(b, 30)[0], 270, 0.05);
    EXPECT_NEAR(hpr(b, 35)[0], 270, 0.05);
    EXPECT_EQ(b.ch(ch::pitch)[35], 0);
}

TEST(AngleSmoothing, HeadingAndRollAreSmoothedOnTheCircle) {
    SplitBench b(200);
    b.fill(ch::heading, [](std::int64_t i) { return (i % 2 ? 350.0 : 10.0) * 4096.0; });
    b.fill(ch::roll, [](std::int64_t i) { return (i % 2 ? 179.0 : -179.0) * 500.0; });
    calculate_heading_smoothing(b.wb.store, b.wb.mirrors, b.wb.derived);
    for (std::int64_t i = 3; i < 197; ++i) ASSERT_LT(angle_gap(b.ch(ch::heading_sm)[i] / 4096.0, 0.0), 1.5) << i;
    EXPECT_EQ(b.ch(ch::heading_sm)[2], b.ch(ch::heading_sm)[3] == 0 ? 0 : b.ch(ch::heading_sm)[2]);
    EXPECT_EQ(b.ch(ch::heading_sm)[199], 0);

    calculate_roll_smoothing(b.wb.store, b.wb.mirrors, b.wb.derived);  // linear by default
    EXPECT_NEAR(b.ch(ch::roll_sm)[100] / 500.0, 0.0, 26.0);
    b.wb.derived.trace_rows.rows[9].circular = 1;
    calculate_roll_smoothing(b.wb.store, b.wb.mirrors, b.wb.derived);
    EXPECT_LT(angle_gap(b.ch(ch::roll_sm)[100] / 500.0, 180.0), 1.5);
}

TEST(AngleSmoothing, LinearRollAndPitchFollowTheirWindows) {
    SplitBench b(300);
    b.fill(ch::roll, testing::noisy(60, 0, 40000));
    b.fill(ch::pitch, testing::noisy(61, 0, 40000));
    b.wb.mirrors.roll_smoothing_val = 6;
    b.wb.derived.trace_rows.rows[9].repeats = 2;
    calculate_roll_smoothing(b.wb.store, b.wb.mirrors, b.wb.derived);
    // Two passes, even window kept one-sided in each pass.
    std::vector<std::int32_t> src = b.copy(ch::roll), dst(300, 0);
    for (int p = 0; p < 2; ++p) {
        for (std::int64_t i = 3; i <= 296; ++i) {
            float s = 0;
            for (std::int64_t k = -3; k < 3; ++k) s += static_cast<float>(src[static_cast<std::size_t>(i + k)]);
            dst[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(s / 6.0f);
        }
        src = dst;
    }
    for (std::size_t i = 0; i < 300; ++i) ASSERT_NEAR(b.ch(ch::roll_sm)[i], dst[i], 1) << i;
    b.wb.mirrors.pitch_smoothing_val = 11;
    calculate_pitch_smoothing(b.wb);
    EXPECT_EQ(b.copy(ch::pitch_sm), testing::reference_smooth(b.copy(ch::pitch), 11, 1));
}

// The linear roll smoothing of a long split on all cores: each pass the truncated mean of the
// window (i - 3 .. i + 2 for the window of 6), the samples within 3 of either end 0, the second
// pass smoothing the first with its zero edges.
TEST(AngleSmoothing, LinearRollOfALongSplitOnAllCores) {
    testing::ThreadsVariable v("8");
    constexpr std::int64_t n = 200'000;
    SplitBench b(n);
    b.fill(ch::roll, testing::noisy(62, 0, 60000));
    b.wb.mirrors.roll_smoothing_val = 6;
    b.wb.derived.trace_rows.rows[9].repeats = 2;
    calculate_roll_smoothing(b.wb.store, b.wb.mirrors, b.wb.derived);
    std::vector<std::int32_t> src = b.copy(ch::roll), dst(static_cast<std::size_t>(n), 0);
    for (int p = 0; p < 2; ++p) {
        for (std::int64_t i = 3; i <= n - 4; ++i) {
            std::int64_t s = 0;
            for (std::int64_t k = -3; k < 3; ++k) s += src[static_cast<std::size_t>(i + k)];
            dst[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(s / 6);
        }
        src = dst;
    }
    EXPECT_EQ(b.copy(ch::roll_sm), dst);
}

TEST(KalmanHeading, EveryRunStartsFromAFreshFilter) {
    SplitBench b(3000);
    b.fill(ch::heading_sm, [](auto) { return 30.0 * 4096.0; });
    run_heading_kalman_filter_channel_160(b.wb.store, b.wb.derived);
    const auto first = b.copy(ch::kalman_heading);
    run_heading_kalman_filter_channel_160(b.wb.store, b.wb.derived);
    EXPECT_EQ(b.copy(ch::kalman_heading), first);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[2950], 0);  // the last 50 samples stay 0
    EXPECT_NEAR(first[2900] / 4096.0, 30.0, 0.5);
    EXPECT_LT(std::abs(first[1] / 4096.0 - 30.0), 31.0);
}

// A long split, filtered in runs on all cores: every sample agrees with one pass in order of the
// two filter stages (error 10, noise 0.005 then 10) over the cosine and sine of the smoothed
// heading, landing 50 samples back, to the count (the last place of the batched atan2 aside).
TEST(KalmanHeading, ALongSplitFollowsOnePassInOrder) {
    testing::ThreadsVariable v("8");
    constexpr std::int64_t n = 300'000;
    SplitBench b(n);
    b.fill(ch::heading_sm, [](std::int64_t i) {
        const double t = static_cast<double>(i);
        return std::fmod(720.0 + 170.0 * std::sin(t * 7e-5) + 40.0 * std::sin(t * 3e-3) + (i % 7) * 0.3, 360.0) * 4096.0;
    });
    run_heading_kalman_filter_channel_160(b.wb.store, b.wb.derived);
    struct Stage {
        double q, x = 0, y = 0, p = 0;
        void step(double c, double s) {
            const double g = p / (p + 10.0);
            x += g * (c - x);
            y += g * (s - y);
            p = (1.0 - g) * p + q;
        }
    };
    Stage one{0.005}, two{10.0};
    const double rad = 3.14159265358979323846 / 180.0;
    EXPECT_EQ(b.ch(ch::kalman_heading)[0], 0);
    for (std::int64_t i = 0; i < n; ++i) {
        const double h = b.ch(ch::heading_sm)[i] / 4096.0 * rad;
        one.step(std::cos(h), std::sin(h));
        two.step(one.x, one.y);
        if (i <= 50) continue;
        const double want = std::atan2(two.y, two.x) / rad * 4096.0;
        ASSERT_NEAR(b.ch(ch::kalman_heading)[i - 50], want, 1.0) << "sample " << i - 50;
    }
    for (std::int64_t i = n - 50; i < n; ++i) ASSERT_EQ(b.ch(ch::kalman_heading)[i], 0) << i;
}

TEST(AngularVelocity, AngleBetweenOrientationsAStepApart) {
    SplitBench b(400);
    b.wb.mirrors.angular_velocity_stepping_slider_val = 10;
    b.fill(ch::heading_sm, [](std::int64_t i) { return static_cast<double>(i) * 4096.0; });  // 1 deg per sample
    b.fill(ch::pitch_sm, [](auto) { return 0; });
    calculate_angular_velocity(b.wb.store, b.wb.mirrors);
    EXPECT_EQ(b.ch(ch::angular_velocity)[9], 0);
    EXPECT_NEAR(b.ch(ch::angular_velocity)[100] / 4096.0, 10.0, 0.01);
    // Equal directions give 0 even where rounding puts the cosine a hair above 1.
    b.fill(ch::heading_sm, [](auto) { return 123.456 * 4096.0; });
    b.fill(ch::pitch_sm, [](auto) { return 17.3 * 500.0; });
    calculate_angular_velocity(b.wb.store, b.wb.mirrors);
    for (std::int64_t i = 0; i < b.n(); ++i) ASSERT_LT(b.ch(ch::angular_velocity)[i], 4096) << i;
}

TEST(Aav, HalfTheHeadingChangeOverTheStep) {
    SplitBench b(200);
    b.fill(ch::heading_sm, [](std::int64_t i) { return 2.0 * static_cast<double>(i) * 4096.0; });  // 10 deg per 5 samples
    b.fill(ch::pitch_sm, [](auto) { return 5000; });
    b.fill(ch::roll_sm, [](auto) { return -2000; });
    calculate_aav(b.wb.store, b.wb.mirrors);  // steps 5: samples i-2 and i+2, 8 degrees apart
    EXPECT_NEAR(b.ch(ch::aav)[100] / 4096.0, 4.0, 0.01);
    EXPECT_EQ(b.ch(ch::aav)[2], 0);
    b.wb.mirrors.aav_dh_tb_val = 6;  // even: samples i-3 and i+2, 10 degrees apart
    calculate_aav(b.wb.store, b.wb.mirrors);
    EXPECT_NEAR(b.ch(ch::aav)[100] / 4096.0, 5.0, 0.01);
}

TEST(CumulativeHeading, SweepReachesFullCircleAndRestarts) {
    EXPECT_EQ(provide_current_sector(0.0), 0);
    EXPECT_EQ(provide_current_sector(4.99), 0);
    EXPECT_EQ(provide_current_sector(5.0), 1);
    EXPECT_EQ(provide_current_sector(359.9), 71);
    EXPECT_EQ(provide_current_sector(360.0), 0);
    EXPECT_EQ(provide_current_sector(std::nan("")), 0);

    SplitBench b(500);
    b.fill(ch::heading, [](std::int64_t i) { return std::min(360.0, static_cast<double>(i) * 2.0) * 4096.0; });
    calculate_cumulative_heading_percentage(b.wb.store, 0, 400, b.wb.derived);
    EXPECT_NEAR(b.ch(ch::cumulative_heading)[0] / 4096.0, 100.0 / 72.0, 1e-3);
    EXPECT_EQ(b.ch(ch::cumulative_heading)[178], 409600);  // 356 degrees reaches the last sector
    EXPECT_LT(b.ch(ch::cumulative_heading)[179], 409600);  // the count restarts
    EXPECT_EQ(b.ch(ch::cumulative_heading)[401], 0);
}

TEST(HeadingCorrection, AppliedTwiceShiftsOnce) {
    SplitBench b(60);
    hold_still(b, {340, 0, 0});  // stored heading 20
    run_heading(b);
    ASSERT_NEAR(hpr(b, 30)[0], 20.0, 0.02);
    b.wb.controls.set_text("orientation_scene_QM_compass_offset_tb", "-25");
    Compass_offset_set_button_Click(b.wb);
    EXPECT_NEAR(hpr(b, 30)[0], 355.0, 0.02);
    Compass_offset_set_button_Click(b.wb);
    EXPECT_NEAR(hpr(b, 30)[0], 355.0, 0.02);
    EXPECT_NEAR(b.ch(ch::heading_sm)[30] / 4096.0, 355.0, 0.05);
    EXPECT_GE(wrap_heading(359.5), 359.0);  // just below a full turn stays positive
    EXPECT_EQ(wrap_heading(360.0), 0.0);
}

TEST(OrientationReactions, AxisChoiceAndWindowsRecomputeInOneChangePass) {
    SplitBench b(120);
    hold_still(b, {0, 30, 10});
    Workbench& wb = b.wb;
    run_heading(b);
    ASSERT_NEAR(hpr(b, 60)[1], 30.0, 0.02);
    // Pitch from the Y axis now: the data are the same, so the pitch is the old roll component.
    wb.controls.set_selected("mag_heading_pitch_combo", 1);
    wb.controls.set_selected("mag_heading_roll_combo", 0);
    EXPECT_TRUE(channel_change_pass(wb));
    const double gy = b.ch(ch::compass_acc_x + 1)[60], len = std::sqrt(std::pow(b.ch(ch::compass_acc_x)[60], 2) +
                                                                         std::pow(gy, 2) + std::pow(b.ch(ch::compass_acc_x + 2)[60], 2));
    EXPECT_NEAR(std::fabs(hpr(b, 60)[1]), std::asin(std::fabs(gy) / len) / rad, 0.5);
    EXPECT_GT(std::fabs(hpr(b, 60)[1] - 30.0), 5.0);
    // Pitch smoothing window.
    wb.controls.set_value("pitch_smoothing", 21);
    channel_change_pass(wb);
    EXPECT_EQ(b.copy(ch::pitch_sm), testing::reference_smooth(b.copy(ch::pitch), 21, 1));
    // Compass acceleration window: channels 130-132 are smoothed from 0-2 and the margin grows.
    b.fill(0, [](auto) { return 1000; });
    wb.controls.set_value("compass_heading_acc_smoothing_slider", 40);
    channel_change_pass(wb);
    EXPECT_EQ(b.ch(ch::compass_acc_x)[60], 1000);
    EXPECT_EQ(b.ch(ch::pitch)[39], 0);
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

TEST(VectorPairOrientation, ChannelsAgreeWithTheQuaternionOfEachSample) {
    // The hub reads the angles straight off the direction-cosine matrix; the point compass goes
    // through the quaternion. Both must give the same orientation.
    SplitBench b(400);
    for (int k = 0; k < 3; ++k) {
        b.fill(ch::compass_acc_x + k, testing::noisy(90 + k, k == 2 ? -3000 : 0, 2500));
        b.fill(ch::mag_sm_x + k, testing::noisy(95 + k, 0, 6000));
    }
    b.wb.mirrors.heading_heave_1g_correction_cb_val = true;  // channel 145 is 0: always corrected
    run_heading(b);
    const OrientationAxes axes = orientation_axes(b.wb.mirrors);
    for (std::int64_t i = 20; i < 380; ++i) {
        const OrientationAtSample o = determine_quaternion_at_left_white_line(b.wb.store, i, axes);
        const auto got = hpr(b, i);
        ASSERT_LT(angle_gap(got[0], o.heading), 0.01) << i;
        ASSERT_NEAR(got[1], o.pitch, 0.01) << i;
        ASSERT_LT(angle_gap(got[2], o.roll), 0.01) << i;
    }
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

TEST(TiltOrientation, RollIsTheSineOfTheRollComponentOverCosPitch) {
    // With pitch and roll together, asin(g_r / cos(pitch)) recovers the roll; dividing the angle
    // asin(g_r) by cos(pitch) instead would give 29.4 degrees here.
    SplitBench b(60);
    hold_still(b, {0, 40, 30});
    b.wb.derived.lq = false;
    run_heading(b);
    EXPECT_NEAR(hpr(b, 30)[1], -40.0, 0.02);
    EXPECT_NEAR(hpr(b, 30)[2], 30.0, 0.02);
}

TEST(VectorPairOrientation, PitchAndRollOnTheSameAxisStayInsideTheVectors) {
    SplitBench b(60);
    hold_still(b, {30, 10, 5});
    b.wb.controls.set_selected("mag_heading_pitch_combo", 2);
    b.wb.controls.set_selected("mag_heading_roll_combo", 2);
    channel_change_pass(b.wb);  // runs the hub; the sanitizers catch any read past the axes
    EXPECT_EQ(b.wb.mirrors.mag_heading_roll_combo_val, 2);
}

}  // namespace
}  // namespace vekt
