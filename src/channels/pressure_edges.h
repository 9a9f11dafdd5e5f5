#pragma once
// The ends of a split where the pressure smoothing window does not fit: the smoothed pressure
// (channel 32) holds 0 there.
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

// Samples at each end of a split of `target_events` samples that the pressure smoothing (the
// window and repeat count of channel 32) leaves at 0; all of them when it makes no pass.
std::int64_t smoothed_pressure_edge(int window, int repeats, std::int64_t target_events);

// `out` = the smoothed pressure with the `edge` samples at each end taking the nearest smoothed
// sample, the depth that height mode 3 of the dead-reckoned track reads: at 0 there the track
// would jump by the whole depth. A copy as it is when no sample is smoothed.
void pressure_with_nearest_edges(std::span<const std::int32_t> smoothed, std::int64_t edge, std::vector<std::int32_t>& out);

}  // namespace vekt
