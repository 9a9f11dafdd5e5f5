// A whole load of a 1,000,000-sample split: the header facts (time planes), the set-up,
// decoding and the post-load chain as far as it is built, then "Load new file".
#include <benchmark/benchmark.h>

#include "fixtures/synthetic_stream.h"
#include "store/load_pipeline.h"
#include "support/test_support.h"

namespace {

void load_synthetic_split_1M(benchmark::State& state) {
    using namespace vekt;
    using namespace vekt::testing;
    constexpr std::int64_t samples = 1'000'000;
    TempDir dir;
    const std::string path = dir.file("stream.bin");
    write_synthetic_stream(path, samples);
    TestBench b;
    // The store is allocated once per program run at this size; the first load pays its page
    // faults, every later load reuses it. Measure the later loads.
    prepare_synthetic_load(b.wb, path, samples, 25);
    convertnow_Click_1(b.wb);
    load_new_file(b.wb);
    run_pipeline(b.wb);
    for (auto _ : state) {
        prepare_synthetic_load(b.wb, path, samples, 25);
        convertnow_Click_1(b.wb);
        if (b.wb.loop.phase != LoopPhase::Running) {
            state.SkipWithError("the load did not reach the main loop");
            return;
        }
        benchmark::DoNotOptimize(b.wb.store.graph_data.data());
        state.PauseTiming();
        load_new_file(b.wb);
        run_pipeline(b.wb);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(load_synthetic_split_1M)->Name("load/synthetic_split_1M")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
