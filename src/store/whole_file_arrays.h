#pragma once
// Per-sample arrays of the whole file, indexed by the sample's number in the file (0-based).
// Loading a split copies its slice into the clock, marked-event, flag and cascade channels;
// leaving a split writes the user's marks back.
#include <cstdint>
#include <vector>

namespace vekt {

// The clock planes `day_counter_info` and `marked_events_global` sit with the channel store.
struct WholeFileArrays {
    std::vector<std::uint16_t> global_bitwise_matrix;
    std::vector<std::int32_t> behavioural_cascade_array;
};

}  // namespace vekt
