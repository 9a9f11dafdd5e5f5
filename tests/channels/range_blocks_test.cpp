// Block summaries against a plain pass over the samples, for stretches shorter than a block,
// aligned with the blocks, crossing many blocks and reaching the split's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "channels/range_blocks.h"
#include "store/channel_store.h"

namespace vekt {
namespace {

constexpr double pi = 3.14159265358979323846;

ChannelStore random_store(std::int64_t n, std::uint32_t seed) {
    ChannelStore st;
    st.allocate(n);
    st.target_events = static_cast<std::int32_t>(n);
    std::mt19937 g(seed);
    std::uniform_int_distribution<std::int32_t> wide(-2000000000, 2000000000), heading(0, 360 * 4096);
    for (std::int64_t i = 0; i < n; ++i) {
        st.at(9, i) = wide(g);
        st.at(7, i) = wide(g) / 1000;
        st.at(60, i) = heading(g);
    }
    return st;
}

struct Stretch {
    std::int64_t a, b;
};

TEST(RangeBlocks, SumsVarianceExtremesAndCircularSumsEqualAPassOverTheSamples) {
    const std::int64_t n = 5 * RangeBlocks::block + 77;
    ChannelStore st = random_store(n, 7);
    RangeBlocks blocks;
    const std::int64_t B = RangeBlocks::block;
    const Stretch stretches[] = {{0, 0},       {3, 40},           {B - 1, B},      {B, 2 * B - 1}, {0, n - 1},
                                 {1, n - 2},   {2 * B + 5, 4 * B + 9}, {4 * B, n - 1}, {n - 1, n - 1}, {B + 1, B + 1}};
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(std::to_string(s.a) + ".." + std::to_string(s.b));
        const std::int32_t* v = st.channel(9);
        std::int64_t sum = 0;
        for (std::int64_t i = s.a; i <= s.b; ++i) sum += v[i];
        EXPECT_EQ(blocks.sum(st, 9, s.a, s.b), sum);

        // Two passes in long double: mean first, then squared deviations.
        const long double cnt = static_cast<long double>(s.b - s.a + 1);
        long double mean = 0;
        for (std::int64_t i = s.a; i <= s.b; ++i) mean += v[i] / 4096.0L;
        mean /= cnt;
        long double ss = 0;
        for (std::int64_t i = s.a; i <= s.b; ++i) ss += (v[i] / 4096.0L - mean) * (v[i] / 4096.0L - mean);
        const double var = static_cast<double>(ss / cnt);
        EXPECT_NEAR(blocks.population_variance(st, 9, s.a, s.b, 4096.0), var, std::abs(var) * 1e-12 + 1e-9);

        const std::int32_t* p = st.channel(7);
        const auto [lo, hi] = std::minmax_element(p + s.a, p + s.b + 1);
        EXPECT_EQ(blocks.min_max(st, 7, s.a, s.b), std::make_pair(*lo, *hi));

        const std::int32_t* h = st.channel(60);
        double sc = 0, sn = 0;
        for (std::int64_t i = s.a; i <= s.b; ++i) {
            sc += std::cos(h[i] / 4096.0 * pi / 180.0);
            sn += std::sin(h[i] / 4096.0 * pi / 180.0);
        }
        const auto [bc, bs] = blocks.cos_sin_sums(st, 60, s.a, s.b, 4096.0);
        EXPECT_NEAR(bc, sc, 1e-9 * static_cast<double>(cnt));
        EXPECT_NEAR(bs, sn, 1e-9 * static_cast<double>(cnt));
    }
}

TEST(RangeBlocks, ARecomputedChannelOrANewSplitIsSummarisedAgain) {
    const std::int64_t n = 3 * RangeBlocks::block;
    ChannelStore st = random_store(n, 11);
    RangeBlocks blocks;
    const std::int64_t before = blocks.sum(st, 9, 0, n - 1);
    blocks.population_variance(st, 9, 0, n - 1, 1.0);
    blocks.min_max(st, 9, 0, n - 1);
    // The channel recomputed (every sample changes): the next sum, variance and extremes read
    // the new values, whichever of them were summarised before.
    for (std::int64_t i = 0; i < n; ++i) st.at(9, i) = static_cast<std::int32_t>(i);
    const std::int64_t after = blocks.sum(st, 9, 0, n - 1);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, n * (n - 1) / 2);
    EXPECT_EQ(blocks.min_max(st, 9, 0, n - 1), std::make_pair(std::int32_t{0}, static_cast<std::int32_t>(n - 1)));
    // 0..n-1 evenly: (n^2 - 1) / 12.
    EXPECT_DOUBLE_EQ(blocks.population_variance(st, 9, 0, n - 1, 1.0), static_cast<double>(n * n - 1) / 12.0);
    // A shorter split in the same store (channels then start elsewhere).
    st.target_events = static_cast<std::int32_t>(n - 10);
    for (std::int64_t i = 0; i < n - 10; ++i) st.at(9, i) = static_cast<std::int32_t>(i);
    EXPECT_EQ(blocks.sum(st, 9, 0, n - 11), (n - 10) * (n - 11) / 2);
    // Forgotten on request.
    st.at(9, 5) = 1000;
    blocks.clear();
    EXPECT_EQ(blocks.sum(st, 9, 0, n - 11), (n - 10) * (n - 11) / 2 - 5 + 1000);
}

}  // namespace
}  // namespace vekt
