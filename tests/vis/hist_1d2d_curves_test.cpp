// The histogram's derived tables on small grids drawn here by hand: the hull of a few occupied
// cells, its mask and level table, and the cumulative frequency with its 95 % bin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "vis/hist_1d2d_curves.h"

namespace vekt {
namespace {

// A 5 x 4 grid (row-major, row 0 first) whose occupied cells are the corners of the rectangle
// columns 1..3, rows 0..2, and one cell inside it.
std::vector<double> rectangle() {
    std::vector<double> h(20, 0.0);
    h[0 * 5 + 1] = 2, h[0 * 5 + 3] = 4, h[2 * 5 + 1] = 1, h[2 * 5 + 3] = 3, h[1 * 5 + 2] = 10;
    return h;
}

TEST(HistHull, CornersWalkedOnceAndTheMaskFillsTheRectangle) {
    const HistHull h = hist_convex_hull(rectangle(), 5, 4);
    ASSERT_EQ(h.occupied_cols.size(), 5u);
    ASSERT_EQ(h.cells.size(), 4u);  // the inside cell is no corner
    std::vector<std::pair<int, int>> corners;
    for (auto i : h.cells)
        corners.emplace_back(static_cast<int>(h.occupied_cols[static_cast<std::size_t>(i)]),
                             static_cast<int>(h.occupied_rows[static_cast<std::size_t>(i)]));
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}, {3, 0}, {3, 2}}));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            const int m = h.mask[static_cast<std::size_t>(r * 5 + c)];
            const bool in = c >= 1 && c <= 3 && r <= 2;
            EXPECT_EQ(m != 0, in) << r << "," << c;
            if (r == 1 && c == 2) {
                EXPECT_EQ(m, 2);
            }
        }
    EXPECT_EQ(h.hull_cells, 9);
    EXPECT_DOUBLE_EQ(h.height_sum, 20.0);
    EXPECT_EQ(h.points[0], 5);
    EXPECT_DOUBLE_EQ(h.excess[0], 20.0);
    // Level 30: heights 3, 4 and 10 reach 3: (3 - 3) + (4 - 3) + (10 - 3).
    EXPECT_EQ(h.points[30], 3);
    EXPECT_DOUBLE_EQ(h.excess[30], 8.0);
    EXPECT_EQ(h.points[100], 1);
    EXPECT_DOUBLE_EQ(h.excess[100], 0.0);
    const std::vector<float> distinct{0, 1, 2, 3, 4, 10};
    EXPECT_EQ(h.distinct_heights, distinct);
}

// Degenerate hulls end: one cell, cells on one line, and no cell at all.
TEST(HistHull, DegenerateGridsEnd) {
    std::vector<double> one(9, 0.0);
    one[4] = 1;
    EXPECT_EQ(hist_convex_hull(one, 3, 3).cells.size(), 1u);
    std::vector<double> line(9, 0.0);
    line[0] = line[4] = line[8] = 1;
    const HistHull l = hist_convex_hull(line, 3, 3);
    EXPECT_LE(l.cells.size(), 2u);
    EXPECT_EQ(l.hull_cells, 3);
    const HistHull none = hist_convex_hull(std::vector<double>(9, 0.0), 3, 3);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.cells.empty());
    EXPECT_EQ(hist_hull_export_text(none), "Convex hull % data and % hull occupancy\r\n\r\nLevel,% data,% hull occupancy\r\n\r\n");
}

TEST(HistCumulative, RunningSumsAndThe95PercentBin) {
    const std::vector<std::int32_t> counts{5, 0, 10, 80, 5};
    const HistCumulative c = hist_cumulative(counts, 5);
    EXPECT_EQ(c.running, (std::vector<std::int64_t>{5, 5, 15, 95, 100}));
    EXPECT_DOUBLE_EQ(c.total, 100.0);
    EXPECT_DOUBLE_EQ(c.c95, 95.0);
    EXPECT_EQ(c.bin_95, 4);  // 95 does not exceed 95
    EXPECT_DOUBLE_EQ(c.fraction_95, 95.0 * 0.95 / 100.0);
    // An empty row: no division by its zero total.
    const HistCumulative e = hist_cumulative(std::vector<std::int32_t>(4, 0), 4);
    EXPECT_EQ(e.fraction_95, 0.0);
    EXPECT_EQ(e.bin_95, 0);
    const std::string text = hist_cumu_export_text(c, 0.0, 0.5);
    EXPECT_EQ(text.rfind("1D Histogram\r\n\r\nBin #,Bin,Frequency,Cumulative Frequency\r\n0,0.000000 to 0.500000,5,5\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n4,2.000000 to 2.500000,5,100\r\n\r\n95% Cumulative frequency at bin #4\r\n"), std::string::npos);
}

// The data above a water level against the rule written out: for every threshold t from the
// largest count down to 0, 100 x sum(count - t over counts above t) / sum of counts; the chosen
// index kept within the list; the surface count - t above the chosen threshold.
TEST(HistWaterLevel, EveryThresholdAndTheSurfaceOfTheChosenOne) {
    const std::vector<std::int32_t> counts = {0, 3, 7, 1, 0, 7, 2, 5, 0, 1, 4, 0};
    std::int64_t total = 0;
    for (auto c : counts) total += c;
    for (const std::int32_t chosen : {-3, 0, 2, 5, 7, 40}) {
        const HistWaterLevel w = hist_water_level(counts, chosen);
        EXPECT_EQ(w.max_count, 7);
        ASSERT_EQ(w.thresholds.size(), 8u);
        for (std::size_t k = 0; k < 8; ++k) {
            const std::int32_t t = 7 - static_cast<std::int32_t>(k);
            EXPECT_EQ(w.thresholds[k], t);
            double above = 0;
            for (auto c : counts)
                if (c > t) above += c - t;
            EXPECT_DOUBLE_EQ(w.percent[k], 100.0 * above / static_cast<double>(total)) << t;
        }
        EXPECT_EQ(w.chosen, std::clamp(chosen, 0, 7));
        const std::int32_t t = 7 - w.chosen;
        EXPECT_EQ(w.level(), t);
        for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(w.surface[i], counts[i] > t ? counts[i] - t : 0) << i;
    }
    // An empty grid: one threshold, 0, and nothing above it.
    const HistWaterLevel e = hist_water_level(std::vector<std::int32_t>(6, 0), 3);
    ASSERT_EQ(e.thresholds.size(), 1u);
    EXPECT_EQ(e.level(), 0);
    EXPECT_EQ(e.percent[0], 0.0);
}

}  // namespace
}  // namespace vekt
