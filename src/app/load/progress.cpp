/*
 * Turns decoding counters into percentages and writes them to the progress controls. One call sets
 * the range of the two load bars and shows them, another refreshes them from the caller's
 * counters, and a closing call fills the split's bar. Nothing is remembered here between calls.
 */
#include "app/load/progress.h"

#include <algorithm>
#include <string>

#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

int progress_percent(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return 0;
    const double p = static_cast<double>(part) / static_cast<double>(whole) * 100.0;
    // The cap comes before the cast, so a huge ratio cannot overflow the int: 250 of 200 gives
    // 125, then 100. A negative part stays negative.
    return static_cast<int>(std::min(p, 100.0));
}

void initialise_progress_bars(Workbench& wb) {
    trace(wb, "initialise_progress_bars");
    for (ControlId bar : {ctl::progressBar1, ctl::progressBar2}) {
        wb.controls.set_range(bar, 0, 100);
        wb.controls.set_visible(bar, true);
    }
}

void update_window_and_progress_bars(Workbench& wb, const ProgressCounts& c) {
    trace(wb, "update_window_and_progress_bars");
    const int split = progress_percent(c.ctr_1000000, c.target_events);
    set_control_value(wb.controls, ctl::progressBar1, split);
    // The time-series bar belongs to time-series searches: a load shows its split on it only
    // while a whole-file time-series run loads its splits, else it would claim a search done.
    if (c.time_series_whole_file_run) set_control_value(wb.controls, ctl::time_series_progress_bar, split);
    if (c.time_series_whole_file_run && c.time_series_total_splits_event_count != nullptr) {
        // A reference, so the limit below also changes the caller's counter: 1200 of 1000 is
        // stored back as 1000.
        std::int64_t& n = *c.time_series_total_splits_event_count;
        n = std::min(n, c.total_events);
        set_control_value(wb.controls, ctl::time_series_progress_bar_full, std::clamp(progress_percent(n, c.total_events), 0, 100));
    }
    set_control_value(wb.controls, ctl::progressBar2, progress_percent(c.total_percentage_complete, c.total_events));
    wb.controls.set_text(ctl::saved_events_count, std::to_string(c.ctr_1000000));
}

void update_progress_bar_and_event_counter(Workbench& wb, const ProgressCounts& c) {
    trace(wb, "update_progress_bar_and_event_counter");
    set_control_value(wb.controls, ctl::progressBar1, 100);
    // With several splits the end of one is not the end of the file, so the whole-file bar keeps
    // its last percentage.
    if (c.number_of_files == 1) set_control_value(wb.controls, ctl::progressBar2, 100);
    wb.controls.set_text(ctl::saved_events_count, std::to_string(c.ctr_1000000));
}

}  // namespace vekt
