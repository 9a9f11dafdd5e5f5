#pragma once
// State of the tabular exports and converted files: the export range, the flags that callers
// (split-list, event-range, by-days, in-between and dead-reckoning runs) set before calling
// `save`, and the in-view "What to save" panel.
#include <cstdint>
#include <string>
#include <vector>

#include "export/save_choices.h"

namespace vekt {

struct ExportState {
    WHAT_TO_SAVE_SELECTION what_to_save_selection;

    // Exported samples: min_value .. max_value - 1 of the loaded split. Kept between calls.
    std::int64_t min_value = 0;
    std::int64_t max_value = 0;
    // Sampling step of the multisession rows and of the undersampled converted file.
    std::int32_t stepping_value = 1;
    // A caller that sets min_value/max_value itself raises this; `save` then uses that range
    // when no single range box is ticked, and clears the flag. Without it the range falls back
    // to the whole split, so a stale range from an earlier export is never reused.
    bool range_set_by_caller = false;

    // Running row number of the multisession master table; 0 without a multisession.
    std::int32_t multi_counter = 0;

    // Event-range export: whole-file sample numbers of the first and last sample to export
    // (the texts of `save_total_event_start_tb` and `save_total_event_stop_tb`).
    bool save_specific_events = false;
    std::int32_t save_specific_events_start_split = 0;
    std::int32_t save_specific_events_stop_split = 0;
    std::int64_t save_total_event_start = 0;
    std::int64_t save_total_event_stop = 0;

    bool export_all_splits_alternate_25_75 = false;  // alternating-split export
    bool load_and_split_by_day_max_events = false;   // export by days
    bool export_non_bm_data = false;                 // the "in-between data" export
    std::int64_t non_bm_number_events_to_export = 0;
    bool dr_continuous_calc_export_to_split_x_running = false;
    bool bookmark_multisession_activated = false;

    // Results and progress.
    bool save_running = false;      // `save_data_button` shows red while true
    double export_progress = 0.0;   // in-view progress value 0..1
    std::string save_filename;      // path of the last file written
    std::int64_t rows_written = 0;  // rows (text) or samples (converted file) of the last export

    // Batch export over `split_list` (one byte per split, split s at s - 1).
    std::vector<std::uint8_t> split_list;
    std::int32_t batch_pending_split = 0;  // split the batch waits for (0: choose the first)
    std::int64_t batch_files_written = 0;
    std::int32_t selecting_data_split_value_store = 1;
};

}  // namespace vekt
