#pragma once
// State of "Load/export by days": the day table of the chosen file and the pending by-days load.
// Whether a by-days run is active is `ExportState::load_and_split_by_day_max_events` (the save
// names its files by date while it is set).
#include <cstdint>
#include <vector>

namespace vekt {

inline constexpr int by_days_table_size = 500;

struct ByDaysState {
    std::int32_t how_many_splits = 0;         // days stored in the table
    std::int64_t max_events_in_one_day = 0;   // samples of the longest stored day
    // Samples of day k (0-based), `by_days_table_size` entries, 0 past the last day.
    std::vector<std::int64_t> load_and_split_by_day_max_events_array;
    std::vector<std::int64_t> load_and_split_by_day_start_array;   // kept at 0
    // Entry k + 1: for layouts decoded in fixed blocks, the samples from the end of day k to the
    // next block boundary (0 for other layouts). Day k + 1 still starts right after day k: every
    // layout's seek begins at any sample, so these samples are not passed over.
    std::vector<std::int64_t> load_and_split_by_day_length_array;
    // The next load is split by days (set by "Split file - Go!", taken by the split geometry).
    bool load_pending = false;
    // "Split file - Go!" is working out the dates (a long step: "Stop export" and "Cancel" stop it).
    bool dating = false;
};

}  // namespace vekt
