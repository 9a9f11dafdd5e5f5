#pragma once
// The load progress display on "File select/Load" and the time-series bars of the behaviour
// builder. Percentages are computed in double precision and truncated; the load bars stop at 100.
#include <cstdint>

namespace vekt {

struct Workbench;

// The counters the display reads, from whoever runs the decoding.
struct ProgressCounts {
    std::int64_t ctr_1000000 = 0;                // samples decoded in this split
    std::int64_t target_events = 0;              // samples the split will hold
    std::int64_t total_percentage_complete = 0;  // records decoded since the load began, all splits
    std::int64_t total_events = 0;               // samples in the whole file
    std::int64_t number_of_files = 1;            // split lengths the file needs
    bool time_series_whole_file_run = false;
    std::int64_t* time_series_total_splits_event_count = nullptr;  // limited to total_events here
};

void initialise_progress_bars(Workbench& wb);
void update_window_and_progress_bars(Workbench& wb, const ProgressCounts& c);
void update_progress_bar_and_event_counter(Workbench& wb, const ProgressCounts& c);

// Integer part of part / whole * 100, at most 100; 0 when whole is not positive.
int progress_percent(std::int64_t part, std::int64_t whole);

}  // namespace vekt
