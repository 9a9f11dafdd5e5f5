// The sliding median against a selection of each window's middle value afresh, on values with
// many repeats (where a wrong removal shows) and on wide ranges, and the median channels of a
// split through the same comparison, edges included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "channels/channel_fixture.h"
#include "channels/magnetometer.h"
#include "channels/sliding_median.h"
#include "store/channel_table.h"

namespace vekt::testing {
namespace {

// The median of src[i - h .. i + h] by selection, or 0 where the window does not fit.
std::vector<std::int32_t> selected_medians(const std::vector<std::int32_t>& src, std::int64_t h) {
    const auto T = static_cast<std::int64_t>(src.size());
    std::vector<std::int32_t> out(src.size(), 0);
    std::vector<std::int32_t> w;
    for (std::int64_t i = h; i < T - h; ++i) {
        w.assign(src.begin() + (i - h), src.begin() + (i + h + 1));
        std::nth_element(w.begin(), w.begin() + h, w.end());
        out[static_cast<std::size_t>(i)] = w[static_cast<std::size_t>(h)];
    }
    return out;
}

std::vector<std::int32_t> random_values(std::size_t n, std::int32_t lo, std::int32_t hi, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<std::int32_t> d(lo, hi);
    std::vector<std::int32_t> v(n);
    for (auto& x : v) x = d(gen);
    return v;
}

TEST(SlidingMedian, EveryWindowGivesTheSelectedMiddleValue) {
    struct Case {
        std::int32_t lo, hi;  // value range: narrow ranges repeat values in every window
        std::int64_t h;
    };
    const Case cases[] = {{0, 0, 3},       {-2, 2, 0},     {-2, 2, 1},          {-2, 2, 3},
                          {0, 5, 25},      {-100, 100, 7}, {INT32_MIN, INT32_MAX, 3},
                          {-1000000, 1000000, 100}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi << " h " << c.h);
        const std::vector<std::int32_t> src = random_values(3000, c.lo, c.hi, seed++);
        const std::vector<std::int32_t> want = selected_medians(src, c.h);
        std::vector<std::int32_t> got(src.size(), 0);
        sliding_medians(src.data(), c.h, c.h, static_cast<std::int64_t>(src.size()) - c.h, got.data());
        ASSERT_EQ(got, want);
    }
}

// The four median channels of a split: pressure and the three magnetometer axes, with the window
// box's odd and even widths (an even width takes the next odd window around the sample), a split
// long enough to be shared among the cores, and windows as long as the split or longer, where
// every sample is an edge and holds 0.
TEST(SlidingMedian, MedianChannelsMatchTheSelectionWithZeroEdges) {
    struct Case {
        std::int64_t samples;
        int W;
    };
    const Case cases[] = {{200'000, 7}, {200'000, 8}, {5000, 1}, {5000, 31}, {40, 39}, {40, 41}, {40, 200}, {1, 7}};
    const int sources[4] = {ch::pressure, ch::mag_x, ch::mag_x + 1, ch::mag_x + 2};
    unsigned seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.samples << " samples, window " << c.W);
        SplitBench b(c.samples);
        for (int k = 0; k < 4; ++k) {
            const std::vector<std::int32_t> v = random_values(static_cast<std::size_t>(c.samples), -50, 50 + 1000 * k, seed++);
            std::copy(v.begin(), v.end(), b.ch(sources[k]));
            std::fill(b.ch(ch::median_pressure + k), b.ch(ch::median_pressure + k) + c.samples, 12345);
        }
        median_channels(b.wb.store, c.W);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(b.copy(ch::median_pressure + k), selected_medians(b.copy(sources[k]), c.W / 2));
        }
    }
}

}  // namespace
}  // namespace vekt::testing
