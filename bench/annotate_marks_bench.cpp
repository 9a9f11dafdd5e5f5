// The marks and flags of a split going back to the whole file and coming in from it, as a split
// switch does: a 100,000,000-sample file in splits of 1,000,000, a split in the middle loaded,
// with marks and user flag layers set in it. Baseline: memcpy of the same bytes (the channels'
// int32 samples of marks and flags each way).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/load/time_base.h"
#include "app/annotate/split_annotations.h"
#include "app/load/load_pipeline.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace {

constexpr std::int64_t file_samples = 100'000'000;
constexpr std::int64_t split_samples = 1'000'000;

void prepare(vekt::Workbench& wb) {
    using namespace vekt;
    SplitState& sp = wb.split;
    sp.events_per_file = sp.initial_events_per_file = split_samples;
    sp.total_events = file_samples;
    set_split_counts(sp);
    sp.split_loaded_tb_value = 101;  // starts at 50,000,000
    wb.store.marked_events_global.assign(static_cast<std::size_t>(file_samples), 0);
    wb.whole.global_bitwise_matrix.assign(static_cast<std::size_t>(file_samples), 0);
    wb.store.target_events = static_cast<std::int32_t>(split_samples);
    wb.store.capacity_per_channel = split_samples;
    wb.store.graph_data.assign(static_cast<std::size_t>(number_of_channels * split_samples), 0);
    for (std::int64_t i = 0; i < split_samples; ++i) {
        wb.store.at(ch::marked_events, i) = static_cast<std::int32_t>(i / 1000 % 10);
        wb.store.at(ch::bitwise, i) = static_cast<std::int32_t>((i * 2654435761u) & 0xFFFF);
    }
}

void annotate_split_switch_copy(benchmark::State& state) {
    vekt::testing::TestBench b;
    vekt::Workbench& wb = b.wb;
    prepare(wb);
    for (auto _ : state) {
        vekt::write_back_split_annotations(wb);
        vekt::copy_split_annotations_in(wb, 1);
        benchmark::DoNotOptimize(wb.store.graph_data.data());
        benchmark::DoNotOptimize(wb.store.marked_events_global.data());
    }
    state.SetItemsProcessed(state.iterations() * split_samples);
}
BENCHMARK(annotate_split_switch_copy)->Name("annotate/split_switch_marks_and_flags_100M_file")->Unit(benchmark::kMillisecond);

void annotate_split_switch_baseline(benchmark::State& state) {
    std::vector<std::int32_t> channels(static_cast<std::size_t>(2 * split_samples), 1);
    std::vector<std::int32_t> whole(static_cast<std::size_t>(2 * split_samples), 0);
    for (auto _ : state) {
        std::memcpy(whole.data(), channels.data(), channels.size() * sizeof(std::int32_t));
        std::memcpy(channels.data(), whole.data(), channels.size() * sizeof(std::int32_t));
        benchmark::DoNotOptimize(whole.data());
        benchmark::DoNotOptimize(channels.data());
    }
    state.SetItemsProcessed(state.iterations() * split_samples);
}
BENCHMARK(annotate_split_switch_baseline)->Name("annotate/split_switch_memcpy_baseline")->Unit(benchmark::kMillisecond);

}  // namespace
