#pragma once
// Work on all cores with results independent of the number of threads.
//
// `parallel_invoke` runs independent tasks (each writing its own channels or its own block of an
// output) on a small pool of our own threads and returns when all are done. Each task computes
// exactly what it would compute alone, so the results are bit-identical whether one thread or
// many run them; only the order in time differs. A waiting thread runs its own call's queued
// tasks itself, so tasks may start tasks of their own, and a task's work space kept per thread
// is never taken by another task while the first waits for its own tasks.
//
// The number of threads is the machine's core count, or the VEKT_THREADS environment variable
// when it is a number from 1 upwards (1 runs every task in order on the calling thread).
#include <cstdint>
#include <functional>
#include <vector>

namespace vekt {

// Threads used for parallel work (at least 1).
int worker_threads();

// Runs every task once and returns when all have finished. The first exception a task throws is
// rethrown here after the others have finished.
void parallel_invoke(std::vector<std::function<void()>> tasks);

// Below this many samples the tasks over a split run in order on the calling thread: waking other
// threads would cost more than the work itself.
inline constexpr std::int64_t parallel_min_samples = 8192;

// parallel_invoke for tasks over `samples` samples each.
void parallel_invoke(std::vector<std::function<void()>> tasks, std::int64_t samples);

// Calls f(first, last) for consecutive blocks covering [0, n), at most one block per thread and
// none shorter than `min_block` (except when n itself is shorter).
void parallel_blocks(std::int64_t n, std::int64_t min_block, const std::function<void(std::int64_t, std::int64_t)>& f);

}  // namespace vekt
