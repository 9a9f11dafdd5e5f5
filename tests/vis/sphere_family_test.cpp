// The Dubai plot's tiling and patch sums, and the points of the ball and the orientation sphere,
// against computations written here: the tiling laid out ring by ring, each direction given to
// the first patch in order whose cap holds it by trying every patch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "vis/sphere_family.h"

namespace vekt {
namespace {

constexpr double pi = std::numbers::pi;

std::vector<double> directions(std::size_t n, std::uint64_t seed) {
    std::vector<double> v;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double z = 2 * next() - 1, a = 2 * pi * next(), r = std::sqrt(1 - z * z), len = 0.2 + 3 * next();
        v.insert(v.end(), {len * r * std::cos(a), len * r * std::sin(a), len * z});
    }
    return v;
}

int first_patch(const SphereTiling& t, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0)) return -1;
    const double lim = std::sqrt(1 - std::pow(2 * pi / t.resolution, 2));
    for (int p = 0; p < t.patches(); ++p) {
        const double* c = &t.centres[static_cast<std::size_t>(p) * 3];
        if ((c[0] * x + c[1] * y + c[2] * z) / len > lim) return p;
    }
    return -1;
}

TEST(SphereTiling, RingsAndPatchesAsLaidOut) {
    for (const int R : {8, 21, 100, 400}) {
        const SphereTiling t = make_sphere_tiling(R);
        int rings = 0, patches = 0;
        for (double phi = pi / R; phi < 3.14159; phi += 2 * pi / R, ++rings) patches += static_cast<int>(R * std::sin(phi));
        EXPECT_EQ(t.rings(), rings) << R;
        EXPECT_EQ(t.patches(), patches) << R;
        EXPECT_LE(t.patches(), dubai_patches_max);
        for (int p = 0; p < t.patches(); ++p) {
            const double* c = &t.centres[static_cast<std::size_t>(p) * 3];
            ASSERT_NEAR(c[0] * c[0] + c[1] * c[1] + c[2] * c[2], 1.0, 1e-12);
        }
    }
    // Resolutions outside 8 .. 400 are held there (below 8 a cap has no angle).
    EXPECT_EQ(make_sphere_tiling(3).resolution, 8);
    EXPECT_EQ(make_sphere_tiling(100000).resolution, 400);
}

// Every direction gets the first patch whose cap holds it: the same as trying every patch in
// order, for random directions, the poles, patch centres and points half way between
// neighbouring centres (on the edge of two patches: one patch, the first).
TEST(SphereTiling, EachDirectionLandsInExactlyTheFirstPatchThatHoldsIt) {
    for (const int R : {8, 30, 100}) {
        const SphereTiling t = make_sphere_tiling(R);
        std::vector<double> d = directions(4000, 99 + R);
        d.insert(d.end(), {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, -1});
        for (int p = 0; p + 1 < t.patches(); p += 7) {
            const double* a = &t.centres[static_cast<std::size_t>(p) * 3];
            const double* b = &t.centres[static_cast<std::size_t>(p + 1) * 3];
            d.insert(d.end(), {a[0], a[1], a[2], a[0] + b[0], a[1] + b[1], a[2] + b[2]});
        }
        const std::vector<std::int32_t> got = assign_sphere_patches(t, d);
        ASSERT_EQ(got.size(), d.size() / 3);
        int unassigned = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], first_patch(t, d[3 * i], d[3 * i + 1], d[3 * i + 2])) << "R " << R << " direction " << i;
            unassigned += got[i] < 0;
        }
        // The caps overlap: at these resolutions no direction falls between them.
        EXPECT_EQ(unassigned, 0) << R;
    }
}

TEST(SphereTiling, ZeroAndNonNumberDirectionsHaveNoPatch) {
    const SphereTiling t = make_sphere_tiling(50);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(sphere_patch_of(t, 0, 0, 0), -1);
    EXPECT_EQ(sphere_patch_of(t, nan, 1, 0), -1);
    EXPECT_EQ(sphere_patch_of(t, std::numeric_limits<double>::infinity(), 0, 0), -1);
}

// The sums: counts per patch add up to the samples given a patch, the quantities sum per patch,
// each plane normalised to 0 .. 1 over the patches, the log plane over the occupied ones.
TEST(DubaiSums, CountsAddUpAndPlanesNormalise) {
    const SphereTiling t = make_sphere_tiling(20);
    const std::vector<double> d = directions(3000, 7);
    std::vector<std::int32_t> patch = assign_sphere_patches(t, d);
    patch.push_back(-1);  // a sample between the caps counts nowhere
    std::vector<double> q(patch.size());
    for (std::size_t i = 0; i < q.size(); ++i) q[i] = 0.5 + static_cast<double>(i % 5);
    std::vector<std::uint8_t> use(patch.size(), 1);
    use[3] = 0;
    std::array<std::span<const double>, dubai_planes - 1> quantities{};
    quantities[4] = q;  // plane 5
    const DubaiSums s = accumulate_dubai(t.patches(), patch, quantities, use);
    const auto P = static_cast<std::size_t>(t.patches());
    std::vector<double> count(P, 0), sum(P, 0);
    for (std::size_t i = 0; i < patch.size(); ++i)
        if (patch[i] >= 0 && use[i]) count[static_cast<std::size_t>(patch[i])] += 1, sum[static_cast<std::size_t>(patch[i])] += q[i];
    double total = 0, cmin = 1e300, cmax = -1, smin = 1e300, smax = -1;
    for (std::size_t p = 0; p < P; ++p) {
        total += count[p];
        cmin = std::min(cmin, count[p]), cmax = std::max(cmax, count[p]);
        smin = std::min(smin, sum[p]), smax = std::max(smax, sum[p]);
    }
    EXPECT_EQ(s.counted, static_cast<std::int64_t>(total));
    EXPECT_EQ(s.counted, 2999);
    EXPECT_DOUBLE_EQ(s.min[0], cmin);
    EXPECT_DOUBLE_EQ(s.max[0], cmax);
    EXPECT_NEAR(s.max[5], smax, 1e-9);
    double lmin = 1e300, lmax = -1e300;
    for (std::size_t p = 0; p < P; ++p)
        if (count[p] > 0) lmin = std::min(lmin, std::log(count[p])), lmax = std::max(lmax, std::log(count[p]));
    for (std::size_t p = 0; p < P; ++p) {
        ASSERT_NEAR(s.sums[p], (count[p] - cmin) / (cmax - cmin), 1e-6) << p;
        ASSERT_NEAR(s.sums[5 * P + p], (sum[p] - smin) / (smax - smin), 1e-6) << p;
        ASSERT_EQ(s.occupied[p], count[p] > 0 ? 1 : 0);
        if (count[p] > 0) {
            ASSERT_NEAR(s.log[p], (std::log(count[p]) - lmin) / (lmax - lmin), 1e-6);
        }
    }
    // The drawing: one square per occupied patch.
    SphereMesh m;
    build_dubai_mesh(t, s, 0, false, m);
    std::size_t occupied = 0;
    for (auto o : s.occupied) occupied += o;
    EXPECT_EQ(m.vertices.size(), occupied * 18);
    EXPECT_EQ(m.colours.size(), occupied * 24);
}

TEST(SpherePoints, BallOrientationAndHeadingChanges) {
    // A constant height gives every ball point radius 1.
    const auto b = ball_point(3, 4, 0, 7, 7, 7, 100);
    EXPECT_NEAR(std::hypot(b[0], b[1], b[2]), 1.0, 1e-12);
    const auto top = ball_point(0, 0, 2, 10, 0, 10, 50);
    EXPECT_NEAR(top[2], 1.5, 1e-12);
    const auto zero = ball_point(0, 0, 0, 1, 0, 2, 100);
    EXPECT_EQ(zero, (std::array<double, 3>{0, 0, 0}));
    // Heading 90 and pitch 30: x = cos 30 cos 90, y = sin 30, z = cos 30 sin 90, halved.
    const auto o = osphere_point(90, 30, 1);
    EXPECT_NEAR(o[0], 0, 1e-12);
    EXPECT_NEAR(o[1], 0.25, 1e-12);
    EXPECT_NEAR(o[2], std::cos(pi / 6) * 0.5, 1e-12);
    // The spiral: the first point at the centre, the last on the circle of radius one half.
    const auto first = osphere_point(40, 0, 0.0), last = osphere_point(40, 0, 1.0);
    EXPECT_NEAR(std::hypot(first[0], first[2]), 0, 1e-12);
    EXPECT_NEAR(std::hypot(last[0], last[2]), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(heading_change_deg(359, 1), 2);
    EXPECT_DOUBLE_EQ(heading_change_deg(1, 359), 2);
    EXPECT_DOUBLE_EQ(heading_change_deg(10, 200), 170);
}

}  // namespace
}  // namespace vekt
