/*
 * Checks the derived arrays in ViewFeeds against hand-worked or recomputed values. Each test
 * writes raw integer counts into a small ChannelStore, runs one or more calculations and reads the
 * results from the feeds object or the return value. The counts are scaled per channel: 4096 to
 * one g, 500 to one degree of pitch and 100000 to one depth unit. Secondary depth difference
 * follows pitch smoothing with the same window and the same feeds object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "store/channel_store.h"
#include "vis/view_feeds.h"

namespace vekt {
namespace {

ChannelStore make_store(std::int64_t n) {
    ChannelStore st;
    st.allocate(n);
    st.target_events = static_cast<std::int32_t>(n);
    return st;
}

TEST(CentredRunningMean, OddAndEvenWindowsMatchTheirDefinition) {
    std::vector<double> v(40);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i * i % 17);
    for (int w : {1, 2, 3, 4, 7, 8, 40, 41, 0}) {
        const auto out = centred_running_mean(v, w);
        const int ww = std::max(w, 1), h = ww / 2;
        const int n = 40;
        for (int i = 0; i < n; ++i) {
            double expect = 0;
            // An even window covers i - h to i + h - 1, yet an index counts as inside only from h
            // + 1. With w = 4 the first filled index is 3, the mean of samples 1 to 4, and the
            // last is 37. Widths 40 and 41 leave no index inside, so all 40 outputs must be 0.
            const bool inside = ww % 2 ? (i >= h && i <= n - h - 1) : (i >= h + 1 && i <= n - h - 1);
            if (inside) {
                const int a = i - h, b = ww % 2 ? i + h : i + h - 1;
                for (int k = a; k <= b; ++k) expect += v[static_cast<std::size_t>(k)];
                expect /= ww;
            }
            EXPECT_NEAR(out[static_cast<std::size_t>(i)], expect, 1e-5) << "w " << w << " i " << i;
        }
    }
}

TEST(AccMagnitude, SourcesAndLimit) {
    ChannelStore st = make_store(3);
    st.at(0, 0) = 3 * 4096;
    st.at(1, 0) = 4 * 4096;
    st.at(0, 1) = 100 * 4096;  // 100 g: limited to 15
    st.at(9, 2) = 2048;
    ViewFeeds f;
    EXPECT_DOUBLE_EQ(calculate_acc_magnitude(st, 0, f), 15.0);
    EXPECT_DOUBLE_EQ(f.acc_magnitude[0], 5.0);
    // Source 1 reads channel 9, where sample 2 holds 2048 counts, or 0.5 g.
    EXPECT_DOUBLE_EQ(calculate_acc_magnitude(st, 1, f), 0.5);
    EXPECT_DOUBLE_EQ(calculate_acc_magnitude(make_store(0), 0, f), 0.0);
}

TEST(Undulation, SpansPoint8To1AndRepeats) {
    ViewFeeds a, b;
    ASSERT_TRUE(create_new_3d_undulation_array(5000, a));
    ASSERT_TRUE(create_new_3d_undulation_array(5000, b));
    EXPECT_EQ(a.new_3d_undulation_array, b.new_3d_undulation_array);
    const auto [mn, mx] = std::minmax_element(a.new_3d_undulation_array.begin(), a.new_3d_undulation_array.end());
    EXPECT_DOUBLE_EQ(*mn, 0.8);
    EXPECT_DOUBLE_EQ(*mx, 1.0);
    ViewFeeds one;
    ASSERT_TRUE(create_new_3d_undulation_array(1, one));
    EXPECT_DOUBLE_EQ(one.new_3d_undulation_array[0], 1.0);  // flat: no 0 / 0
}

TEST(SecondaryDepthDiff, VerticalSpeedOverPitchAndNoReadsOutsideTheSplit) {
    ChannelStore st = make_store(50);
    for (int i = 0; i < 50; ++i) {
        st.at(140, i) = 30 * 500;          // pitch 30 degrees
        st.at(32, i) = i * 100000;         // depth channel rises 1 unit per sample
    }
    ViewFeeds f;
    second_pitch_smoothing(st, 5, f);
    second_depth_diff(st, 5, 25.0, f);
    // i = 10: (depth[12] - depth[8]) / 1e5 * 10.3 * 25 / 5 / sin(30 deg) = 4 * 10.3 * 5 / 0.5.
    EXPECT_NEAR(f.second_depth_diff[10], 4 * 10.3 * 5 / 0.5, 1e-3);
    // These widths sit at zero, at one and on both sides of the 50 samples, where a window can
    // outgrow the data.
    for (int w : {0, 1, 2, 49, 50, 51, 200}) {
        second_pitch_smoothing(st, w, f);
        second_depth_diff(st, w, 25.0, f);  // must not read outside channel 32
        EXPECT_EQ(f.second_depth_diff.size(), 50u);
    }
    second_pitch_smoothing(st, 5, f);
    // A rate of 0 makes the whole product 0, so the result is compared exactly.
    second_depth_diff(st, 5, 0.0, f);
    EXPECT_EQ(f.second_depth_diff[10], 0.0f);
}

TEST(DirectionPlanes, StaticDirectionAndDistanceScaling) {
    ChannelStore st = make_store(2);
    st.at(14, 0) = 0;
    st.at(15, 0) = 0;
    st.at(16, 0) = 4096;
    st.at(88, 0) = 4096;
    st.at(9, 0) = 4096;  // VeDBA 1 g
    ViewFeeds f;
    DistanceSelection sel;
    sel.entry = 5;               // VeDBA / 4096
    sel.maxminarray[10] = 0.0;   // min
    sel.maxminarray[11] = 2.0;   // max
    sel.second_sphere_radius = 2.0;
    // VeDBA 1 lies halfway between 0 and 2, which gives the 0.5 in the distance factor. Row 1
    // keeps the plain direction and row 0 the scaled one, three values per sample.
    opengl_pressure_range_calculate(st, sel, f);
    EXPECT_FLOAT_EQ(f.pass_data_planes[1][2], 1.0f);
    EXPECT_FLOAT_EQ(f.pass_data_planes[0][2], 3.0f);  // (1 + 0.5) * 2
    EXPECT_FLOAT_EQ(f.pass_data_planes[1][5], 0.0f);  // channel 88 is 0: unchanged
}

}  // namespace
}  // namespace vekt
