#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

// The batched form must give the scalar form's bits for every pair, in the vector body and in the
// tail, for signed zeros, tiny and huge values, the edge of the reduced range, infinities and
// non-numbers.
TEST(FastTrig, BatchEqualsScalarBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {0.0, -0.0, 1.0, -1.0, 1e-310, -1e-310, 1e300, -1e300, inf, -inf, std::nan(""),
                              0.26794919243112270, -0.26794919243112270, 3.0, 1e-320, 0.5};
    std::vector<double> ys, xs;
    for (double a : special)
        for (double b : special) {
            ys.push_back(a);
            xs.push_back(b);
        }
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    for (int i = 0; i < 20001; ++i) {
        ys.push_back(d(gen) * (i % 3 == 0 ? 1e-7 : 1.0));
        xs.push_back(d(gen) * (i % 5 == 0 ? 1e-9 : 1.0));
    }
    // 0: the form the program uses; 2, 4 and 8: that many pairs a register at the most.
    for (int lanes : {0, 2, 4, 8})
        for (std::size_t n : {ys.size(), std::size_t{5}, std::size_t{3}, std::size_t{1}, std::size_t{0}}) {
            std::vector<double> out(n + 1, 42.0);
            if (lanes == 0) fast_atan2_batch(ys.data(), xs.data(), out.data(), n);
            else fast_atan2_batch_lanes(ys.data(), xs.data(), out.data(), n, lanes);
            for (std::size_t k = 0; k < n; ++k) {
                const double want = fast_atan2(ys[k], xs[k]);
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(out[k])) << lanes << " " << k;
                } else {
                    EXPECT_EQ(std::memcmp(&want, &out[k], sizeof want), 0) << lanes << " " << ys[k] << " " << xs[k];
                }
            }
            EXPECT_EQ(out[n], 42.0) << lanes;  // nothing written past the end
        }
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
