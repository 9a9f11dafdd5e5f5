#pragma once
// Split bookkeeping of the loaded file: split size, counts, the loaded split.
#include <cstdint>

namespace vekt {

struct SplitState {
    std::int32_t events_per_file = 1000000;          // split size after rounding
    std::int32_t initial_events_per_file = 1000000;  // split size fixed when the load started
    std::int64_t total_events = 0;                   // samples in the whole file
    std::int32_t number_of_files = 1;                // split lengths needed for the file
    std::int32_t max_halves = 1;                     // number of splits, 2n - 1
    std::int32_t split_loaded_tb_value = 0;          // 1-based loaded split (s - 1 while decoding)
    std::int32_t current_split = 0;
};

}  // namespace vekt
