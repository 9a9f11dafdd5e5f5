// The layers drawn with a dead-reckoned track: the curtain, the height profile, the error graph
// of the corrected segments, the correction hairs and the VeDBA against the GPS speed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vis/dr_scene_layers.h"

namespace vekt {
namespace {

constexpr double pi = 3.141592653589793;

TEST(DrSceneLayers, TheCurtainHangsEachPointToTheFloorOrADepthUpToTheSurface) {
    const std::vector<double> points = {0.1, 0.2, 0.3, -0.5, 0.4, -0.2, 0.9, -0.9, 0.0};
    const std::vector<std::int64_t> sample = {4, 7, 30};
    // Undulation per sample; sample 30 lies beyond it and takes the middle tone.
    std::vector<double> und(10, 0.8);
    und[7] = 1.0;
    for (const double base : {-0.6, 0.6}) {
        std::vector<double> stack(6 * 3, 9.0);
        std::vector<float> colours(8 * 3, 9.f);
        ASSERT_EQ(build_dr_stack(points, 3, base, und, sample, stack, colours), 3);
        const double green[3] = {0.2, 0.0, 0.1};  // 1 - u
        for (std::size_t i = 0; i < 3; ++i) {
            const std::vector<double> want = {points[3 * i], points[3 * i + 1], points[3 * i + 2], points[3 * i], points[3 * i + 1], base};
            for (std::size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(stack[6 * i + k], want[k]) << "point " << i << " value " << k;
            const std::vector<double> tone = {0.3, green[i], 1, 0.5, 0.8, green[i], 1, 0.5};
            for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(colours[8 * i + k], tone[k], 1e-6) << "point " << i;
        }
    }
    // No more entries than the arrays hold.
    std::vector<double> small(6 * 2);
    std::vector<float> small_colours(8 * 2);
    EXPECT_EQ(build_dr_stack(points, 3, -0.6, und, sample, small, small_colours), 2);
}

// A walk due north: along a meridian the distance is the latitude difference on the sphere.
DrTrack walk_north() {
    DrTrack t;
    t.latitude = {50.000, 50.001, 50.003, 50.004};
    t.longitude = {7.0, 7.0, 7.0, 7.0};
    t.height = {2.0, 6.0, 4.0, 10.0};
    t.sample = {0, 1, 2, 3};
    return t;
}

TEST(DrSceneLayers, TheHeightProfileStandsAgainstThePointNumberOrTheMetresWalked) {
    const DrTrack t = walk_north();
    const std::vector<double> metres = {0, 0.001, 0.003, 0.004};  // degrees north from the start
    for (const int mode : {1, 2}) {
        std::vector<double> map(16);
        std::vector<float> colours(24);
        double lo = 0, hi = 0;
        ASSERT_EQ(build_dr_height_profile(mode, t, {}, map, colours, lo, hi), 4) << "mode " << mode;
        EXPECT_DOUBLE_EQ(lo, 2.0);
        EXPECT_DOUBLE_EQ(hi, 10.0);
        for (std::size_t i = 0; i < 4; ++i) {
            // Point number 0 .. 3 or the degrees walked 0 .. 0.004 (proportional to metres), to -1 .. 1.
            const double x = mode == 1 ? i / 3.0 * 2 - 1 : metres[i] / 0.004 * 2 - 1;
            EXPECT_NEAR(map[4 * i], x, 1e-9) << "mode " << mode << " point " << i;
            EXPECT_NEAR(map[4 * i + 2], x, 1e-9);
            EXPECT_DOUBLE_EQ(map[4 * i + 1], -1.0);
            EXPECT_NEAR(map[4 * i + 3], (t.height[i] - 2.0) / 8.0 * 2 - 1, 1e-12);
            EXPECT_FLOAT_EQ(colours[6 * i + 2], 1.f) << "light blue";
            EXPECT_LT(colours[6 * i], colours[6 * i + 3]) << "paler at the top";
        }
    }
    // No profile mode, no bars; a track of one height stands in the middle instead of dividing by 0.
    std::vector<double> map(16);
    std::vector<float> colours(24);
    double lo = 0, hi = 0;
    EXPECT_EQ(build_dr_height_profile(0, t, {}, map, colours, lo, hi), 0);
    DrTrack level = t;
    level.height.assign(4, 3.0);
    ASSERT_EQ(build_dr_height_profile(1, level, {}, map, colours, lo, hi), 4);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(map[4 * i + 3], 0.0);
}

DrSegment segment(double correction, double dr_length, double gps_length, std::int64_t first, std::int64_t last) {
    DrSegment s;
    s.correction = correction;
    s.dr_length = dr_length;
    s.gps_length = gps_length;
    s.start_point = first;
    s.stop_point = last;
    return s;
}

TEST(DrSceneLayers, TheErrorGraphScalesTheCorrectionsAndRangeErrorsOfTheSegments) {
    // A correction of 350 degrees is one of -10; range errors GPS minus DR.
    const std::vector<DrSegment> segs = {segment(350, 100, 90, 0, 4), segment(20, 50, 70, 4, 8), segment(-5, 80, 80, 8, 12)};
    const DrErrorGraph g = build_dr_error_graph(segs);
    ASSERT_EQ(g.segments, 3);
    EXPECT_DOUBLE_EQ(g.bearing_min, -10);
    EXPECT_DOUBLE_EQ(g.bearing_max, 20);
    EXPECT_DOUBLE_EQ(g.range_min, -10);
    EXPECT_DOUBLE_EQ(g.range_max, 20);
    const double bearing[3] = {-1, 1, (-5.0 + 10) / 30 * 2 - 1}, range[3] = {-1, 1, 10.0 / 30 * 2 - 1};
    ASSERT_EQ(g.dr_bearing_range_error_data.size(), 12u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(g.dr_bearing_range_error_data[2 * k], static_cast<float>(k) - 1.f);
        EXPECT_NEAR(g.dr_bearing_range_error_data[2 * k + 1], bearing[k], 1e-6) << "segment " << k;
        EXPECT_FLOAT_EQ(g.dr_bearing_range_error_data[6 + 2 * k], static_cast<float>(k) - 1.f);
        EXPECT_NEAR(g.dr_bearing_range_error_data[6 + 2 * k + 1], range[k], 1e-6) << "segment " << k;
    }
    EXPECT_NEAR(g.bearing_mean, (bearing[0] + bearing[1] + bearing[2]) / 3, 1e-12);
    EXPECT_NEAR(g.range_mean, (range[0] + range[1] + range[2]) / 3, 1e-12);
    EXPECT_FLOAT_EQ(g.dr_bearing_range_error_data_colour[1], 1.f);
    EXPECT_FLOAT_EQ(g.dr_bearing_range_error_data_colour[4], 0.8f);

    // One segment, or equal errors: no range to scale by, the series lies in the middle.
    const DrErrorGraph one = build_dr_error_graph(std::vector<DrSegment>{segment(15, 40, 30, 0, 3)});
    ASSERT_EQ(one.dr_bearing_range_error_data.size(), 4u);
    for (const float v : one.dr_bearing_range_error_data) EXPECT_FLOAT_EQ(v, 0.f);
    EXPECT_EQ(build_dr_error_graph({}).segments, 0);
}

TEST(DrSceneLayers, EachCorrectionHairLeavesItsSegmentsMiddleAlongTheCorrection) {
    // Points along x; segment 0 spans points 0 .. 4 (middle 2), segment 1 points 4 .. 7 (middle 5).
    std::vector<double> points;
    for (int i = 0; i < 8; ++i) points.insert(points.end(), {i * 0.1, 0.0, 0.05});
    const std::vector<DrSegment> segs = {segment(90, 100, 80, 0, 4), segment(-170, 50, 60, 4, 7)};
    std::vector<double> hairs;
    std::vector<float> colours;
    build_dr_correction_hairs(segs, points, 8, 0.2, hairs, colours);
    ASSERT_EQ(hairs.size(), 12u);
    ASSERT_EQ(colours.size(), 16u);
    // Largest range error 20 m: the first hair is full length, due east; the second half as
    // long, 170 degrees anticlockwise from north.
    const double want[12] = {0.2, 0, 0.05, 0.4, 0, 0.05,
                             0.5, 0, 0.05, 0.5 + 0.1 * std::sin(-170 * pi / 180), 0.1 * std::cos(-170 * pi / 180), 0.05};
    for (std::size_t k = 0; k < 12; ++k) EXPECT_NEAR(hairs[k], want[k], 1e-12) << k;
    // A segment past the built points hangs from the last one; no points, no hairs.
    build_dr_correction_hairs(std::vector<DrSegment>{segment(0, 10, 10, 20, 30)}, points, 8, 0.2, hairs, colours);
    ASSERT_EQ(hairs.size(), 6u);
    EXPECT_DOUBLE_EQ(hairs[0], 0.7);
    EXPECT_NEAR(hairs[4], 0.2, 1e-12) << "without range errors a hair shows its direction at full length";
    build_dr_correction_hairs(segs, {}, 0, 0.2, hairs, colours);
    EXPECT_TRUE(hairs.empty());
}

TEST(DrSceneLayers, TheSpeedPlotTakesTheVedbaAndGpsSpeedAtTheFixes) {
    // Fixes at samples 1, 3, 4 and 8; sample 8 lies outside the range [0, 6).
    const std::vector<std::int32_t> fix = {0, 1, 0, 2, 3, 0, 0, 0, 4};
    const std::vector<std::int32_t> vedba = {0, 4096 / 2, 9999, 4096, 4096 / 4, 0, 0, 0, 8 * 4096};
    const std::vector<std::int32_t> speed = {0, 2 * 4096, 9999, 4 * 4096, 3 * 4096, 0, 0, 0, 40 * 4096};
    struct Case {
        bool from_zero;
        double vlo, slo;
    };
    for (const Case c : {Case{true, 0.0, 0.0}, Case{false, 0.25, 2.0}}) {
        const DrSpeedPlot p = build_vedba_gps_speed_plot(fix, vedba, speed, 0, 6, 0.4, c.from_zero);
        ASSERT_EQ(p.dr_speed_plot_count, 3);
        EXPECT_DOUBLE_EQ(p.vedba_min, c.vlo);
        EXPECT_DOUBLE_EQ(p.vedba_max, 1.0);
        EXPECT_DOUBLE_EQ(p.speed_min, c.slo);
        EXPECT_DOUBLE_EQ(p.speed_max, 4.0);
        const double v[3] = {0.5, 1.0, 0.25}, s[3] = {2, 4, 3};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(p.vedba_gps_spd_plot_data[2 * k], (v[k] - c.vlo) / (1.0 - c.vlo) * 2 - 1, 1e-6) << k;
            EXPECT_NEAR(p.vedba_gps_spd_plot_data[2 * k + 1], (s[k] - c.slo) / (4.0 - c.slo) * 2 - 1, 1e-6) << k;
            // Green at or above the step threshold (0.4 g), red below it.
            const bool above = v[k] >= 0.4;
            EXPECT_FLOAT_EQ(p.vedba_gps_spd_plot_data_colour[4 * k], above ? 0.f : 1.f);
            EXPECT_FLOAT_EQ(p.vedba_gps_spd_plot_data_colour[4 * k + 1], above ? 1.f : 0.f);
            EXPECT_FLOAT_EQ(p.vedba_gps_spd_plot_data_colour[4 * k + 3], 0.26f);
        }
    }
    // One fix: nothing to scale by, the point stands in the middle; no fixes, no plot.
    const DrSpeedPlot one = build_vedba_gps_speed_plot(fix, vedba, speed, 2, 4, 0.4, false);
    ASSERT_EQ(one.dr_speed_plot_count, 1);
    EXPECT_FLOAT_EQ(one.vedba_gps_spd_plot_data[0], 0.f);
    EXPECT_FLOAT_EQ(one.vedba_gps_spd_plot_data[1], 0.f);
    EXPECT_EQ(build_vedba_gps_speed_plot(fix, vedba, speed, 5, 8, 0.4, true).dr_speed_plot_count, 0);
}

}  // namespace
}  // namespace vekt
