// The magnetometer sphere tools on 10^6 generated points: the ellipsoid fit of a stretched, turned
// and shifted sphere with noise, and the sphere fits of the whole-file sub-spheres.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "vis/mag_ellipsoid.h"

namespace {

// Times two sphere tools over one shared cloud, built on the first call to ellipsoid_cloud() and
// kept for the whole run. Each benchmark takes its reference before its timed loop, so building
// the cloud is not measured, and the fixed seed keeps the points repeatable.
constexpr std::size_t points = 1'000'000;

const std::vector<vekt::Vec3>& ellipsoid_cloud() {
    static const std::vector<vekt::Vec3> c = [] {
        std::mt19937 g(11);
        std::normal_distribution<double> n(0, 1);
        const double ca = std::cos(0.5), sa = std::sin(0.5);
        std::vector<vekt::Vec3> out(points);
        for (auto& p : out) {
            // Three normal draws divided by their length give a direction spread evenly over the
            // unit sphere.
            double u[3] = {n(g), n(g), n(g)};
            const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            const double x = 0.6 * u[0] / l, y = 0.45 * u[1] / l, z = 0.38 * u[2] / l;
            // The turn of 0.5 radians about z comes before the shift: without noise, x = 0.6, y =
            // 0, z = 0 lands near (0.727, 0.188, 0.05).
            p = {0.2 + ca * x - sa * y + 0.001 * n(g), -0.1 + sa * x + ca * y + 0.001 * n(g), 0.05 + z + 0.001 * n(g)};
        }
        return out;
    }();
    return c;
}

void mag_ellipsoid_fit(benchmark::State& state) {
    const auto& c = ellipsoid_cloud();
    for (auto _ : state) {
        const vekt::MagEllipsoidFit f = vekt::fit_mag_ellipsoid(c);
        benchmark::DoNotOptimize(f.correction.centre);
        if (!f.ok) state.SkipWithError(f.message.c_str());
    }
}
BENCHMARK(mag_ellipsoid_fit)->Name("vis/mag_ellipsoid_fit_1M_points")->Unit(benchmark::kMillisecond);

void mag_sub_sphere_offsets(benchmark::State& state) {
    const auto& c = ellipsoid_cloud();
    for (auto _ : state) {
        std::string message;
        const auto o = vekt::sub_sphere_offsets(c, 0, 200'000, {}, {0, 0, 0}, message);
        benchmark::DoNotOptimize(o.data());
    }
}
BENCHMARK(mag_sub_sphere_offsets)->Name("vis/mag_sub_sphere_offsets_1M_points")->Unit(benchmark::kMillisecond);

}  // namespace
