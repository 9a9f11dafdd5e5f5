// The drag maths on plain values where the view cannot easily reach: degenerate trackballs and
// the half turn between opposite points of the rim.
#include <gtest/gtest.h>

#include <cmath>

#include "channels/quaternion.h"
#include "vis/slot_drag.h"
#include "vis/trackball.h"

namespace vekt::testing {
namespace {

bool is_identity(const Mat4& m) {
    for (int k = 0; k < 16; ++k)
        if (std::abs(m[static_cast<std::size_t>(k)] - identity_mat4[static_cast<std::size_t>(k)]) > 1e-6f) return false;
    return true;
}

TEST(SlotDrag, DegenerateTrackballsTurnNothing) {
    struct Case {
        double ax, ay, bx, by, r;
    };
    // A radius of 0 or below (a slot of size 0), the pointer back at the press point, the press
    // on the centre and the pointer on it.
    for (const Case& c : {Case{10, 5, -20, 30, 0}, Case{10, 5, -20, 30, -3}, Case{7, -4, 7, -4, 50}, Case{0, 0, 0, 0, 50},
                          Case{300, 0, 300, 0, 50}}) {
        Mat4 next{};
        trackball_turn(trackball_point(c.ax, c.ay, c.r), trackball_point(c.bx, c.by, c.r), next);
        for (float x : next) ASSERT_TRUE(std::isfinite(x));
        EXPECT_TRUE(is_identity(next)) << c.ax << " " << c.ay << " " << c.bx << " " << c.by << " r " << c.r;
    }
}

TEST(SlotDrag, OppositePointsOfTheRimTurnHalfWayAboutTheViewAxis) {
    for (double angle : {0.0, 0.7, 2.0, -2.9}) {
        const double x = std::cos(angle) * 200, y = std::sin(angle) * 200;
        Mat4 m{};
        trackball_turn(trackball_point(x, y, 50), trackball_point(-x, -y, 50), m);
        // Column-major: x -> -x, y -> -y, z stays (within what single-precision points allow: their
        // dot product misses -1 by about 1e-7, a turn short of the half by about its root).
        EXPECT_NEAR(m[0], -1, 1e-5);
        EXPECT_NEAR(m[5], -1, 1e-5);
        EXPECT_NEAR(m[10], 1, 1e-5);
        EXPECT_NEAR(m[1], 0, 1e-3);
        EXPECT_NEAR(m[8], 0, 1e-5);
        EXPECT_NEAR(m[2], 0, 1e-5);
    }
    // The poles have no view axis across them: a half turn about x.
    Mat4 m{};
    trackball_turn({0, 0, 1}, {0, 0, -1}, m);
    EXPECT_NEAR(m[0], 1, 1e-5);
    EXPECT_NEAR(m[5], -1, 1e-5);
    EXPECT_NEAR(m[10], -1, 1e-5);
}

}  // namespace
}  // namespace vekt::testing
