// Fly-wire offsets and the running mean on a store filled with known raw readings.
#include "channels/fly_wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vekt::testing {
namespace {

// The remainder stays non-negative for the non-negative k and i used here, so readings run from
// -1000 to 1000, and both signs reach the truncating divisions.
std::int32_t raw(int k, std::int64_t i) { return static_cast<std::int32_t>((i * 37 + k * 11) % 2001 - 1000); }

// Raw and calibrated channels start out equal, so any later difference comes from the call under
// test.
ChannelStore store_of(std::int64_t T) {
    ChannelStore s;
    s.target_events = static_cast<std::int32_t>(T);
    s.graph_data.assign(static_cast<std::size_t>(200 * T), 0);
    for (int k = 0; k < 6; ++k)
        for (std::int64_t i = 0; i < T; ++i) s.at(fly_raw_channel + k, i) = s.at(fly_calibrated_channel + k, i) = raw(k, i);
    return s;
}

TEST(FlyWireOffsets, BoxValuesToSliderPositionsRounded) {
    struct Case {
        double g;
        int slider;
    };
    // The position is 25 + 100 g, rounded: -0.14 gives 11. Values beyond 0.25 either way, and NaN,
    // return to the centre 25 instead of stopping at an end.
    const Case cases[] = {{0, 25}, {0.3, 25}, {-0.3, 25}, {-0.1, 15}, {-0.14, 11}, {0.07, 32},
                          {0.25, 50}, {-0.25, 0}, {0.29, 25}, {NAN, 25}};
    for (const Case& c : cases) EXPECT_EQ(fly_offset_slider(c.g), c.slider) << c.g;
    // A slider step is 0.01 of 4096 counts, cut toward zero: position 15 is -0.10, so -409.6
    // becomes -409.
    EXPECT_EQ(fly_offset_counts(15), -409);
    EXPECT_EQ(fly_offset_counts(11), -573);
    EXPECT_EQ(fly_offset_counts(25), 0);
    EXPECT_EQ(fly_offset_counts(50), 1024);
}

TEST(FlyWireOffsets, OneSensorsCalibratedChannelsAreRawPlusTheOffset) {
    ChannelStore s = store_of(300);
    const int sliders[3] = {15, 25, 32};
    apply_fly_offsets(s, 300, 1, sliders);
    const std::int32_t want[3] = {-409, 0, static_cast<std::int32_t>(std::trunc(0.07 * 4096))};
    for (std::int64_t i = 0; i < 300; ++i) {
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(s.at(93 + a, i), raw(3 + a, i) + want[a]) << i;
            EXPECT_EQ(s.at(90 + a, i), raw(a, i));
        }
    }
}

TEST(FlyWireSmoothing, IntegerMeanOverTwoHalfWindowsAndZeroAtTheEnds) {
    for (int W : {2, 3, 10, 451}) {
        const std::int64_t T = 500;
        ChannelStore s = store_of(T);
        // Sample 0 lies outside the averaged span for each W, so the planted 77 must be
        // overwritten with 0.
        for (int k = 0; k < 6; ++k) s.at(102 + k, 0) = 77;
        calc_smooth_fly(s, T, W);
        const std::int64_t h = W / 2;
        for (int k = 0; k < 6; ++k)
            for (std::int64_t i = 0; i < T; ++i) {
                std::int32_t want = 0;
                if (i >= h && i <= T - h - 1) {
                    std::int64_t sum = 0;
                    // The window takes h samples before i and h from i on, leaving out i + h. An
                    // odd W therefore averages W - 1 samples: 451 gives h = 225 and a divisor of
                    // 450.
                    for (std::int64_t j = i - h; j < i + h; ++j) sum += raw(k, j);
                    want = static_cast<std::int32_t>(sum / (2 * h));
                }
                ASSERT_EQ(s.at(102 + k, i), want) << W << " " << k << " " << i;
            }
    }
}

}  // namespace
}  // namespace vekt::testing
