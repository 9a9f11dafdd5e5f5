// The 1D/2D histogram on plain values, against a counting written here the way numpy's
// histogram and histogram2d count: equal bins between explicit edges, each bin [e_k, e_k+1) and
// the last one closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "vis/hist_1d2d.h"

namespace vekt {
namespace {

// numpy's edges: linspace(lo, hi, bins + 1).
std::vector<double> edges(double lo, double hi, int bins) {
    std::vector<double> e(static_cast<std::size_t>(bins) + 1);
    for (int k = 0; k <= bins; ++k) e[static_cast<std::size_t>(k)] = lo + (hi - lo) * k / bins;
    // Rounding in the formula could leave the last edge a hair off hi, and np_bin compares a value
    // with that edge for equality, so it is set exactly.
    e.back() = hi;
    return e;
}
// The bin of v among the edges, -1 outside; the last edge belongs to the last bin unless
// `open_top`.
int np_bin(const std::vector<double>& e, double v, bool open_top = false) {
    // The negated comparison also turns NaN away, since every comparison with NaN is false; the
    // infinities fail one test or the other.
    if (!(v >= e.front()) || v > e.back()) return -1;
    // There is one edge more than there are bins, so size() - 2 is the last bin: 5 edges give bin
    // 3. Without this case upper_bound would return end() and the index would be one past the last
    // bin.
    if (v == e.back()) return open_top ? -1 : static_cast<int>(e.size()) - 2;
    // The first edge greater than v closes the bin, so a value on an inner edge goes to the bin
    // that starts there: with edges 0, 1, 2, 3 and v = 1 the iterator stands at index 2 and the
    // bin is 1.
    const auto it = std::upper_bound(e.begin(), e.end(), v);
    return static_cast<int>(it - e.begin()) - 1;
}
// Counts one value at a time through np_bin. Values it answers with -1 are dropped, so the counts
// add up to the number of values inside the range, not to x.size().
std::vector<std::int32_t> np_histogram(const std::vector<double>& x, int bins, double lo, double hi, bool open_top = false) {
    std::vector<std::int32_t> h(static_cast<std::size_t>(bins), 0);
    const auto e = edges(lo, hi, bins);
    for (double v : x) {
        const int b = np_bin(e, v, open_top);
        if (b >= 0) ++h[static_cast<std::size_t>(b)];
    }
    return h;
}
// Row-major (y row, x column), as the grid keeps its cells.
std::vector<std::int32_t> np_histogram2d(const std::vector<double>& x, const std::vector<double>& y, int bx, int by, double xlo,
                                         double xhi, double ylo, double yhi) {
    std::vector<std::int32_t> h(static_cast<std::size_t>(bx) * static_cast<std::size_t>(by), 0);
    // Both axes use the closed last bin; there is no open_top variant for two dimensions.
    const auto ex = edges(xlo, xhi, bx), ey = edges(ylo, yhi, by);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int c = np_bin(ex, x[i]), r = np_bin(ey, y[i]);
        // A point counts only when both coordinates are in range. With bx = 17, column 3 of row 2
        // is cell 2 * 17 + 3 = 37.
        if (c >= 0 && r >= 0) ++h[static_cast<std::size_t>(r) * static_cast<std::size_t>(bx) + static_cast<std::size_t>(c)];
    }
    return h;
}

// The seed makes a run repeatable with one standard library. The sequence of normal_distribution
// may differ between libraries, which does no harm here because both countings get the same
// values.
std::vector<double> normal_values(std::size_t n, unsigned seed, double mean, double sd) {
    std::mt19937 g(seed);
    std::normal_distribution<double> d(mean, sd);
    std::vector<double> v(n);
    for (double& x : v) x = d(g);
    return v;
}

// Upper end of the automatic range: the maximum plus 0.01 % of the span, so the maximum lies
// strictly inside the last bin. For 0 to 3 it gives 3.0003. When lo equals hi nothing is added and
// the range stays empty.
double raised(double lo, double hi) { return hi + 0.0001 * (hi - lo); }

// The reference gets the raised maximum as its upper edge, so a grid binned up to the bare maximum
// would show up in the counts, in auto_x_max or in the bin width.
TEST(Hist1d2d, OneDimensionalBinsEqualNumpyOverTheRaisedAutomaticRange) {
    for (const int bins : {1, 7, 30, 400}) {
        const auto x = normal_values(5000, 11u + static_cast<unsigned>(bins), 0.3, 1.7);
        HistBinInputs in;
        in.x = x;
        in.bins_x = bins;
        const HistGrid g = bin_histogram(in);
        const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
        EXPECT_EQ(g.counts, np_histogram(x, bins, *lo, raised(*lo, *hi))) << bins;
        // The raised range covers the whole data, so no value may be lost.
        EXPECT_EQ(g.total_count, 5000);
        EXPECT_DOUBLE_EQ(g.auto_x_max, raised(*lo, *hi));
        EXPECT_DOUBLE_EQ(g.bin_width_x, (raised(*lo, *hi) - *lo) / bins);
        // The largest value lies in the last bin.
        EXPECT_GE(g.counts.back(), 1);
    }
}

TEST(Hist1d2d, TwoDimensionalBinsEqualNumpyHistogram2d) {
    struct Case {
        int bx, by;
    };
    // Unequal bin numbers such as 17 x 23 and 3 x 400 would expose swapped rows and columns, which
    // a square grid can hide. At 400 x 400 the 20000 points fill at most an eighth of the 160000
    // cells.
    for (const Case c : {Case{17, 23}, Case{30, 30}, Case{400, 400}, Case{3, 400}}) {
        const auto x = normal_values(20000, 3u, -1.0, 0.5), y = normal_values(20000, 4u, 2.0, 3.0);
        HistBinInputs in;
        in.x = x;
        in.y = y;
        in.two_d = true;
        in.bins_x = c.bx;
        in.bins_y = c.by;
        const HistGrid g = bin_histogram(in);
        const auto [xl, xh] = std::minmax_element(x.begin(), x.end());
        const auto [yl, yh] = std::minmax_element(y.begin(), y.end());
        // Rows belong to y. A wrong row number stops the test here, before the cell by cell
        // comparison.
        ASSERT_EQ(g.rows, c.by);
        EXPECT_EQ(g.counts, np_histogram2d(x, y, c.bx, c.by, *xl, raised(*xl, *xh), *yl, raised(*yl, *yh))) << c.bx << "x" << c.by;
        EXPECT_EQ(g.total_count, 20000);
    }
}

// A locked 2D range counts both ends: a value on the user maximum lands in the last bin (numpy's
// closed last bin), also at 400 x 400 bins where the far corner is the grid's last cell.
TEST(Hist1d2d, LockedTwoDimensionalRangeCountsItsUpperEdgeIntoTheLastBin) {
    for (const int bins : {10, 300, 400}) {
        auto x = normal_values(3000, 8u, 0.0, 1.0), y = normal_values(3000, 9u, 0.0, 1.0);
        // Read together with the next line these are the points (1.5, 1.5) on the far corner,
        // (1.5, 0.0) on the right edge, (-1.5, -1.5) on the near corner and (0.2, 1.5) on the top
        // edge. All four have to be counted.
        x.insert(x.end(), {1.5, 1.5, -1.5, 0.2});
        y.insert(y.end(), {1.5, 0.0, -1.5, 1.5});
        HistBinInputs in;
        in.x = x;
        in.y = y;
        in.two_d = true;
        in.bins_x = in.bins_y = bins;
        in.lock_ranges = true;
        in.user_x_min = in.user_y_min = -1.5;
        in.user_x_max = in.user_y_max = 1.5;
        const HistGrid g = bin_histogram(in);
        // The user limits go in as they are: a locked range is not raised the way the automatic
        // one is.
        const auto expected = np_histogram2d(x, y, bins, bins, -1.5, 1.5, -1.5, 1.5);
        EXPECT_EQ(g.counts, expected) << bins;
        EXPECT_GE(g.counts.back(), 1) << bins;  // (1.5, 1.5) in the corner cell
        // Many of the 3004 points lie beyond 1.5 deviations, so total_count is held against the
        // sum of the reference cells and not against the number of points.
        std::int64_t inside = 0;
        for (auto c : expected) inside += c;
        EXPECT_EQ(g.total_count, inside);
        EXPECT_DOUBLE_EQ(g.bin_width_x, 3.0 / bins);
    }
}

// A locked 1D range leaves out a value equal to the user maximum.
TEST(Hist1d2d, LockedOneDimensionalRangeIsOpenAtTheTop) {
    auto x = normal_values(4000, 21u, 0.0, 1.0);
    // The two values at 1.0 must be left out, while the one at -1.0 belongs to the first bin.
    x.insert(x.end(), {1.0, 1.0, -1.0});
    HistBinInputs in;
    in.x = x;
    in.bins_x = 25;
    in.lock_ranges = true;
    in.user_x_min = -1.0;
    in.user_x_max = 1.0;
    const HistGrid g = bin_histogram(in);
    EXPECT_EQ(g.counts, np_histogram(x, 25, -1.0, 1.0, true));
    // The 4000 draws reach well below the user minimum of -1, which the grid has to report.
    EXPECT_TRUE(g.auto_below_user_x);
}

// A constant channel has equal smallest and largest values, and raising by a share of a zero span
// adds nothing. The range is therefore empty, and the expected result is a count of zero rather
// than all samples in one bin.
TEST(Hist1d2d, ConstantChannelCountsNothingAndAnEmptyUserRangeHasWidthOne) {
    const std::vector<double> x(50, 2.5), y(50, 1.0);
    HistBinInputs in;
    in.x = x;
    EXPECT_EQ(bin_histogram(in).total_count, 0);
    in.y = y;
    in.two_d = true;
    EXPECT_EQ(bin_histogram(in).total_count, 0);
    in.lock_ranges = true;
    // Every x equals both limits here, yet nothing may be counted. The width is expected to be 1
    // instead of 0, so a division by it stays defined.
    in.user_x_min = in.user_x_max = 2.5;
    const HistGrid g = bin_histogram(in);
    EXPECT_EQ(g.total_count, 0);
    EXPECT_EQ(g.bin_width_x, 1.0);
}

TEST(Hist1d2d, ValuesThatAreNotNumbersAreLeftOutAndReported) {
    // One NaN and one positive infinity among four usable values. Infinity must not take part in
    // finding the maximum, or the range would have no finite width.
    std::vector<double> x = {0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 2.0, std::numeric_limits<double>::infinity(), 3.0};
    HistBinInputs in;
    in.x = x;
    in.bins_x = 3;
    std::int64_t bad = 0;
    const HistGrid g = bin_histogram(in, &bad);
    EXPECT_EQ(bad, 2);
    // The edges are 0, 1.0001, 2.0002 and 3.0003, so 0 and 1 share the first bin and the expected
    // counts are 2, 1, 1.
    EXPECT_EQ(g.counts, np_histogram({0.0, 1.0, 2.0, 3.0}, 3, 0.0, raised(0.0, 3.0)));
    std::vector<double> all_bad(4, std::numeric_limits<double>::quiet_NaN());
    in.x = all_bad;
    const HistGrid e = bin_histogram(in, &bad);
    // The variable still held 2 from the call before; 4 shows that each call sets the number and
    // does not add to it.
    EXPECT_EQ(bad, 4);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e.max_height, 0.0);
}

// A bin with one value gets height ln 1 = 0, the same as an empty bin, so with log_amp the heights
// alone cannot tell the two apart; the counts can.
TEST(Hist1d2d, LogarithmicHeightsAreTheNaturalLogarithmOfTheCounts) {
    const auto x = normal_values(3000, 5u, 0.0, 1.0);
    HistBinInputs in;
    in.x = x;
    in.bins_x = 40;
    in.log_amp = true;
    const HistGrid g = bin_histogram(in);
    double top = 0;
    for (std::size_t i = 0; i < g.counts.size(); ++i) {
        // Empty bins are handled apart because the logarithm of 0 is minus infinity.
        const double want = g.counts[i] > 0 ? std::log(g.counts[i]) : 0.0;
        EXPECT_DOUBLE_EQ(g.heights[i], want);
        top = std::max(top, want);
    }
    EXPECT_DOUBLE_EQ(g.max_height, top);
}

// All x values are 0, which as ordinary data would be an empty range. With x_is_time the position
// comes from the sample's place in the sequence, so 100 samples put 10 into each of the 10
// columns.
TEST(Hist1d2d, TimeAxisSpreadsTheRangeEvenlyOverTheColumns) {
    const std::vector<double> x(100, 0.0);
    HistBinInputs in;
    in.x = x;
    in.x_is_time = true;
    in.bins_x = 10;
    const HistGrid g = bin_histogram(in);
    EXPECT_EQ(g.counts, std::vector<std::int32_t>(10, 10));
    EXPECT_EQ(g.auto_x_max, 9.0);
}

// Islands: labelled the way a flood of repeated sweeps labels them (each pending cell labelled and
// its 8 neighbours made pending until a sweep finds none).
std::vector<std::int32_t> sweep_islands(const std::vector<double>& h, int bx, int rows, double level) {
    // 0 stands for a cell in no island; the labels of islands start at 2.
    std::vector<std::int32_t> lab(h.size(), 0);
    std::int32_t next = 2;
    // Starting cells are taken in row-major order, so islands are numbered by their first cell in
    // that order. The comparison of labels in the tests depends on this numbering.
    for (std::size_t s = 0; s < h.size(); ++s) {
        // A cell exactly at the level is not part of an island, as only greater heights pass.
        if (!(h[s] > level) || lab[s] != 0) continue;
        std::vector<std::uint8_t> pending(h.size(), 0);
        pending[s] = 1;
        // A cell marked behind the scan position is reached only by the next sweep, so the sweeps
        // repeat until one finds nothing pending.
        for (bool found = true; found;) {
            found = false;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < bx; ++c) {
                    const std::size_t i = static_cast<std::size_t>(r * bx + c);
                    if (!pending[i]) continue;
                    pending[i] = 0;
                    lab[i] = next;
                    found = true;
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dc = -1; dc <= 1; ++dc) {
                            const int rr = r + dr, cc = c + dc;
                            // Row and column are checked separately; otherwise the right neighbour
                            // of a row's last cell would be the first cell of the next row.
                            if (rr < 0 || rr >= rows || cc < 0 || cc >= bx) continue;
                            const std::size_t j = static_cast<std::size_t>(rr * bx + cc);
                            // Cells that have a label are never made pending again, which is what
                            // lets the sweeps come to an end.
                            if (h[j] > level && lab[j] == 0) pending[j] = 1;
                        }
                }
        }
        ++next;
    }
    return lab;
}

TEST(Hist1d2d, IslandsAreTheEightConnectedGroupsAboveTheLevel) {
    struct Case {
        int bx, rows;
        double level;
        unsigned seed;
    };
    // The case with a single row leaves only left and right neighbours.
    for (const Case c : {Case{12, 9, 50, 1u}, Case{30, 30, 20, 2u}, Case{40, 1, 60, 3u}}) {
        std::mt19937 g(c.seed);
        std::uniform_real_distribution<double> u(0, 10);
        std::vector<double> h(static_cast<std::size_t>(c.bx * c.rows));
        // About four cells in ten get a height, from a second draw between 0 and 10; the rest stay
        // at 0 and separate the islands.
        for (double& v : h) v = u(g) > 6 ? u(g) : 0.0;
        const HistIslands is = find_hist_islands(h, c.bx, c.rows, c.level);
        const double top = *std::max_element(h.begin(), h.end());
        // The level given to find_hist_islands is a percentage of the largest height: level 50
        // with a largest height of 9.8 means a threshold of 4.9.
        const auto want = sweep_islands(h, c.bx, c.rows, top * c.level / 100);
        EXPECT_EQ(is.labels, want);
        // Labels start at 2, so the largest label less 1 is the number of islands: labels 2, 3, 4
        // give 3. Without islands the largest label is 0, and the outer max turns -1 into 0.
        EXPECT_EQ(is.count, want.empty() ? 0 : std::max(0, *std::max_element(want.begin(), want.end()) - 1));
    }
}

// A grid of 400 x 400 bins keeps islands in its far rows and columns.
TEST(Hist1d2d, IslandsReachTheFarCornerOfA400By400Grid) {
    const int n = 400;
    std::vector<double> h(static_cast<std::size_t>(n * n), 0.0);
    h[0] = 5;
    h.back() = 9;
    h[h.size() - 2] = 8;
    // Index 400 * 399 - 1 = 159599 is row 398, column 399.
    h[static_cast<std::size_t>(n * (n - 1) - 1)] = 7;  // diagonal neighbour of the last cell
    // Ten percent of the largest height 9 is 0.9, so all four cells set above pass. The first cell
    // is an island of its own, and the three at the far end form the second.
    const HistIslands is = find_hist_islands(h, n, n, 10);
    EXPECT_EQ(is.count, 2);
    EXPECT_EQ(is.labels[0], 2);
    EXPECT_EQ(is.labels.back(), 3);
    EXPECT_EQ(is.labels[h.size() - 2], 3);
    EXPECT_EQ(is.labels[static_cast<std::size_t>(n * (n - 1) - 1)], 3);
}

TEST(Hist1d2d, DifferenceOfTwoHistogramsByEachRule) {
    const std::vector<double> a = {0, 4, 2, 0, 1, 8}, b = {0, 2, 0, 3, 1, 4};
    // Each side carries its heights, its largest height and its total: a has maximum 8 and sum 15,
    // b has 4 and 10.
    const HistDiffSide A{a, 8, 15}, B{b, 4, 10};
    struct Case {
        bool reversed, unit, by_total;
        double da, db;
    };
    // da and db are the divisors each rule should use: the largest heights for unit, the totals
    // for by_total, and 1 when neither is set.
    for (const Case c : {Case{false, true, false, 8, 4}, Case{true, true, false, 8, 4}, Case{false, false, true, 15, 10},
                         Case{false, false, false, 1, 1}, Case{true, false, false, 1, 1}}) {
        const HistDifference d = hist_difference(A, B, c.reversed, c.unit, c.by_total);
        // Holds differences of occupied cells only. Cell 0 is empty on both sides and must not
        // take part in the limits.
        std::vector<double> raw;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] > 0 || b[i] > 0) raw.push_back(c.reversed ? b[i] / c.db - a[i] / c.da : a[i] / c.da - b[i] / c.db);
        const double lo = *std::min_element(raw.begin(), raw.end()), hi = *std::max_element(raw.begin(), raw.end());
        EXPECT_DOUBLE_EQ(d.diff_min, lo);
        EXPECT_DOUBLE_EQ(d.diff_max, hi);
        // k walks through raw while i walks through all cells, so it may advance only on occupied
        // cells.
        std::size_t k = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] > 0 || b[i] > 0)) {
                // An occupied cell with the smallest difference has height 0 as well, so the flag
                // is what tells it from an empty cell.
                EXPECT_EQ(d.occupied[i], 0);
                EXPECT_EQ(d.heights[i], 0.0);
                continue;
            }
            EXPECT_EQ(d.occupied[i], 1);
            // Heights are shifted so that the smallest difference is 0. In the first case the
            // differences run from -0.75 to 0.25, so cell 1, with difference 0, gets height 0.75.
            const double want = c.unit ? (raw[k] - lo) / (hi - lo) : raw[k] - lo;
            EXPECT_NEAR(d.heights[i], want, 1e-12);
            ++k;
        }
        EXPECT_NEAR(d.max_height, c.unit ? 1.0 : hi - lo, 1e-12);
    }
}

TEST(Hist1d2d, DifferenceOfEqualOrEmptyHistogramsIsZero) {
    const std::vector<double> a = {1, 2, 3}, z = {0, 0, 0};
    // All differences are 0, so the unit scaling has a span of zero to divide by; the heights must
    // come out as 0 and not as NaN.
    const HistDifference same = hist_difference({a, 3, 6}, {a, 3, 6}, false, true, false);
    EXPECT_EQ(same.heights, std::vector<double>(3, 0.0));
    const HistDifference empty = hist_difference({z, 0, 0}, {z, 0, 0}, false, true, false);
    EXPECT_EQ(empty.heights, std::vector<double>(3, 0.0));
    EXPECT_EQ(empty.max_height, 0.0);
    // A side without data divides by 1, not by its zero largest height.
    const HistDifference one = hist_difference({a, 3, 6}, {z, 0, 0}, false, true, false);
    EXPECT_TRUE(std::isfinite(one.diff_max));
    // The last cell gives 3 / 3 - 0 / 1 = 1.
    EXPECT_DOUBLE_EQ(one.diff_max, 1.0);
}

TEST(Hist1d2d, RunLengthsKeepTheLongestRunInTheLastBin) {
    const std::vector<std::int32_t> clusters = {1, 1, 1, 2, 2, 0, 3, 3, 3, 3, 3, 1, 0, 0, 2, 2, 2, 2, 2, 2, 2};
    const auto runs = cluster_run_lengths(clusters);
    // Cluster 0 ends a run but gives none itself, which is why the single 0 and the pair of zeros
    // leave no entry.
    EXPECT_EQ(runs, (std::vector<std::int64_t>{3, 2, 5, 1, 7}));
    const HistGrid g = bin_run_lengths(runs, 4, false, false, 0, 1);
    std::vector<double> as_double(runs.begin(), runs.end());
    // The range is not locked, so the limits 0 and 1 passed above have no effect. The edges are
    // about 1, 2.5, 4, 5.5 and 7, and the counts 2, 1, 1, 1.
    EXPECT_EQ(g.counts, np_histogram(as_double, 4, 1.0, raised(1.0, 7.0)));
    EXPECT_EQ(g.total_count, 5);
    EXPECT_EQ(g.counts.back(), 1);  // the run of 7
    const HistGrid locked = bin_run_lengths(runs, 6, false, true, 1, 7);
    // With locked limits the top is open, so the run of 7 is left out and four runs are counted.
    EXPECT_EQ(locked.counts, np_histogram(as_double, 6, 1.0, 7.0, true));
}

// Limits and bin numbers all differ, so a mix-up of the axes would show. The widths are 0.2 and
// 0.02.
TEST(Hist1d2d, CopyLimitsGivesBinWidthsOfTheRangeOverTheBins) {
    const HistLimitsCopy c = copy_hist_limits(-2.0, 6.0, 1.0, 1.5, 40, 25);
    EXPECT_EQ(c.x_min, -2.0);
    EXPECT_EQ(c.x_max, 6.0);
    EXPECT_EQ(c.y_min, 1.0);
    EXPECT_EQ(c.y_max, 1.5);
    EXPECT_DOUBLE_EQ(c.bin_width_x, 8.0 / 40);
    EXPECT_DOUBLE_EQ(c.bin_width_y, 0.5 / 25);
}

}  // namespace
}  // namespace vekt
