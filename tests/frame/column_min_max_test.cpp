// The decimated trace: per pixel column the pyramid gives exactly the extremes a pass over every
// sample of the column gives, for windows of every width and offset, and the plane's pyramid
// follows the plane when it is written again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "frame/column_min_max.h"
#include "frame/trace_planes.h"

namespace vekt {
namespace {

// Extremes of each column written out plainly: column c covers samples
// [first + n c / columns, first + n (c + 1) / columns) (at least one), widened by the last sample
// of the column before.
std::vector<ColumnRange> plain_columns(const std::vector<float>& y, std::int64_t first, std::int64_t last, int columns) {
    std::vector<ColumnRange> out;
    const std::int64_t n = last - first + 1;
    float prev = y[static_cast<std::size_t>(first)];
    for (int c = 0; c < columns; ++c) {
        const std::int64_t i0 = first + n * c / columns;
        const std::int64_t i1 = std::max(first + n * (c + 1) / columns, i0 + 1);
        float lo = prev, hi = prev;
        for (std::int64_t i = i0; i < i1; ++i) {
            lo = std::min(lo, y[static_cast<std::size_t>(i)]);
            hi = std::max(hi, y[static_cast<std::size_t>(i)]);
        }
        out.push_back({lo, hi});
        prev = y[static_cast<std::size_t>(i1 - 1)];
    }
    return out;
}

TEST(ColumnMinMax, ThePyramidGivesEveryColumnTheExtremesOfAllItsSamples) {
    std::mt19937 g(3);
    std::normal_distribution<float> noise(0.f, 1.f);
    const std::int64_t n = 300'007;
    std::vector<float> y(static_cast<std::size_t>(n));
    float walk = 0;
    for (float& v : y) v = walk += noise(g);
    y[123'456] = 1e6f;   // single-sample spikes must survive decimation
    y[200'001] = -1e6f;
    MinMaxPyramid p;
    p.build(y.data(), n);
    struct Window {
        std::int64_t first, last;
        int columns;
    } windows[] = {{0, n - 1, 1800}, {0, n - 1, 1}, {17, 4'000, 1800}, {123'000, 124'000, 37},
                   {5, 5 + 1799, 1800}, {1, n - 2, 977}, {199'990, 200'010, 20}, {n - 70'000, n - 1, 1500}};
    std::vector<ColumnRange> fast, slow;
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.first) + ".." + std::to_string(w.last) + " / " + std::to_string(w.columns));
        column_min_max(y.data(), p, w.first, w.last, w.columns, fast);
        column_min_max(y.data(), w.first, w.last, w.columns, slow);
        const std::vector<ColumnRange> plain = plain_columns(y, w.first, w.last, w.columns);
        ASSERT_EQ(fast.size(), plain.size());
        ASSERT_EQ(slow.size(), plain.size());
        for (std::size_t c = 0; c < plain.size(); ++c) {
            ASSERT_EQ(fast[c].lo, plain[c].lo) << c;
            ASSERT_EQ(fast[c].hi, plain[c].hi) << c;
            ASSERT_EQ(slow[c].lo, plain[c].lo) << c;
            ASSERT_EQ(slow[c].hi, plain[c].hi) << c;
        }
    }
    // Arbitrary runs, short and long.
    std::uniform_int_distribution<std::int64_t> at(0, n - 1);
    for (int k = 0; k < 2000; ++k) {
        std::int64_t a = at(g), b = at(g);
        if (a > b) std::swap(a, b);
        const ColumnRange r = p.range(y.data(), a, b + 1);
        const auto [lo, hi] = std::minmax_element(y.begin() + a, y.begin() + b + 1);
        ASSERT_EQ(r.lo, *lo) << a << ".." << b;
        ASSERT_EQ(r.hi, *hi) << a << ".." << b;
    }
}

TEST(ColumnMinMax, APlaneWrittenAgainIsSummarisedAgain) {
    const int n = 5000;
    ChannelStore store;
    store.allocate(n);
    store.target_events = n;
    for (int i = 0; i < n; ++i) store.at(9, i) = i;  // VeDBA, plane 15 (value / 4096)
    TracePlanes tp;
    tp.allocate(n, 0);
    transfer_graph_data_to_double(tp, store, TraceFeedSettings{});
    EXPECT_FLOAT_EQ(tp.summary(15).range(tp.plane(15), 0, n).hi, (n - 1) / 4096.f);
    // VeDBA recomputed: the plane's refresh makes the next frame read the new extremes.
    for (int i = 0; i < n; ++i) store.at(9, i) = 2 * i;
    transfer_graph_data_to_double_vedba_sm(tp, store);
    EXPECT_FLOAT_EQ(tp.summary(15).range(tp.plane(15), 0, n).hi, 2 * (n - 1) / 4096.f);
    // A new split attached.
    for (int i = 0; i < n; ++i) store.at(9, i) = -i;
    transfer_graph_data_to_double(tp, store, TraceFeedSettings{});
    EXPECT_FLOAT_EQ(tp.summary(15).range(tp.plane(15), 0, n).lo, -(n - 1) / 4096.f);
}

}  // namespace
}  // namespace vekt
