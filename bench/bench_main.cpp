// Benchmarks of the hot paths. Each group prints throughput and, where it helps, a plain
// baseline (memcpy or a raw write of the same bytes) for comparison.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
