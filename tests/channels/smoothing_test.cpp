/*
 * Checks the integer smoothing against a reference on random data and against short hand-worked
 * windows, then the float smoothing on a single pass. The calls take the repeat count before the
 * window width, the reverse of the order in the case table. One scratch vector is passed from call
 * to call, so results must not depend on what an earlier call left in it.
 */
#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "channels/smoothing.h"

namespace vekt {
namespace {

using testing::reference_smooth;

std::vector<std::int32_t> random_channel(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    // Two such values can add up to 4,000,000,000, beyond int32, so a window sum kept in 32 bits
    // would show.
    std::uniform_int_distribution<std::int32_t> d(-2000000000, 2000000000);
    std::vector<std::int32_t> v(n);
    for (auto& x : v) x = d(gen);
    return v;
}

TEST(ChannelSmoothInt, MatchesTheWindowSumOfEverySample) {
    struct Case { int window, repeats; };
    const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {7, 1}, {7, 3}, {20, 1}, {21, 2}, {80, 1}, {0, 1}, {5, 0}};
    const std::vector<std::int32_t> src = random_channel(3001, 7);
    std::vector<std::int32_t> scratch;
    for (const Case& c : cases) {
        // The filler reveals any sample the smoothing fails to write.
        std::vector<std::int32_t> dst(src.size(), 12345);
        channel_smooth_int(src.data(), 0, static_cast<std::int64_t>(src.size()), c.repeats, c.window, dst.data(),
                           static_cast<std::int64_t>(src.size()), scratch);
        // A window of 0 is expected to act as 1.
        const int w = c.window < 1 ? 1 : c.window;
        EXPECT_EQ(dst, reference_smooth(src, w, c.repeats)) << "window " << c.window << " repeats " << c.repeats;
    }
}

TEST(ChannelSmoothInt, WindowEdgeCases) {
    const std::vector<std::int32_t> src{0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::vector<std::int32_t> scratch, dst(src.size());
    // Window 1 copies the source.
    channel_smooth_int(src.data(), 0, 10, 1, 1, dst.data(), 10, scratch);
    EXPECT_EQ(dst, src);
    // Even window 4, one pass: samples i-2 .. i+1; the first and last 2 samples stay 0.
    channel_smooth_int(src.data(), 0, 10, 1, 4, dst.data(), 10, scratch);
    EXPECT_EQ(dst, (std::vector<std::int32_t>{0, 0, 15, 25, 35, 45, 55, 65, 0, 0}));
    // Two passes turn it into a centred window of 5 whose zero edges enter the second pass.
    channel_smooth_int(src.data(), 0, 10, 2, 4, dst.data(), 10, scratch);
    // The first pass gives 0, 0, 20, 30, 40, 50, 60, 70, 0, 0; at sample 2 the second then takes
    // (0+0+20+30+40)/5 = 18.
    EXPECT_EQ(dst, (std::vector<std::int32_t>{0, 0, 18, 28, 40, 50, 44, 36, 0, 0}));
    // A window wider than the split leaves everything 0.
    channel_smooth_int(src.data(), 0, 10, 1, 30, dst.data(), 10, scratch);
    EXPECT_EQ(dst, std::vector<std::int32_t>(10, 0));
}

TEST(ChannelSmoothFloat, SumsInSinglePrecisionAndKeepsTheEdges) {
    const std::vector<float> src{1, 2, 3, 4, 5, 6};
    std::vector<float> scratch, dst(6, -1.0f);
    channel_smooth_float(src.data(), 0, 6, 1, 3, dst.data(), 6, scratch);
    // Unlike the integer version, the edges keep their earlier -1 instead of becoming 0.
    EXPECT_EQ(dst, (std::vector<float>{-1, 2, 3, 4, 5, -1}));
}

}  // namespace
}  // namespace vekt
