#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "channels/angle_table.h"
#include "channels/fast_trig.h"

namespace vekt {
namespace {

TEST(FastTrig, MatchesTheLibraryFunctions) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> d(-5.0, 5.0);
    for (int i = 0; i < 200000; ++i) {
        const double y = d(gen) * (i % 3 == 0 ? 1e-7 : 1.0), x = d(gen);
        ASSERT_NEAR(fast_atan2(y, x), std::atan2(y, x), 1e-12) << y << " " << x;
    }
    for (double s = -1.0; s <= 1.0; s += 1.0 / 4096) {
        ASSERT_NEAR(fast_asin(s), std::asin(s), 1e-12);
        ASSERT_NEAR(fast_acos(s), std::acos(s), 1e-12);
    }
    // Quadrants, signed zeros, values pushed past 1 and non-numbers.
    EXPECT_EQ(fast_atan2(0.0, -1.0), std::atan2(0.0, -1.0));
    EXPECT_EQ(fast_atan2(-0.0, -1.0), std::atan2(-0.0, -1.0));
    EXPECT_EQ(fast_atan2(0.0, 0.0), 0.0);
    EXPECT_EQ(fast_acos(1.0000000000000002), 0.0);
    EXPECT_TRUE(std::isnan(fast_atan2(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(fast_asin(std::nan(""))));
}

TEST(AngleTable, SinesAndCosinesOfCounts) {
    for (std::int32_t c : {0, 1, 1023, 1024, 4096 * 90, 4096 * 359 + 4095, -4096 * 45, -1, 2000000000}) {
        double s = 0, co = 0;
        AngleTable::heading().sincos(c, s, co);
        const double a = c * 3.14159265358979323846 / (180.0 * 4096.0);
        EXPECT_NEAR(s, std::sin(a), 1e-14) << c;
        EXPECT_NEAR(co, std::cos(a), 1e-14) << c;
    }
    double s = 0, co = 0;
    AngleTable::pitch_roll().sincos(-45000, s, co);
    EXPECT_NEAR(s, -1.0, 1e-14);
}

}  // namespace
}  // namespace vekt
