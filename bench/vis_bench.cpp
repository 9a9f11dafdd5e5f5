// The dot plots and their clustering on generated clouds of 10^6 points: a k-means run of
// 3 axes and 10 nodes (the passes it needed are reported), a dot-plot build with colours and
// histograms, and the grid density clustering.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "vis/dot_plot.h"
#include "vis/hist_3d.h"
#include "vis/kmeans.h"
#include "vis/sphere_family.h"

namespace {

constexpr std::size_t points = 1'000'000;

// Ten blobs in the -0.5 .. 0.5 cube, x, y, z per point.
const std::vector<double>& cloud() {
    static const std::vector<double> c = [] {
        std::mt19937 g(5);
        std::uniform_real_distribution<double> centre(-0.4, 0.4);
        std::normal_distribution<double> spread(0.0, 0.05);
        std::vector<double> centres(30);
        for (double& v : centres) v = centre(g);
        std::vector<double> out(points * 3);
        for (std::size_t p = 0; p < points; ++p)
            for (std::size_t a = 0; a < 3; ++a) out[p * 3 + a] = centres[(p % 10) * 3 + a] + spread(g);
        return out;
    }();
    return c;
}

void BM_KmeansMillionPointsTenNodes(benchmark::State& state) {
    vekt::KmeansInputs in;
    in.points = cloud();
    in.nodes = vekt::kmeans_random_nodes(10, 3);
    int passes = 0;
    for (auto _ : state) {
        const vekt::KmeansResult r = vekt::run_kmeans(in);
        passes = r.passes;
        benchmark::DoNotOptimize(r.nodes.data());
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_KmeansMillionPointsTenNodes)->Name("vis/kmeans_1M_x3_10_nodes")->Unit(benchmark::kMillisecond);

// Exactly 20 Lloyd passes of 10 nodes over 10^6 points, for bench/sklearn_compare.py: with
// VEKT_KMEANS_DATA naming a file of little-endian doubles (the points' x, y, z, then the 10 nodes'
// x, y, z) those points and nodes, else the cloud above and its random nodes.
void BM_KmeansTwentyPasses(benchmark::State& state) {
    static std::vector<double> file_points, file_nodes;
    vekt::KmeansInputs in;
    in.points = cloud();
    in.nodes = vekt::kmeans_random_nodes(10, 3);
    if (const char* path = std::getenv("VEKT_KMEANS_DATA")) {
        std::ifstream f(path, std::ios::binary);
        std::vector<double> all;
        double v = 0;
        while (f.read(reinterpret_cast<char*>(&v), sizeof v)) all.push_back(v);
        if (all.size() < 30 + 3 || (all.size() - 30) % 3 != 0) {
            state.SkipWithError("VEKT_KMEANS_DATA: not points and 10 nodes of doubles");
            return;
        }
        file_points.assign(all.begin(), all.end() - 30);
        file_nodes.assign(all.end() - 30, all.end());
        in.points = file_points;
        in.nodes = file_nodes;
    }
    in.max_passes = 20;
    in.stop_share = 0.0;
    int passes = 0;
    for (auto _ : state) {
        const vekt::KmeansResult r = vekt::run_kmeans(in);
        passes = r.passes;
        benchmark::DoNotOptimize(r.nodes.data());
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_KmeansTwentyPasses)->Name("vis/kmeans_1M_x3_10_nodes_20_passes")->Unit(benchmark::kMillisecond);

void BM_DotPlotMillionPoints(benchmark::State& state) {
    const std::vector<double>& c = cloud();
    std::vector<double> x(points), y(points), z(points), colour(points), map(3000);
    for (std::size_t p = 0; p < points; ++p) x[p] = c[p * 3], y[p] = c[p * 3 + 1], z[p] = c[p * 3 + 2], colour[p] = c[p * 3] + c[p * 3 + 1];
    for (std::size_t e = 0; e < 1000; ++e) map[e * 3] = map[e * 3 + 1] = map[e * 3 + 2] = static_cast<double>(e) / 999.0;
    vekt::DotPlotInputs in;
    in.samples = static_cast<std::int64_t>(points);
    in.x.values = x;
    in.y.values = y;
    in.z.values = z;
    in.colour = colour;
    in.colour_map = map;
    in.scale_mode = 1;
    for (auto _ : state) {
        const vekt::DotPlotResult r = vekt::build_dot_plot(in);
        benchmark::DoNotOptimize(r.xyz.data());
    }
}
BENCHMARK(BM_DotPlotMillionPoints)->Name("vis/dot_plot_1M")->Unit(benchmark::kMillisecond);

void BM_DensityMillionPoints(benchmark::State& state) {
    for (auto _ : state) {
        const vekt::DensityResult r = vekt::density_clusters(cloud(), 0.02);
        benchmark::DoNotOptimize(r.cluster.data());
    }
}
BENCHMARK(BM_DensityMillionPoints)->Name("vis/density_1M")->Unit(benchmark::kMillisecond)->Iterations(1);

// The 3D histogram of the cloud's three axes into 25^3 cells, and the Dubai plot's assignment of
// the cloud's directions to the patches of a resolution-100 tiling with the per-patch sums.
void BM_Hist3dMillionPoints(benchmark::State& state) {
    const std::vector<double>& c = cloud();
    std::vector<double> x(points), y(points), z(points);
    for (std::size_t p = 0; p < points; ++p) x[p] = c[p * 3], y[p] = c[p * 3 + 1], z[p] = c[p * 3 + 2];
    for (auto _ : state) {
        vekt::Hist3dInputs in;
        in.x = x, in.y = y, in.z = z;
        const vekt::Hist3dGrid g = vekt::bin_hist3d(in);
        benchmark::DoNotOptimize(g.counts.data());
    }
}
BENCHMARK(BM_Hist3dMillionPoints)->Name("vis/hist3d_1M")->Unit(benchmark::kMillisecond);

void BM_SphereMillionPoints(benchmark::State& state) {
    const vekt::SphereTiling t = vekt::make_sphere_tiling(100);
    for (auto _ : state) {
        const std::vector<std::int32_t> patch = vekt::assign_sphere_patches(t, cloud());
        const vekt::DubaiSums s = vekt::accumulate_dubai(t.patches(), patch, {});
        benchmark::DoNotOptimize(s.sums.data());
    }
}
BENCHMARK(BM_SphereMillionPoints)->Name("vis/sphere_dubai_1M")->Unit(benchmark::kMillisecond);

}  // namespace
