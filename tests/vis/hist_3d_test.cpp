// The 3D histogram's counting on generated values, against a counting written here from the
// rule: limits are the data's smallest and largest values (or the user's when locked), h is half
// a bin width, and a value v falls into the integer part of (v + h - min) / (max - min) x (n - 1).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "vis/hist_3d.h"

namespace vekt {
namespace {

struct Cloud {
    std::vector<double> x, y, z;
};

// Three correlated axes from a fixed linear congruential sequence.
Cloud cloud(std::size_t n) {
    Cloud c;
    std::uint64_t s = 12345;
    const auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double a = next(), b = next(), d = next();
        c.x.push_back(-2 + 4 * a);
        c.y.push_back(a * a + 0.3 * b);
        c.z.push_back(std::sin(6 * d) + 0.1 * a);
    }
    return c;
}

std::vector<std::int32_t> expected(const Cloud& c, int n, bool locked, const double* user) {
    double lim[6];
    for (int a = 0; a < 3; ++a) {
        const std::vector<double>& v = a == 0 ? c.x : a == 1 ? c.y : c.z;
        double lo = v[0], hi = v[0];
        for (double t : v) lo = t < lo ? t : lo, hi = t > hi ? t : hi;
        lim[2 * a] = locked ? user[2 * a] : lo;
        lim[2 * a + 1] = locked ? user[2 * a + 1] : hi;
    }
    std::vector<std::int32_t> h(static_cast<std::size_t>(n * n * n), 0);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
        const double v[3] = {c.x[i], c.y[i], c.z[i]};
        int idx[3];
        bool in = true;
        for (int a = 0; a < 3; ++a) {
            const double lo = lim[2 * a], hi = lim[2 * a + 1];
            if (locked && (v[a] < lo || v[a] > hi)) in = false;
            const double half = (hi - lo) / n * 0.5;
            idx[a] = static_cast<int>((v[a] + half - lo) / (hi - lo) * (n - 1));
        }
        if (in) ++h[static_cast<std::size_t>((idx[2] * n + idx[1]) * n + idx[0])];
    }
    return h;
}

TEST(Hist3d, AutomaticLimitsCountEverySampleIntoItsCell) {
    const Cloud c = cloud(20000);
    for (const int n : {25, 7, 2}) {
        Hist3dInputs in;
        in.x = c.x, in.y = c.y, in.z = c.z;
        in.bins = n;
        const Hist3dGrid g = bin_hist3d(in);
        ASSERT_EQ(g.counts, expected(c, n, false, nullptr)) << n;
        EXPECT_EQ(g.total, 20000);
        EXPECT_FALSE(g.empty_range);
        std::int32_t mx = 0, mn = INT32_MAX;
        for (auto k : g.counts) mx = std::max(mx, k), mn = std::min(mn, k);
        EXPECT_EQ(g.max_count, mx);
        EXPECT_EQ(g.min_count, mn);
        EXPECT_DOUBLE_EQ(g.half_bin[0], (g.auto_limits[1] - g.auto_limits[0]) / n * 0.5);
        EXPECT_EQ(g.limits, g.auto_limits);
    }
}

TEST(Hist3d, LockedLimitsCountOnlyInsideThemEndsIncluded) {
    Cloud c = cloud(5000);
    const double user[6] = {-1, 1, 0.2, 0.8, -0.5, 0.5};
    // Samples exactly on the limits count, into the first and last cells.
    c.x.push_back(-1), c.y.push_back(0.2), c.z.push_back(-0.5);
    c.x.push_back(1), c.y.push_back(0.8), c.z.push_back(0.5);
    Hist3dInputs in;
    in.x = c.x, in.y = c.y, in.z = c.z;
    in.bins = 10;
    in.lock_ranges = true;
    for (int k = 0; k < 6; ++k) in.user_limits[static_cast<std::size_t>(k)] = user[k];
    const Hist3dGrid g = bin_hist3d(in);
    const auto want = expected(c, 10, true, user);
    ASSERT_EQ(g.counts, want);
    EXPECT_GE(g.counts.front(), 1);
    EXPECT_GE(g.counts.back(), 1);
    std::int64_t sum = 0;
    for (auto k : want) sum += k;
    EXPECT_EQ(g.total, sum);
    EXPECT_LT(g.total, 5002);
}

// The largest value lands in the last bin on each axis, never past it.
TEST(Hist3d, TheMaximumFallsIntoTheLastBin) {
    for (const int n : {1, 2, 3, 25, 100}) {
        EXPECT_EQ(hist3d_axis_index(7.0, 3.0, 7.0, 4.0 / n * 0.5, n), n - 1) << n;
        EXPECT_EQ(hist3d_axis_index(3.0, 3.0, 7.0, 4.0 / n * 0.5, n), 0) << n;
    }
}

// Bad input: a constant axis, equal user limits (a division by zero before), a reversed range, a
// value that is not a number, no samples at all. Nothing is counted that should not be, and the
// rest of the grid stays whole.
TEST(Hist3d, EmptyRangesAndNonNumbersCountNothingAndDoNotCrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> x, y, z;
        bool lock;
        std::array<double, 6> user;
        std::int64_t total, non_finite;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"constant z", {0, 1, 2}, {0, 1, 2}, {5, 5, 5}, false, {}, 0, 0, true},
        {"equal user x limits", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, true, {1, 1, 0, 2, 0, 2}, 0, 0, true},
        {"reversed user y limits", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, true, {0, 2, 2, 0, 0, 2}, 0, 0, true},
        {"one NaN", {0, nan, 2, 1}, {0, 1, 2, 1}, {0, 1, 2, 1}, false, {}, 3, 1, false},
        {"one infinity", {0, 1, 2}, {0, 1, 2}, {0, std::numeric_limits<double>::infinity(), 2}, false, {}, 2, 1, false},
        {"no samples", {}, {}, {}, false, {}, 0, 0, true},
        {"one sample", {1}, {1}, {1}, false, {}, 0, 0, true},
    };
    for (const Case& k : cases) {
        Hist3dInputs in;
        in.x = k.x, in.y = k.y, in.z = k.z;
        in.bins = 4;
        in.lock_ranges = k.lock;
        in.user_limits = k.user;
        const Hist3dGrid g = bin_hist3d(in);
        EXPECT_EQ(g.total, k.total) << k.what;
        EXPECT_EQ(g.non_finite, k.non_finite) << k.what;
        EXPECT_EQ(g.empty_range, k.empty) << k.what;
        EXPECT_EQ(g.counts.size(), 64u) << k.what;
        Hist3dMesh m;
        build_hist3d_mesh(g, m);
        if (k.total == 0) {
            EXPECT_TRUE(m.vertices.empty()) << k.what;
        }
    }
}

// The drawing: one box of 36 vertices per occupied cell, inside the -1 .. 1 cube, the fullest
// box filling its cell.
TEST(Hist3d, MeshHasABoxPerOccupiedCell) {
    const Cloud c = cloud(3000);
    Hist3dInputs in;
    in.x = c.x, in.y = c.y, in.z = c.z;
    in.bins = 6;
    const Hist3dGrid g = bin_hist3d(in);
    std::size_t occupied = 0;
    for (auto k : g.counts) occupied += k > 0;
    Hist3dMesh m;
    build_hist3d_mesh(g, m);
    ASSERT_EQ(m.vertices.size(), occupied * 36 * 3);
    ASSERT_EQ(m.colours.size(), occupied * 36 * 4);
    double lo = 0, hi = 0;
    for (double v : m.vertices) lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
}

}  // namespace
}  // namespace vekt
