/*
 * Checks to_channel against a table of doubles and the int32 each must give, covering truncation,
 * saturation at both ends and NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "channels/fixed_point.h"

namespace vekt {
namespace {

// Rounding toward zero, the ends of the int32 range and non-numbers.
TEST(FixedPoint, ToChannelTruncatesAndSaturates) {
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        std::int32_t out;
    };
    // 2147483646.9 still truncates to one below max, while 2147483647.5 and anything larger,
    // infinity included, stays at max. NaN gives 0 whatever its sign.
    const Case cases[] = {
        {0.0, 0},          {-0.0, 0},         {2.9, 2},           {-2.9, -2},           {0.999999, 0},
        {-0.999999, 0},    {4096.0, 4096},    {2147483646.9, 2147483646},                {2147483647.0, max},
        {2147483647.5, max}, {1e300, max},    {inf, max},         {-2147483647.9, -2147483647},
        {-2147483648.0, min}, {-2147483648.7, min}, {-1e300, min}, {-inf, min},         {std::nan(""), 0},
        {-std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(to_channel(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vekt
