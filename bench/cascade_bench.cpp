// The behavioural cascade over a split of 10^6 samples: a root written over every sample, a tree
// of three layers (six sub-nodes, each moving the samples of one cluster of a generated labelling
// out of its origin), the address rings refreshed and the slot's ring lines and tree lines built.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "vis/cascade.h"

namespace {

constexpr std::int64_t samples = 1'000'000;

void BM_CascadeMillionSamples(benchmark::State& state) {
    std::vector<std::int32_t> cluster(static_cast<std::size_t>(samples));
    std::mt19937 g(7);
    std::uniform_int_distribution<std::int32_t> pick(0, 3);
    for (auto& c : cluster) c = pick(g);
    const float colour[3] = {0.2f, 0.6f, 1.f};
    std::vector<std::int32_t> channel(static_cast<std::size_t>(samples));
    std::int64_t moved = 0;
    for (auto _ : state) {
        vekt::CascadeState st;
        vekt::CascadeSamples s{channel, &st.wide};
        vekt::cascade_root_check(st.tree);
        for (std::int64_t i = 0; i < samples; ++i) s.set(i, 1);
        std::int64_t a = 0;
        vekt::CascadeRecord r;
        r.kind = vekt::VisKind::DotPlot3d;
        vekt::cascade_add_sub_node(st.tree, 0, 1, r, a);  // opens root 1
        moved = 0;
        // Layer 2: clusters 1, 2, 3 of root 1; layer 3: clusters 0 and 1 of the first sub-node.
        const std::pair<std::int64_t, std::int32_t> pushes[] = {{1, 1}, {1, 2}, {1, 3}, {3, 0}, {3, 1}, {5, 0}};
        for (const auto& [origin, c] : pushes) {
            vekt::cascade_add_sub_node(st.tree, 0, origin, r, a);
            moved += vekt::cascade_move_samples(s, 0, samples, origin, a,
                                                [&](std::int64_t i) { return cluster[static_cast<std::size_t>(i)] == c; });
        }
        vekt::cascade_refresh_rings(s, st.cascade_rings);
        vekt::CascadeScene scene;
        vekt::cascade_tree_lines(st.tree, scene);
        vekt::cascade_ring_lines(st.cascade_rings, 0, samples, colour, 20000, scene);
        benchmark::DoNotOptimize(scene.ring_ends.data());
    }
    state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_CascadeMillionSamples)->Name("vis/cascade_1M")->Unit(benchmark::kMillisecond);

}  // namespace
