// Parallel coordinates of 10^6 samples across 8 axes: the slot's build (limits, lines within the
// drawing budget, histograms, the brushes applied) and every sample drawn; then a brush moved on one
// axis as a drag answers it: the lines highlighted again, the segments rewritten and the brushed
// samples written as marked events over the whole range.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "vis/parallel_coords.h"

namespace {

constexpr std::int64_t samples = 1'000'000;
constexpr int axes = 8;

// Eight generated channels: slow waves with noise, sample-major.
const std::vector<double>& channels() {
    static const std::vector<double> c = [] {
        std::mt19937 g(11);
        std::normal_distribution<double> noise(0.0, 0.2);
        std::vector<double> out(static_cast<std::size_t>(samples) * axes);
        for (std::int64_t i = 0; i < samples; ++i)
            for (int a = 0; a < axes; ++a)
                out[static_cast<std::size_t>(i * axes + a)] = std::sin(static_cast<double>(i) * 1e-4 * (a + 1)) + noise(g);
        return out;
    }();
    return c;
}

vekt::ParallelCoordsInput input(bool all_data) {
    const std::vector<double>& c = channels();
    vekt::ParallelCoordsInput in;
    in.value = [&c](int axis, std::int64_t s) { return c[static_cast<std::size_t>(s * axes + axis)]; };
    in.axes = axes;
    in.event_start = 0;
    in.event_end = samples;
    in.all_data = all_data;
    return in;
}

void BM_PcoordsBuild(benchmark::State& state) {
    const vekt::ParallelCoordsInput in = input(state.range(0) != 0);
    const std::vector<vekt::PcoordsBrush> brushes(axes);
    std::size_t lines = 0;
    for (auto _ : state) {
        vekt::PcoordsScene s;
        s.pc = vekt::create_parallel_coords(in, brushes);
        vekt::pcoords_scene_lines(s);
        lines = s.pc.line_samples.size();
        benchmark::DoNotOptimize(s.ends.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_PcoordsBuild)->Arg(0)->Name("vis/pcoords_1M_x8_build")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcoordsBuild)->Arg(1)->Name("vis/pcoords_1M_x8_build_all_data")->Unit(benchmark::kMillisecond);

// One step of a brush drag on axis 2: the brushes moved, the lines highlighted, the segments
// rewritten, and the samples of the range that pass written as marked event 3.
void BM_PcoordsBrushMove(benchmark::State& state) {
    const vekt::ParallelCoordsInput in = input(false);
    std::vector<vekt::PcoordsBrush> brushes(axes);
    vekt::PcoordsScene s;
    s.pc = vekt::create_parallel_coords(in, brushes);
    vekt::pcoords_scene_lines(s);
    std::vector<std::int32_t> marks(static_cast<std::size_t>(samples), 0);
    vekt::PcoordsMarks m;
    float top = 0.9f;
    std::int64_t marked = 0;
    for (auto _ : state) {
        top = top > -0.5f ? top - 0.01f : 0.9f;
        brushes[2] = {top, top - 0.4f};
        vekt::parallel_coordinates_intensity_adjust(s.pc, brushes);
        vekt::pcoords_scene_lines(s);
        vekt::pcoords_write_marks(marks, m, in.event_start, in.event_end,
                                  [&](std::int64_t i) { return vekt::pcoords_passes(s.pc, in, brushes, i); }, 3);
        marked = 0;
        benchmark::DoNotOptimize(marks.data());
    }
    for (std::int32_t v : marks) marked += v == 3;
    state.counters["marked"] = static_cast<double>(marked);
}
BENCHMARK(BM_PcoordsBrushMove)->Name("vis/pcoords_1M_x8_brush_move")->Unit(benchmark::kMillisecond);

}  // namespace
