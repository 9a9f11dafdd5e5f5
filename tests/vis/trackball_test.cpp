// The trackball gives a unit rotation for every pointer, also where the plain formulas divide by
// zero or take the root of a negative number.
#include <gtest/gtest.h>

#include <cmath>

#include "channels/quaternion.h"
#include "vis/trackball.h"

namespace vekt::testing {
namespace {

bool finite(const Quat& q) { return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]); }
double norm(const Quat& q) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }

TEST(Trackball, PointsLieOnTheUnitSphereForEveryPointer) {
    struct Case {
        double dx, dy, r;
    };
    for (const Case& c : {Case{0, 0, 50}, Case{30, 40, 50}, Case{50, 0, 50}, Case{35.355339, 35.355339, 50}, Case{300, -400, 50},
                          Case{10, 10, 0}, Case{10, 10, -5}, Case{0, 0, 0}}) {
        const Vec3f p = trackball_point(c.dx, c.dy, c.r);
        const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        EXPECT_NEAR(len, 1.0, 1e-5) << c.dx << " " << c.dy << " " << c.r;
    }
    // Outside the circle the point stays on the rim: a turn about the view axis only.
    EXPECT_EQ(trackball_point(300, -400, 50)[2], 0.f);
    EXPECT_NEAR(trackball_point(300, -400, 50)[0], 0.6, 1e-6);
}

TEST(Trackball, RotationsAreUnitAndTurnTheFirstPointOntoTheSecond) {
    const Vec3f pts[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0.6f, 0.8f, 0}, {-0.6f, -0.8f, 0}, {0, 0, -1}};
    for (const Vec3f& a : pts)
        for (const Vec3f& b : pts) {
            const Quat q = trackball_rotation(a, b);
            ASSERT_TRUE(finite(q));
            EXPECT_NEAR(norm(q), 1.0, 1e-5);
            Vec3f out{};
            rotate_point_by_quat(q, a, out);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)], 1e-4);
        }
}

}  // namespace
}  // namespace vekt::testing
