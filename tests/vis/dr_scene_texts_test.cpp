// The labels of the dead-reckoned track's scene: round axis steps, their texts, the depth axis
// read downward and the graphs' means in their own units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vis/dr_scene_texts.h"

namespace vekt {
namespace {

TEST(DrSceneTexts, AxisStepsAreOneTwoOrFiveTimesAPowerOfTenWithTwoToFourLabels) {
    struct Case {
        double lo, hi;
        double step;
        std::vector<double> values;
    };
    const Case cases[] = {
        {0, 1, 1, {0, 1}},
        {0, 10, 10, {0, 10}},
        {0.1, 0.9, 0.2, {0.2, 0.4, 0.6, 0.8}},
        {-3, 7, 5, {0, 5}},
        {-4.2, -4.194, 0.005, {-4.2, -4.195}},
        {51.2, 51.202, 0.002, {51.2, 51.202}},
        {0.00013, 0.00291, 0.001, {0.001, 0.002}},
        {-12.5, -2.5, 5, {-10, -5}},
        {1200, 1350, 100, {1200, 1300}},
        {1230, 1390, 50, {1250, 1300, 1350}},
        // No step of the ladder gives two to four here: 5 gives only 10, 2 gives five.
        {6, 14, 2, {6, 8, 10, 12, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
        const AxisTicks t = nice_axis_ticks(c.lo, c.hi);
        EXPECT_NEAR(t.step, c.step, c.step * 1e-12);
        ASSERT_EQ(t.values.size(), c.values.size());
        for (std::size_t k = 0; k < c.values.size(); ++k) EXPECT_NEAR(t.values[k], c.values[k], c.step * 1e-9);
    }
    // Nothing to label.
    EXPECT_TRUE(nice_axis_ticks(5, 5).values.empty());
    EXPECT_TRUE(nice_axis_ticks(5, 1).values.empty());
    EXPECT_TRUE(nice_axis_ticks(0, 1.0 / 0.0).values.empty());
}

TEST(DrSceneTexts, LabelsShowTheDecimalsOfTheirStep) {
    EXPECT_EQ(axis_label_text(-4.195, 0.005), "-4.195");
    EXPECT_EQ(axis_label_text(3 * 0.2, 0.2), "0.6");
    EXPECT_EQ(axis_label_text(1250, 50), "1250");
    EXPECT_EQ(axis_label_text(-1e-18, 0.5), "0.0");
    EXPECT_EQ(axis_label_text(51.202, 0.002), "51.202");
}

// A box 2 degrees of longitude by 1 of latitude with heights -10 .. -2 (depths of 2 .. 10 m).
DrSceneBox depth_box(bool flat) {
    DrSceneBox b;
    b.longitude_min = 0, b.longitude_max = 2, b.latitude_min = 0, b.latitude_max = 1;
    b.height_min = -10, b.height_max = -2;
    b.y_ratio = 0.5;
    b.flat = flat;
    return b;
}

TEST(DrSceneTexts, TheAxesAreLabelledAlongTheEdgesAndDepthsGrowDownward) {
    const std::vector<TrackText> t = dr_axis_texts(depth_box(false), true);
    std::vector<std::string> flat, upright;
    for (const TrackText& x : t) (x.upright ? upright : flat).push_back(x.text);
    EXPECT_EQ(flat, (std::vector<std::string>{"0", "2", "0", "1"}));  // longitudes, then latitudes
    // Heights -10 and -5 are written as depths, the deeper one lower.
    ASSERT_EQ(upright, (std::vector<std::string>{"10", "5"}));
    EXPECT_LT(t[4].z, t[5].z);
    // The longitude labels are centred on their values below the square's bottom edge (-0.5).
    EXPECT_NEAR(t[0].x + track_text_width("0", dr_label_height) / 2, -1.0, 1e-12);
    EXPECT_LT(t[0].y + dr_label_height, -0.5);
    // A flat track has no height axis; a height axis of heights reads them as they are.
    EXPECT_EQ(dr_axis_texts(depth_box(true), true).size(), 4u);
    EXPECT_EQ(dr_axis_texts(depth_box(false), false)[4].text, "-10");
}

TEST(DrSceneTexts, TheGraphsMeansAreWrittenInTheirOwnUnits) {
    // Corrections of 10, 20 and 60 degrees, range errors of 1, 2 and -6 m: means 30 deg and -1 m.
    std::vector<DrSegment> segs(3);
    const double corr[] = {10, 20, 60}, gps_minus_dr[] = {1, 2, -6};
    for (std::size_t k = 0; k < 3; ++k) {
        segs[k].correction = corr[k];
        segs[k].dr_length = 100;
        segs[k].gps_length = 100 + gps_minus_dr[k];
    }
    const DrErrorGraph g = build_dr_error_graph(segs);
    DrSpeedPlot p;
    p.dr_speed_plot_count = 2;
    p.vedba_mean = 0.25;
    p.speed_mean = 1.5;
    const std::vector<TrackText> t = dr_graph_texts(g, p);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].text, "mean 30.0 deg");
    EXPECT_EQ(t[1].text, "mean -1.0 m");
    EXPECT_EQ(t[2].text, "mean VeDBA 0.250 g");
    EXPECT_EQ(t[3].text, "mean speed 1.50");
    // Beside the error graph's box, each at its mean's height there.
    const SceneBox& b = dr_error_graph_box;
    EXPECT_GT(t[0].x, b.x + b.hw);
    EXPECT_NEAR(t[0].y + dr_label_height / 2, b.y + b.hh * (30.0 - 10.0) / 50.0 * 2 - b.hh, 1e-9);
    EXPECT_TRUE(dr_graph_texts(DrErrorGraph{}, DrSpeedPlot{}).empty());
}

}  // namespace
}  // namespace vekt
