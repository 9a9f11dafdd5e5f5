// The centripetal track's geometry and the tortuosity surface on shapes whose answers are known
// without the program: a constant turn is a circle, a straight path has tortuosity 1, three sides
// of a square have 3.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "channels/centripetal.h"
#include "channels/tortuosity.h"

namespace vekt {
namespace {

constexpr double pi = 3.14159265358979323846;

TEST(CentripetalTrack, AConstantTwoGAtOneMetrePerSecondIsTheUnitCircle) {
    const int n = 50;
    const double f = 10.0, scale = 0.1;
    std::vector<std::int32_t> a(n, 2 * 4096), roll(n, 15 * 500);
    CentripetalInputs in{a, roll, 0, n, 1.0, f, scale};
    CentripetalTrack t;
    std::vector<double> pts(3 * (n + 1));
    std::vector<float> col(4 * (n + 1));
    build_centripetal_track(in, t, pts, col);
    EXPECT_EQ(t.point_count, n);
    EXPECT_EQ(pts[0], 0.0);
    EXPECT_EQ(pts[1], 0.0);
    EXPECT_FLOAT_EQ(col[0], 0.5f);
    for (int k = 1; k <= n; ++k) {
        // Radius 1 scaled; the angle steps by 1/f from -pi.
        const double angle = -3.1415927 - k / f;
        EXPECT_NEAR(pts[3 * k], scale * std::cos(angle), 1e-12) << k;
        EXPECT_NEAR(pts[3 * k + 1], scale * std::sin(angle), 1e-12) << k;
        EXPECT_NEAR(std::hypot(pts[3 * k], pts[3 * k + 1]), scale, 1e-12);
        EXPECT_FLOAT_EQ(col[4 * k], k % 2 == 1 ? 0.5f : 0.3f);
    }
    ASSERT_EQ(t.centripetal_values.size(), 2u + 5u * n);
    EXPECT_FLOAT_EQ(t.centripetal_values[0], 1.0f);
    EXPECT_FLOAT_EQ(t.centripetal_values[1], 10.0f);
    EXPECT_FLOAT_EQ(t.centripetal_values[2 + 2], 1.0f);    // radius
    EXPECT_FLOAT_EQ(t.centripetal_values[2 + 3], 15.0f);   // roll
    EXPECT_FLOAT_EQ(t.centripetal_values[2 + 4], 2.0f);    // acceleration sum
    // A chord of 0.1 rad on the unit circle per sample after the first point.
    EXPECT_NEAR(t.total_length, (n - 1) * 2 * std::sin(0.05), 1e-9);
    EXPECT_NEAR(t.mean_angular, 1.0, 1e-12);  // v / r rad/s
    EXPECT_NEAR(t.sd_angular, 0.0, 1e-9);
    EXPECT_NEAR(t.duration, 5.0, 1e-12);
}

TEST(CentripetalTrack, OneGHasNoFiniteRadiusAndTheTrackStaysWhereItWas) {
    std::vector<std::int32_t> a = {2 * 4096, 4096, 2 * 4096}, roll(3, 0);
    CentripetalInputs in{a, roll, 0, 3, 1.0, 10.0, 1.0};
    CentripetalTrack t;
    std::vector<double> pts(12);
    std::vector<float> col(16);
    build_centripetal_track(in, t, pts, col);
    for (double v : pts) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(pts[6], pts[3]);
    EXPECT_EQ(pts[7], pts[4]);
    EXPECT_EQ(t.centripetal_values[2 + 5 + 2], 0.0f);
}

// Positions in degrees of a path given in metres east and north of (lon0, lat0).
struct Path {
    std::vector<double> lon, lat;
    void add(double east, double north) {
        const double lat0 = 51.2, lon0 = -4.2, r = 6371000.0;
        lat.push_back(lat0 + north / r * 180.0 / pi);
        lon.push_back(lon0 + east / (r * std::cos(lat0 * pi / 180.0)) * 180.0 / pi);
    }
};

TEST(Tortuosity, AStraightPathIsOneAndThreeSidesOfASquareAreThree) {
    Path straight;
    for (int k = 0; k < 6; ++k) straight.add(0, 20.0 * k);
    EXPECT_NEAR(path_tortuosity(straight.lon, straight.lat, 0, 5), 1.0, 1e-9);
    Path sq;
    sq.add(0, 0);
    sq.add(100, 0);
    sq.add(100, 100);
    sq.add(0, 100);
    sq.add(0, 0);
    EXPECT_NEAR(path_tortuosity(sq.lon, sq.lat, 0, 2), std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(path_tortuosity(sq.lon, sq.lat, 0, 3), 3.0, 1e-3);
    // The closed loop's ends meet: no finite tortuosity.
    EXPECT_EQ(path_tortuosity(sq.lon, sq.lat, 0, 4), 0.0);
}

TEST(Tortuosity, TheSurfaceSmoothingSumsItsNeighbourhoodInsideTheSweep) {
    TortuositySurface s;
    s.tort_2d_array.assign(static_cast<std::size_t>(tort_rows) * tort_columns, 0.0f);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) s.tort_2d_array[static_cast<std::size_t>(r) * tort_columns + c] = static_cast<float>(r * 10 + c);
    s.tort_sweep_step_start_val = 0;
    s.tort_sweep_step_stop_val = 6;
    s.tort_sweep_events_start = 0;
    s.tort_sweep_events_stop = 8;
    tort_set_surface_smoothing(s, 2);
    const auto raw = [&](int r, int c) { return s.tort_2d_array[static_cast<std::size_t>(r) * tort_columns + c]; };
    const auto avg = [&](int r, int c) { return s.tort_2d_array_average[static_cast<std::size_t>(r) * tort_columns + c]; };
    // Rows and columns -1 .. 0 around each cell at least one cell from the edges.
    EXPECT_FLOAT_EQ(avg(1, 1), raw(0, 0) + raw(0, 1) + raw(1, 0) + raw(1, 1));
    EXPECT_FLOAT_EQ(avg(4, 6), raw(3, 5) + raw(3, 6) + raw(4, 5) + raw(4, 6));
    EXPECT_EQ(avg(0, 3), 0.0f);
    EXPECT_EQ(avg(5, 3), 0.0f);
    find_maximum_watershed(s);
    EXPECT_FLOAT_EQ(s.tort_max_height_watershed, 57.0f);
    EXPECT_FLOAT_EQ(s.tort_max_height_watershed_average, avg(4, 6));
}

}  // namespace
}  // namespace vekt
