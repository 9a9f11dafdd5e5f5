// Resident memory of the per-file working arrays: what one load of a 1,000,000-sample split
// keeps in memory once `allocate_memory_to_arrays` has run, before any feature takes its arrays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "app/working_arrays.h"
#include "app/workbench.h"
#include "platform/fake/fake_platform.h"

namespace {

// Resident set size in MiB from /proc/self/statm (second field, in pages).
double resident_mib() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long size = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (n != 2) return -1;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void allocate_memory_to_arrays_1M_split(benchmark::State& state) {
    vekt::FakePlatform fakes;
    double before = 0, after = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto wb = std::make_unique<vekt::Workbench>(fakes.platform());
        before = resident_mib();
        state.ResumeTiming();
        vekt::LoadSizes s;
        s.events_per_file = 1'000'000;
        s.total_events = 10'000'000;
        s.xfiles = 10;
        benchmark::DoNotOptimize(vekt::allocate_memory_to_arrays(*wb, s));
        state.PauseTiming();
        after = resident_mib();
        held = static_cast<double>(wb->arrays.allocated_bytes()) / (1024.0 * 1024.0);
        wb.reset();
        state.ResumeTiming();
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    state.counters["arrays_MiB"] = held;
}
BENCHMARK(allocate_memory_to_arrays_1M_split)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
