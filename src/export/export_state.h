#pragma once
// State of the tabular exports and converted files: the export range, the flags that callers
// (split-list, event-range, by-days, in-between and dead-reckoning runs) set before calling
// `save`, and the in-view "What to save" panel.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/save_choices.h"

namespace vekt {

struct Workbench;
struct SaveJob;
class WholeFileStatsCollector;

// Steps of a batch run that belong to other areas. Each may be empty: the batch then skips it.
struct BatchHooks {
    // Export by days: before split s is loaded, set the split size to the samples of day
    // (s - 1) div 2 (`eventsperfile`, `target_events`, `events_per_file`).
    std::function<void(Workbench&, std::int32_t s)> by_days_prepare_split;
    // Dead-reckoning run with its in-view option, on a later split l: rebuild the engaged slot's
    // track over its new range from the hand-over start position.
    std::function<void(Workbench&, std::int32_t l)> dead_reckon_split;
    // Whole-file statistics of a dead-reckoning run without its in-view option. The collection
    // returns true when it has taken the step over: it calls complete_batch_step once done. The
    // export is told whether the run was stopped.
    std::function<bool(Workbench&, bool per_minute)> collect_split_stats;
    std::function<void(Workbench&, bool stopped)> export_all_file_stats;
    // Bookmark export over all splits: export the loaded split's bookmarks; pick the next split.
    std::function<void(Workbench&)> export_all_bookmarks_all_splits_function;
    std::function<std::int32_t(Workbench&, std::int32_t s)> bookmark_next_split;
    // The end of that run (told whether it was stopped): its closing message, saying what it
    // wrote, in place of the export's.
    std::function<std::string(Workbench&, bool stopped)> bookmark_export_end;
    // Whole-file time-series run or behaviour-builder search on the loaded split.
    std::function<void(Workbench&)> whole_file_search_step;
    // The end of such a run (told whether it was stopped): it reports the run itself, in place of
    // the export's closing message.
    std::function<void(Workbench&, bool stopped)> whole_file_search_end;
};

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
    std::int64_t batch_files_written = 0;
    std::int32_t selecting_data_split_value_store = 1;

    // Flags of a batch run, set by its starter and cleared when the run ends.
    bool export_all_data_first_pass = false;     // set by the first step, which only picks a split
    bool actual_load_save_all_selective = false; // visit only the splits marked in `split_list`
    bool export_all_data_by_split_list = false;
    bool export_total_event_to_total_event = false;
    bool save_specific_events_stop_early = false;
    std::int32_t export_all_splits_alternate_origin_split = 1;  // first split of an alternating run
    std::int32_t dr_continuous_calc_export_to_split_x = 0;      // last split of a continuous run

    // Dead-reckoning export run (its computation lives with the dead-reckoning area).
    bool dead_reckon_continuous_was_selected = false;  // the run's in-view option
    bool dr_ground_truth_error_report = false;         // console report of each hand-over
    std::int64_t dr_previous_continuous_export_start = 0;
    std::int64_t dr_previous_continuous_export_stop = 0;
    bool dr_continuous_export_economise_on_redraw_vis = false;
    // The dead-reckoned track of the loaded split, four doubles per sample: longitude, latitude,
    // altitude, 1 where the track has a point (999 in the longitude: no position). Written by the
    // dead-reckoning computation for the split it runs on; empty until then.
    std::vector<double> new_3d_dr_array_export;

    // Runs over all splits that belong to areas not built into this workbench (bookmark export
    // over all splits, whole-file time series and behaviour-builder searches). Their flags stay
    // clear; the batch step honours them so that those areas only need to set them.
    bool export_all_bookmarks_all_splits = false;
    bool terminate_export_all_bookmarks_function = false;
    bool time_series_range_entire_file_cb_val = false;
    bool time_series_go_pressed = false;
    bool expression_build_bookmark_whole_file_cb_val_do = false;

    // Counts of the running batch, for its closing message and progress.
    std::int64_t batch_files_planned = 0;   // marked splits (selective) or odd splits (plain)
    std::int64_t batch_splits_done = 0;     // splits processed so far
    bool batch_stop_requested = false;      // "Stop export": end after the current file
    bool batch_syntax_error = false;        // the split list held a foreign character
    // Range boxes "Full split", "Selection", "Extremes" as last seen by the exclusivity check,
    // and the same three switches of the in-view "What to save" panel.
    std::array<bool, 3> range_box_seen{true, false, false};
    std::array<bool, 3> range_box_in_view{true, false, false};
    std::vector<std::int32_t> batch_written_splits;  // splits whose file was written
    std::vector<std::int32_t> batch_skipped_splits;  // marked splits holding none of the range
    std::vector<std::int32_t> batch_failed_splits;   // splits whose save failed or was declined

    // Under the window the rows of a batch save are written on a worker thread: the batch step
    // leaves the prepared job here and the scheduler runs it, then calls
    // complete_batch_save. Without a scheduler (tests, headless) saves run at once.
    bool batch_save_on_worker = false;
    std::shared_ptr<SaveJob> pending_save_job;
    // The pending job is the one file of "Save data", not a step of a batch run: its end is
    // completed by complete_single_save and "Stop export" cancels it.
    bool pending_save_single = false;

    BatchHooks batch_hooks;

    // Whole-file statistics: the periods collected by the running (or last) run, the texts of the
    // differential list it started with, and whether it ran out of memory.
    std::shared_ptr<WholeFileStatsCollector> all_file_stats_timing;
    std::vector<std::string> all_file_stats_differentials;
    bool all_file_stats_failed = false;
};

}  // namespace vekt
