// Benchmarks of the hot paths. Each group prints throughput and, where it helps, a plain
// baseline (memcpy or a raw write of the same bytes) for comparison.
#include <benchmark/benchmark.h>

#include "platform/heap_reuse.h"

// The benchmarks run with the heap the program starts with.
int main(int argc, char** argv) {
    vekt::start_with_huge_heap_pages(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
