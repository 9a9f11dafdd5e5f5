// Bookmark table work on 1,000,000 bookmarks: the stable sort by start (from creation order,
// here random starts) and the neighbour merge; the baseline copies the same rows once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "annotate/bookmark_table.h"

namespace {

// Row count for the whole table; each benchmark below also multiplies it by the iterations, so the
// printed throughput is in bookmarks per second.
constexpr std::int64_t bookmarks = 1'000'000;

// The fixed seed gives all three benchmarks the same rows on every run, so their times can be
// compared. A stop lies 0 to 399 samples after its start, and the category is 0, 1 or 2.
vekt::BookmarkTable random_table() {
    std::mt19937_64 rng(42);
    vekt::BookmarkTable t;
    for (std::int64_t k = 0; k < bookmarks; ++k) {
        vekt::Bookmark b;
        b.start = static_cast<std::int64_t>(rng() % 500'000'000);
        b.stop = b.start + static_cast<std::int64_t>(rng() % 400);
        b.category = static_cast<std::int32_t>(rng() % 3);
        t.add(b);
    }
    return t;
}

void sort_bookmarks(benchmark::State& state) {
    const vekt::BookmarkTable source = random_table();
    for (auto _ : state) {
        state.PauseTiming();
        // The sort works in place, so each iteration needs its own unsorted copy; reusing one
        // table would time the sorting of sorted rows from the second pass on. The copy is made
        // while the clock is paused.
        vekt::BookmarkTable t = source;
        state.ResumeTiming();
        t.sort_by_start();
        benchmark::DoNotOptimize(t[0].start);
    }
    state.SetItemsProcessed(state.iterations() * bookmarks);
}
BENCHMARK(sort_bookmarks)->Name("annotate/sort_1M_bookmarks")->Unit(benchmark::kMillisecond);

void merge_bookmarks(benchmark::State& state) {
    const vekt::BookmarkTable source = random_table();
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vekt::BookmarkTable t = source;
        state.ResumeTiming();
        // A million starts spread over 500,000,000 samples lie about 500 apart on average, against
        // the 200 passed here.
        t.merge_neighbours(200);  // sorts first, then joins
        left = t.size();
    }
    state.SetItemsProcessed(state.iterations() * bookmarks);
    state.counters["left"] = static_cast<double>(left);
}
BENCHMARK(merge_bookmarks)->Name("annotate/sort_and_merge_1M_bookmarks")->Unit(benchmark::kMillisecond);

// Baseline: one plain copy of the rows' bytes.
void copy_rows(benchmark::State& state) {
    const vekt::BookmarkTable source = random_table();
    // Allocated once before the loop, so that the timed part holds the copy alone.
    std::vector<vekt::Bookmark> out(static_cast<std::size_t>(bookmarks));
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(out.data()), source.rows().data(), out.size() * sizeof(vekt::Bookmark));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bookmarks);
}
BENCHMARK(copy_rows)->Name("annotate/baseline_memcpy_1M_bookmarks")->Unit(benchmark::kMillisecond);

}  // namespace
