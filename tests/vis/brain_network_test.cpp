// The network demonstration's generator: it ends for every link setting, fills the slots it says
// it fills, and links near points where it reports a success.
#include "vis/brain_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace vekt {
namespace {

// A fixed sequence of 15-bit draws.
struct Draws {
    std::uint32_t state = 12345;
    int operator()() {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

TEST(BrainNetwork, EveryLinkSettingEndsAndFillsItsSlots) {
    struct Case {
        int neurons, links, interdist, allowed;
    } cases[] = {{50, 2, 500, 100}, {50, 3, 500, 100}, {50, 4, 300, 25}, {50, 5, 500, 100},
                 {300, 33, 200, 100}, {2, 2, 100, 1}, {40, 100, 500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        Draws d;
        const BrainNetwork b = generate_brain({c.neurons, c.links, c.interdist, c.allowed}, std::ref(d));
        ASSERT_EQ(b.neurons, c.neurons);
        ASSERT_EQ(b.xyz.size(), 3u * static_cast<std::size_t>(c.neurons));
        std::int64_t used = 0;
        for (int p = 0; p < c.neurons; ++p) {
            const int L = b.amount[static_cast<std::size_t>(p)];
            if (c.links <= 4) {
                EXPECT_EQ(L, c.links);
            } else {
                EXPECT_GT(L, 3);
                EXPECT_LT(L, c.links);
            }
            used += L;
            for (int j = 0; j < L; ++j) {
                const std::size_t k = static_cast<std::size_t>(p * c.links + j);
                const int t = b.connections[k];
                ASSERT_GE(t, 0);
                ASSERT_LT(t, c.neurons);
                if (b.weights[k] > 0) {
                    // A success: another point within the widest reach of the five attempts.
                    EXPECT_NE(t, p);
                    double d2 = 0;
                    for (int a = 0; a < 3; ++a) {
                        const double e = b.xyz[static_cast<std::size_t>(3 * p + a)] - b.xyz[static_cast<std::size_t>(3 * t + a)];
                        d2 += e * e;
                    }
                    EXPECT_LT(std::sqrt(d2), c.interdist / 1000.0 * std::pow(1.2, 4) + 1e-12);
                }
            }
        }
        EXPECT_EQ(b.successes + b.failures, used);
        for (double v : b.xyz) {
            EXPECT_GE(v, -1.0);
            EXPECT_LT(v, 1.0);
        }
    }
}

}  // namespace
}  // namespace vekt
