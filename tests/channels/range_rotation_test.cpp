// The rotation correction of a range of samples: acceleration and offset-free magnetometer turned
// by the three angles, and the magnetometer offsets: kept in force for a range, moved out for the
// whole split.
#include <gtest/gtest.h>

#include <cmath>

#include "channel_fixture.h"
#include "channels/range_rotation.h"

namespace vekt::testing {
namespace {

constexpr double pi = 3.14159265358979323846;

// z, then y, then x, each a plain rotation matrix.
std::array<double, 3> turn(std::array<double, 3> v, double xd, double yd, double zd) {
    const double x = xd * pi / 180, y = yd * pi / 180, z = zd * pi / 180;
    v = {v[0] * std::cos(z) - v[1] * std::sin(z), v[0] * std::sin(z) + v[1] * std::cos(z), v[2]};
    v = {v[0] * std::cos(y) + v[2] * std::sin(y), v[1], -v[0] * std::sin(y) + v[2] * std::cos(y)};
    return {v[0], v[1] * std::cos(x) - v[2] * std::sin(x), v[1] * std::sin(x) + v[2] * std::cos(x)};
}

struct RangeRotation : ::testing::Test {
    SplitBench b{50};
    void SetUp() override {
        for (int k = 0; k < 3; ++k) {
            b.fill(49 + k, [k](std::int64_t i) { return 1000.0 * (k + 1) + 7 * i; });
            b.fill(134 + k, [k](std::int64_t i) { return -3000.0 + 2000.0 * k + 11 * i; });
            b.fill(3 + k, [k](std::int64_t i) { return -3000.0 + 2000.0 * k + 11 * i; });
        }
    }
};

TEST_F(RangeRotation, NinetyAboutZTurnsXIntoY) {
    const auto v = turn_zyx({1, 0, 0}, {0, 0, 90});
    EXPECT_NEAR(v[0], 0, 1e-12);
    EXPECT_NEAR(v[1], 1, 1e-12);
    EXPECT_NEAR(v[2], 0, 1e-12);
}

// A range only: the samples inside are turned about their offsets, the offsets stay in force, the
// samples outside keep every value.
TEST_F(RangeRotation, RangeKeepsTheMagnetometerOffsets) {
    const auto acc = [&](int k) { return b.copy(49 + k); };
    const std::vector<std::int32_t> a0[3] = {acc(0), acc(1), acc(2)};
    const std::vector<std::int32_t> m0[3] = {b.copy(134), b.copy(135), b.copy(136)};
    MagOffsetsHeld mag{{120.5, -340.0, 55.0}, {}};
    ASSERT_TRUE(rotate_channel_range(b.wb.store, {30, -20, 75}, 10, 19, mag, false));
    EXPECT_EQ(mag.offsets, (std::array<double, 3>{120.5, -340.0, 55.0}));
    EXPECT_EQ(mag.kept, (std::array<double, 3>{}));
    for (std::int64_t i = 0; i < 50; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const bool in = i >= 10 && i <= 19;
        const auto wa = turn({a0[0][u] / 4096.0, a0[1][u] / 4096.0, a0[2][u] / 4096.0}, 30, -20, 75);
        const auto wm = turn({(m0[0][u] - 120.5) / 4096.0, (m0[1][u] + 340.0) / 4096.0, (m0[2][u] - 55.0) / 4096.0}, 30, -20, 75);
        const double off[3] = {120.5, -340.0, 55.0};
        for (int k = 0; k < 3; ++k) {
            const auto want_a = in ? static_cast<std::int32_t>(std::trunc(wa[k] * 4096)) : a0[k][u];
            const auto want_m = in ? static_cast<std::int32_t>(std::trunc(wm[k] * 4096 + off[k])) : m0[k][u];
            ASSERT_EQ(b.ch(49 + k)[i], want_a) << i;
            ASSERT_EQ(b.ch(134 + k)[i], want_m) << i;
            ASSERT_EQ(b.ch(3 + k)[i], want_m) << i;
            if (in) ASSERT_EQ(b.ch(k)[i], want_a) << i;
            else ASSERT_EQ(b.ch(k)[i], 0) << i;
        }
    }
}

// The whole split with angles 0, 0, 0: the channels keep their values, the offsets move into the
// kept values and are zeroed (the channels then hold the offset-free field).
TEST_F(RangeRotation, WholeSplitMovesTheOffsetsOut) {
    const auto a0 = b.copy(49);
    const auto m0 = b.copy(134);
    MagOffsetsHeld mag{{100, 0, 0}, {}};
    ASSERT_TRUE(rotate_channel_range(b.wb.store, {0, 0, 0}, 0, 49, mag, true));
    EXPECT_EQ(mag.offsets, (std::array<double, 3>{}));
    EXPECT_EQ(mag.kept, (std::array<double, 3>{100, 0, 0}));
    for (std::int64_t i = 0; i < 50; ++i) {
        ASSERT_EQ(b.ch(49)[i], a0[static_cast<std::size_t>(i)]);
        ASSERT_EQ(b.ch(134)[i], m0[static_cast<std::size_t>(i)] - 100);
    }
}

TEST_F(RangeRotation, StartAfterStopRotatesNothing) {
    const auto a0 = b.copy(49);
    MagOffsetsHeld mag{{1, 2, 3}, {}};
    EXPECT_FALSE(rotate_channel_range(b.wb.store, {10, 10, 10}, 20, 10, mag, false));
    EXPECT_FALSE(rotate_channel_range(b.wb.store, {10, 10, 10}, 60, 70, mag, true));
    EXPECT_EQ(b.copy(49), a0);
    EXPECT_EQ(mag.offsets, (std::array<double, 3>{1, 2, 3}));
}

}  // namespace
}  // namespace vekt::testing
