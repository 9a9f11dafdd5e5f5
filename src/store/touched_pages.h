#pragma once
// Which pages of a large whole-file array were ever written. The arrays are taken as fresh zero
// pages, and a page nobody touched reads as zero: a pass that only looks for non-zero entries
// (or writes back zeros) can skip such pages without reading them. Reading them is not free on
// every system: where read faults take a page of their own, reading a file's unmarked samples
// would make the whole array resident.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vekt {

// Calls `run(from, to)` for the runs of elements [from, to) of the array at `data` (elements of
// `element_bytes`) that lie on pages the process has touched (resident or swapped out), in
// order; runs on pages never touched hold zeros and are left out. When the page map cannot be
// read, the whole range is one run.
void for_each_touched_run(const void* data, std::size_t element_bytes, std::int64_t from, std::int64_t to,
                          const std::function<void(std::int64_t, std::int64_t)>& run);

}  // namespace vekt
