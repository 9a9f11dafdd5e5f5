// The magnetometer sphere tools on plain values: the ellipsoid fit of a generated, stretched,
// turned and shifted sphere with noise, the refusals, the sphere fit, the urchins, the captured
// points and the whole-file sub-sphere offsets, each checked against values worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "vis/mag_ellipsoid.h"

namespace vekt {
namespace {

constexpr double pi = std::numbers::pi;

// Rotation about z by a, then about x by b: row-major 3 x 3.
std::array<double, 9> rotation(double a, double b) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const std::array<double, 9> rz{ca, -sa, 0, sa, ca, 0, 0, 0, 1};
    const std::array<double, 9> rx{1, 0, 0, 0, cb, -sb, 0, sb, cb};
    std::array<double, 9> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[static_cast<std::size_t>(i * 3 + j)] += rx[static_cast<std::size_t>(i * 3 + k)] * rz[static_cast<std::size_t>(k * 3 + j)];
    return r;
}

struct Generated {
    std::vector<Vec3> points;
    Vec3 centre;
    Vec3 radii;
    std::array<double, 9> rot;  // column k = axis k
};

// A unit sphere sampled evenly, scaled by `radii` along its axes, turned, shifted, plus noise.
Generated stretched_sphere(std::size_t n, double noise, unsigned seed) {
    Generated g{{}, {0.21, -0.13, 0.07}, {0.62, 0.45, 0.38}, rotation(0.5, -0.3)};
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0, 1);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 u{gauss(rng), gauss(rng), gauss(rng)};
        const double l = std::hypot(u[0], u[1], u[2]);
        for (double& v : u) v /= l;
        const Vec3 s{u[0] * g.radii[0], u[1] * g.radii[1], u[2] * g.radii[2]};
        Vec3 p{};
        for (std::size_t r = 0; r < 3; ++r)
            p[r] = g.centre[r] + g.rot[r * 3] * s[0] + g.rot[r * 3 + 1] * s[1] + g.rot[r * 3 + 2] * s[2] + noise * gauss(rng);
        g.points.push_back(p);
    }
    return g;
}

TEST(MagEllipsoidFit, FindsCentreRadiiAndAxesOfAStretchedTurnedShiftedSphere) {
    const Generated g = stretched_sphere(4000, 0.0005, 7);
    const MagEllipsoidFit f = fit_mag_ellipsoid(g.points);
    ASSERT_TRUE(f.ok) << f.message;
    // Centre within 0.002 units, each semi-axis within 1 %, each axis within 2 degrees.
    for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(f.correction.centre[a], g.centre[a], 0.002);
    for (std::size_t k = 0; k < 3; ++k) {
        std::size_t best = 0;
        for (std::size_t j = 1; j < 3; ++j)
            if (std::abs(f.correction.radii[j] - g.radii[k]) < std::abs(f.correction.radii[best] - g.radii[k])) best = j;
        EXPECT_NEAR(f.correction.radii[best], g.radii[k], 0.01 * g.radii[k]);
        double dot = 0;
        for (std::size_t r = 0; r < 3; ++r) dot += f.correction.axes[best * 3 + r] * g.rot[r * 3 + k];
        EXPECT_GT(std::abs(dot), std::cos(2 * pi / 180));
    }
    // The offsets are the centre in counts, toward zero.
    EXPECT_EQ(f.offsets[0], static_cast<std::int32_t>(std::trunc(f.correction.centre[0] * 4096)));
    // The corrected field norm is constant within 1 %.
    const std::vector<Vec3> c = corrected_cloud(f, g.points);
    double mean = 0;
    for (const Vec3& p : c) mean += std::hypot(p[0], p[1], p[2]);
    mean /= static_cast<double>(c.size());
    for (const Vec3& p : c) ASSERT_NEAR(std::hypot(p[0], p[1], p[2]), mean, 0.01 * mean);
    EXPECT_LT(f.corrected_norm_spread, 0.02);
}

TEST(MagEllipsoidFit, RefusesTooFewFlatOrNonNumberPointsWithAMessage) {
    const Generated g = stretched_sphere(200, 0, 3);
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        const char* says;
    };
    std::vector<Vec3> flat;
    for (int i = 0; i < 100; ++i) flat.push_back({std::cos(i * 0.1) * (1 + i % 3 * 0.1), std::sin(i * 0.1), 0.25});
    std::vector<Vec3> with_nan = g.points;
    with_nan[17][1] = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {"none", {}, "At least 9 magnetometer points"},
        {"eight", std::vector<Vec3>(g.points.begin(), g.points.begin() + 8), "At least 9 magnetometer points"},
        {"flat", flat, "cannot be fitted"},
        {"nan", with_nan, "not numbers"},
        {"one place", std::vector<Vec3>(50, Vec3{0.1, 0.1, 0.1}), "cannot be fitted"},
    };
    for (const Case& c : cases) {
        const MagEllipsoidFit f = fit_mag_ellipsoid(c.points);
        EXPECT_FALSE(f.ok) << c.name;
        EXPECT_NE(f.message.find(c.says), std::string::npos) << c.name << ": " << f.message;
        EXPECT_FALSE(f.correction.valid) << c.name;
    }
}

TEST(MagPointCloud, TakesTheRangesMinusOffsetsInUnitsAndKeepsTheLongestPoint) {
    std::vector<std::int32_t> x{4096, 8192, 0, 100, 4096}, y{0, 4096, 0, -100, 0}, z{0, 0, 0, 0, 8192};
    const MagChannels ch{x, y, z, {4096, 0, 0}};
    std::string missing;
    const std::vector<std::pair<std::int64_t, std::int64_t>> ranges{{0, 2}, {4, 9}};
    const MagPointCloud c = mag_point_cloud(ch, ranges, missing);
    EXPECT_TRUE(missing.empty());
    ASSERT_EQ(c.points.size(), 3u);  // samples 0, 1, 4 (the second range clipped)
    EXPECT_EQ(c.points[1], (Vec3{1, 1, 0}));
    EXPECT_EQ(c.long_axis, (Vec3{0, 0, 2}));
    EXPECT_DOUBLE_EQ(c.max_length, 2);
    EXPECT_DOUBLE_EQ(c.min_length, 0);
    // Green grows with length: 0, sqrt 2 / 2, 1.
    EXPECT_FLOAT_EQ(c.colours[1][1], static_cast<float>(std::sqrt(2.0) / 2));
    EXPECT_FLOAT_EQ(c.colours[2][1], 1.0f);

    const std::vector<std::pair<std::int64_t, std::int64_t>> empty{{3, 3}};
    EXPECT_TRUE(mag_point_cloud(ch, empty, missing).points.empty());
    EXPECT_NE(missing.find("no samples"), std::string::npos);
    const MagChannels none{{}, {}, {}, {}};
    EXPECT_TRUE(mag_point_cloud(none, ranges, missing).points.empty());
    EXPECT_NE(missing.find("no magnetometer channels"), std::string::npos);
}

TEST(MagSpheres, ReferenceRadiusSyntheticSphereAndSphereFit) {
    EXPECT_DOUBLE_EQ(reference_sphere_radius("0.75"), 0.75);
    for (const char* bad : {"", "abc", "0.05", "5.5", "nan", "1x"}) EXPECT_DOUBLE_EQ(reference_sphere_radius(bad), 0.3) << bad;

    const std::vector<Vec3> s = synthetic_sphere(2.0, {0.1, 0.2, 0.3});
    // 51 polar steps (0 .. 3.1400) and 102 azimuth steps (0 .. 6.3428), laid out by addition.
    std::size_t rings = 0, per_ring = 0;
    for (double a = 0; a < 3.2028; a += 0.0628) ++rings;
    for (double b = 0; b < 6.4056; b += 0.0628) ++per_ring;
    ASSERT_EQ(s.size(), rings * per_ring);
    for (const Vec3& p : s) ASSERT_NEAR(std::hypot(p[0] + 0.1, p[1] + 0.2, p[2] + 0.3), 1.0, 1e-12);

    const SphereFit f = fit_sphere(s);
    ASSERT_TRUE(f.ok) << f.message;
    EXPECT_NEAR(f.centre[0], -0.1, 1e-9);
    EXPECT_NEAR(f.centre[2], -0.3, 1e-9);
    EXPECT_NEAR(f.radius, 1.0, 1e-9);
    std::vector<Vec3> flat;
    for (int i = 0; i < 40; ++i) flat.push_back({std::cos(i * 0.3), std::sin(i * 0.3), 0.5});
    EXPECT_FALSE(fit_sphere(flat).ok);
    EXPECT_FALSE(fit_sphere(std::vector<Vec3>(3, Vec3{1, 0, 0})).ok);
    EXPECT_FALSE(fit_sphere(std::vector<Vec3>(10, Vec3{1, 0, 0})).ok);
}

TEST(Urchins, FacetsCoverTheSphereAndCountsMatchTheConesWorkedOutHere) {
    const std::vector<Vec3> facets = urchin_facets(30);
    ASSERT_FALSE(facets.empty());
    for (const Vec3& f : facets) ASSERT_NEAR(std::hypot(f[0], f[1], f[2]), 1.0, 1e-12);
    EXPECT_TRUE(urchin_facets(0).empty());
    EXPECT_TRUE(urchin_facets(180).empty());

    // Range 1: 10 samples; range 2: 5 samples, all along +y and +x with magnitudes 0.2 .. 0.9.
    std::vector<Vec3> acc;
    for (int i = 0; i < 10; ++i) acc.push_back({0, 0.2 + 0.05 * i, 0});
    for (int i = 0; i < 5; ++i) acc.push_back({0.3 + 0.1 * i, 0, 0});
    acc.push_back({std::numeric_limits<double>::quiet_NaN(), 0, 0});
    const std::vector<Vec3> two{{0, 1, 0}, {1, 0, 0}};
    UrchinInput in;
    in.acceleration = acc;
    in.range1 = {0, 10};
    in.range2 = {10, 16};
    in.bins = 10;
    in.max_amplitude = 0.8;
    in.cone_deg = 20;
    const Urchins u = build_urchins(two, in);
    ASSERT_TRUE(u.ok) << u.message;
    std::vector<double> h1(20, 0), h2(20, 0);
    for (int i = 0; i < 10; ++i) {
        const double m = 0.2 + 0.05 * i;
        if (m < 0.8) h1[static_cast<std::size_t>(m / 0.8 * 9)] += 1;
    }
    for (int i = 0; i < 5; ++i) {
        const double m = 0.3 + 0.1 * i;
        if (m < 0.8) h2[10 + static_cast<std::size_t>(m / 0.8 * 9)] += 1;
    }
    // The longer first range stands against the second scaled by 10 / 6 (the NaN sample counts
    // in the range length but in no bin).
    const double r = 10.0 / 6.0;
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(u.hist1[k], h1[k]) << k;
        EXPECT_EQ(u.hist2[k], h2[k]) << k;
        EXPECT_NEAR(u.diff[k], std::abs(h1[k] - h2[k] * r), 1e-12) << k;
        EXPECT_EQ(u.negative[k], h1[k] - h2[k] * r < 0 ? 1 : 0) << k;
    }
    // The other way round, with the shorter second range scaled up.
    in.first_minus_second = false;
    const Urchins v = build_urchins(two, in);
    for (std::size_t k = 0; k < 20; ++k) EXPECT_NEAR(v.diff[k], std::abs(h2[k] * r - h1[k]), 1e-12) << k;

    const std::vector<Vec3> spines = urchin_spines(two, u.hist1, u.bins, 2.0);
    ASSERT_EQ(spines.size(), 4u);
    EXPECT_NEAR(spines[1][1], 3.0, 1e-12);  // the fuller facet reaches 1 + 2
    EXPECT_NEAR(spines[3][0], 1.0, 1e-12);  // range 1 has nothing along +x

    for (auto [amp, bins, r1] : {std::tuple{0.0, 10, std::pair<std::int64_t, std::int64_t>{0, 10}},
                                 std::tuple{0.8, 1, std::pair<std::int64_t, std::int64_t>{0, 10}},
                                 std::tuple{0.8, 10, std::pair<std::int64_t, std::int64_t>{40, 50}}}) {
        UrchinInput bad = in;
        bad.max_amplitude = amp;
        bad.bins = bins;
        bad.range1 = r1;
        const Urchins b = build_urchins(two, bad);
        EXPECT_FALSE(b.ok);
        EXPECT_FALSE(b.message.empty());
    }
}

TEST(Urchins, ASampleIsUsedUpOnceItsBinPassesTheSaturationCount) {
    // Two facets along +y share every sample; all samples fall into one bin of either range.
    const std::int64_t n = 1313801;
    std::vector<Vec3> acc(static_cast<std::size_t>(n) + 10, Vec3{0, 0.5, 0});
    const std::vector<Vec3> two{{0, 1, 0}, {0, 1, 0}};
    UrchinInput in;
    in.acceleration = acc;
    in.range1 = {0, n};
    in.range2 = {n, n + 10};
    in.bins = 10;
    in.max_amplitude = 1;
    in.cone_deg = 5;
    const Urchins u = build_urchins(two, in);
    ASSERT_TRUE(u.ok) << u.message;
    const std::size_t bin = static_cast<std::size_t>(0.5 * 9);
    // The first facet counts every sample; the two that took its bin past 1,313,799 are used up,
    // so the second facet counts the others only. The short range counts in both facets.
    EXPECT_EQ(u.hist1[bin], static_cast<double>(n));
    EXPECT_EQ(u.hist1[10 + bin], 1313799.0);
    EXPECT_EQ(u.hist2[bin], 10.0);
    EXPECT_EQ(u.hist2[10 + bin], 10.0);
}

TEST(CapturedPoints, TakesTheRangeBothEndsAndTheBoxColour) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 10; ++i) pts.push_back({i * 1.0, 0, 0});
    CapturedPoints c = capture_points(pts, 6, 3);
    ASSERT_EQ(c.points.size(), 4u);
    EXPECT_EQ(c.points.front()[0], 3);
    EXPECT_EQ(c.points.back()[0], 6);
    set_captured_colour(c, "51", "abc", "400");
    for (const auto& col : c.colours) {
        EXPECT_DOUBLE_EQ(col[0], 0.2);
        EXPECT_DOUBLE_EQ(col[1], 1.0);
        EXPECT_DOUBLE_EQ(col[2], 1.0);
        EXPECT_DOUBLE_EQ(col[3], 1.0);
    }
    EXPECT_EQ(capture_points(pts, -5, 50).points.size(), 10u);
    EXPECT_TRUE(capture_points({}, 0, 3).points.empty());
}

TEST(WholeFileOffsets, EachChosenSubSphereBringsItsCentreOntoTheOffsets) {
    // Three sub-spheres of 400 samples whose centres drift; the middle one is not chosen.
    const std::vector<Vec3> centres{{0.1, 0.0, 0.0}, {0.2, -0.1, 0.0}, {0.3, -0.2, 0.05}};
    std::vector<Vec3> raw;
    for (const Vec3& c : centres)
        for (int i = 0; i < 400; ++i) {
            const double a = std::acos(1 - 2 * (i + 0.5) / 400.0), b = i * 2.399963;
            raw.push_back({c[0] + 0.4 * std::sin(a) * std::cos(b), c[1] + 0.4 * std::sin(a) * std::sin(b), c[2] + 0.4 * std::cos(a)});
        }
    const std::vector<std::uint8_t> chosen{1, 0, 1};
    const Vec3 offsets{0.05, 0.0, -0.01};
    std::string message;
    const std::vector<SubSphereOffset> o = sub_sphere_offsets(raw, 1000, 400, chosen, offsets, message);
    EXPECT_TRUE(message.empty()) << message;
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].sample, 1200);
    EXPECT_EQ(o[1].sample, 1000 + 800 + 200);
    for (std::size_t a = 0; a < 3; ++a) {
        EXPECT_NEAR(o[0].correction[a], offsets[a] - centres[0][a], 1e-9);
        EXPECT_NEAR(o[1].correction[a], offsets[a] - centres[2][a], 1e-9);
    }
    // A flat sub-sphere is left out and named.
    std::vector<Vec3> flat = raw;
    for (int i = 0; i < 400; ++i) flat[static_cast<std::size_t>(i)][2] = 0;
    EXPECT_EQ(sub_sphere_offsets(flat, 0, 400, {}, offsets, message).size(), 2u);
    EXPECT_NE(message.find("sub-spheres 1"), std::string::npos) << message;

    EXPECT_EQ(default_sub_sphere_selection(25, 25 * 1000, 1000),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(default_sub_sphere_selection(3, 3000, 1000), (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_TRUE(default_sub_sphere_selection(0, 0, 1000).empty());
}

}  // namespace
}  // namespace vekt
