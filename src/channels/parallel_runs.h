#pragma once
// Per-sample passes over a split in a few runs a core. parallel_blocks gives each core one equal
// block, so a core that the system gives to another program for a while holds the whole pass
// back; with several runs a core, the cores that are free take up the runs that are left. Only
// for passes whose values do not depend on where the runs begin.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "store/parallel.h"

namespace vekt {

// Calls f(first, last) for consecutive runs covering [0, n), about four a core and none shorter
// than `min_run` (except when n itself is shorter).
inline void parallel_runs(std::int64_t n, std::int64_t min_run, const std::function<void(std::int64_t, std::int64_t)>& f) {
    if (n <= 0) return;
    const std::int64_t threads = worker_threads();
    const std::int64_t runs = std::clamp<std::int64_t>(n / std::max<std::int64_t>(min_run, 1), 1, 4 * threads);
    if (runs == 1 || threads == 1) {
        f(0, n);
        return;
    }
    std::vector<std::function<void()>> tasks;
    tasks.reserve(static_cast<std::size_t>(runs));
    for (std::int64_t r = 0; r < runs; ++r) {
        const std::int64_t first = n * r / runs, last = n * (r + 1) / runs;
        tasks.push_back([&f, first, last] { f(first, last); });
    }
    parallel_invoke(std::move(tasks));
}

}  // namespace vekt
