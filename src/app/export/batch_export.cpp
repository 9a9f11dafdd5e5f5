#include "app/export/batch_export.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "export/batch_rules.h"
#include "app/export/export_control.h"
#include "app/export/save.h"
#include "app/export/split_read_ahead.h"
#include "export/save_job.h"
#include "export/split_list.h"
#include "export/table_writer.h"
#include "store/zero_channels.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr ControlId kSelection = ctl::save_between_white_lines_cb;

enum class StepSave { Done, Deferred };

void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

// n: the split lengths of the loaded file (the hidden "files" box when the split record has none).
std::int32_t split_lengths(const Workbench& wb) {
    std::int64_t n = wb.split.number_of_files;
    if (n <= 0) n = control_int_or(wb.controls, ctl::xfiles, 0);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, 1 << 29));
}

// N = 2n: the batch ends once the next split passes N.
std::int32_t splits_bound(const Workbench& wb) { return 2 * split_lengths(wb); }

bool is_marked(const ExportState& ex, std::int64_t s) {
    return s >= 1 && s <= static_cast<std::int64_t>(ex.split_list.size()) &&
           ex.split_list[static_cast<std::size_t>(s - 1)] != 0;
}

Visualisation* engaged_slot(Workbench& wb) {
    const std::int32_t k = wb.vis.which_3d_engaged;
    if (k < 1 || k > static_cast<std::int32_t>(wb.vis.myViz.size())) return nullptr;
    return &wb.vis.myViz[static_cast<std::size_t>(k - 1)];
}

std::span<const std::int32_t> gps_fix_channel(const Workbench& wb) {
    const ChannelStore& s = wb.store;
    if (s.graph_data.empty() || s.target_events <= 0) return {};
    return {s.channel(19), static_cast<std::size_t>(s.target_events)};
}

std::span<const double> dr_track(const Workbench& wb) {
    return wb.exporting.new_3d_dr_array_export;
}

std::string split_numbers(const std::vector<std::int32_t>& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
    return out;
}

std::string files_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

// What the run did, for its closing message. "All done!" only when every split the run set out
// to export was written.
std::string run_summary(const ExportState& ex, bool stopped) {
    const std::size_t written = ex.batch_written_splits.size();
    std::string where = written > 0 ? " (split " + split_numbers(ex.batch_written_splits) + ")" : "";
    if (stopped) return "Export stopped: " + files_text(written) + " written" + where + ".";
    if (written > 0 && ex.batch_skipped_splits.empty() && ex.batch_failed_splits.empty()) return "All done!";
    std::string not_done;
    if (!ex.batch_skipped_splits.empty())
        not_done += "split " + split_numbers(ex.batch_skipped_splits) + " held none of the chosen range";
    if (!ex.batch_failed_splits.empty())
        not_done += std::string(not_done.empty() ? "" : "; ") + "split " + split_numbers(ex.batch_failed_splits) +
                    " could not be written";
    if (written == 0) {
        if (ex.batch_syntax_error) return "Nothing was exported: the split list could not be read.";
        if (!not_done.empty()) return "Nothing was exported: " + not_done + ".";
        return "Nothing was exported: the split list names no split of this file.";
    }
    return files_text(written) + " written" + where + "; not exported: " + not_done + ".";
}

void note_result(ExportState& ex, std::int32_t l, SaveResult r) {
    switch (r) {
        case SaveResult::Written:
        case SaveResult::HeaderOnly: ex.batch_written_splits.push_back(l); ++ex.batch_files_written; break;
        case SaveResult::EmptyRange: ex.batch_skipped_splits.push_back(l); break;
        case SaveResult::Deferred:
        case SaveResult::Cancelled: break;
        default: ex.batch_failed_splits.push_back(l); break;
    }
}

void show_status(Workbench& wb) {
    set_control_text(wb.controls, ctl::export_all_status_tb, batch_progress_text(wb));
}

// Saves samples lo..hi of the loaded split l with the white lines on them ("Selection"), or the
// whole split. Under the window the rows are left to the scheduler's worker.
StepSave batch_save(Workbench& wb, std::int32_t l, std::int64_t lo, std::int64_t hi, bool whole_split) {
    ExportState& ex = wb.exporting;
    ControlModel& c = wb.controls;
    const std::int64_t T = wb.store.target_events;
    SaveInputs in = save_inputs_from_controls(wb);
    in.Left_extreme_value = 0;
    in.Right_extreme_value = std::max<std::int64_t>(0, T - 1);
    if (whole_split) {
        ex.min_value = 0;
        ex.max_value = T;
        ex.range_set_by_caller = true;
    } else {
        in.values_slider_value = lo;
        in.values2_slider_value = hi;
        // Only "Selection" ticked: the export takes the white lines.
        set_control_checked(c, ctl::save_split_cb, false);
        set_control_checked(c, ctl::extremes_cb, false);
        set_control_checked(c, kSelection, true);
        wb.mirrors.extremes_cb_value = 0;
        wb.traces.window.values_slider_value = lo;
        wb.traces.window.values2_slider_value = hi;
    }
    show_status(wb);
    if (ex.batch_save_on_worker) {
        std::unique_ptr<SaveJob> job;
        const SaveResult r = save_or_defer(wb, in, &job);
        if (r == SaveResult::Deferred) {
            ex.pending_save_job = std::shared_ptr<SaveJob>(std::move(job));
            return StepSave::Deferred;
        }
        note_result(ex, l, r);
        return StepSave::Done;
    }
    note_result(ex, l, save(wb, in));
    return StepSave::Done;
}

// A dead-reckoning run without its in-view option gathers statistics instead of a file.
// The collection may run on the worker: it then completes the step itself.
StepSave collect_stats(Workbench& wb, std::int32_t l) {
    console(wb, "Continuous stats split --> " + std::to_string(l));
    const auto& h = wb.exporting.batch_hooks;
    if (h.collect_split_stats && h.collect_split_stats(wb, control_checked(wb.controls, ctl::all_file_stats_per_minute_cb)))
        return StepSave::Deferred;
    return StepSave::Done;
}

void copy_handover(Workbench& wb, Visualisation& v, std::int64_t r) {
    HandoverPosition p;
    if (!handover_position(dr_track(wb), r, p)) return;
    v.dr_handover_longitude = p.longitude;
    v.dr_handover_latitude = p.latitude;
    v.dr_handover_height = p.height;
    if (wb.exporting.dr_ground_truth_error_report) {
        console(wb, "Storing DR 75% compensated final x coord " + std::to_string(p.longitude));
        console(wb, "Storing DR 75% compensated final y coord " + std::to_string(p.latitude));
        console(wb, "Storing DR 75% compensated final z coord " + std::to_string(p.height));
    }
}

// The first split of an alternating run: from sample 0 (or the slot's start) to the hand-over.
StepSave alternating_first(Workbench& wb, std::int32_t l, const SampleRange& rg, bool dr, bool dr_view) {
    ExportState& ex = wb.exporting;
    const std::int64_t T = wb.store.target_events;
    std::int64_t left = rg.lo, right = rg.hi;
    Visualisation* slot = engaged_slot(wb);
    if (dr && slot != nullptr) {
        left = slot->event_start;
        slot->event_end = static_cast<std::int32_t>(right);
    }
    if (dr_view && slot != nullptr) {
        right = gps_handover_sample(gps_fix_channel(wb), right, T - 1000, false);
        copy_handover(wb, *slot, right);
        if (ex.dr_ground_truth_error_report) {
            console(wb, "Saving first split of data");
            console(wb, "Split number  " + std::to_string(l));
            console(wb, "DR data start values_slider_value " + std::to_string(left));
            console(wb, "Dr data stop values2_slider_value " + std::to_string(right));
        }
    }
    ex.dr_continuous_export_economise_on_redraw_vis = true;
    ex.dr_previous_continuous_export_start = 0;
    ex.dr_previous_continuous_export_stop = right;
    if (ex.export_all_data_by_split_list || ex.export_total_event_to_total_event || dr_view)
        return batch_save(wb, l, left, right, false);
    return collect_stats(wb, l);
}

// A later split of an alternating run: from one past its 25 % sample to the hand-over.
StepSave alternating_later(Workbench& wb, std::int32_t l, SampleRange rg, bool last, bool dr_view) {
    ExportState& ex = wb.exporting;
    const std::int64_t T = wb.store.target_events;
    if (ex.dr_ground_truth_error_report) console(wb, "Continuing to save splits");
    console(wb, std::string(84, 'H'));
    // An empty share: the split is shorter than its quarter and the previous split's export
    // already reached the end of the file.
    if (!is_marked(ex, l) || rg.empty()) return StepSave::Done;
    Visualisation* slot = engaged_slot(wb);
    if (dr_view && slot != nullptr) {
        if (last) console(wb, "Now DR'ing final split " + std::to_string(l));
        const bool file_last = l == 2 * split_lengths(wb) - 1;
        if (slot->dr_inherit_last_gps) {
            slot->event_start = static_cast<std::int32_t>(ex.dr_previous_continuous_export_stop -
                                                          wb.split.initial_events_per_file / 2);
            slot->event_end = static_cast<std::int32_t>(gps_handover_sample(gps_fix_channel(wb), wb.loop.event_75_percent,
                                                                            T - 1000, last));
        } else {
            slot->event_start = static_cast<std::int32_t>(rg.lo - 1);
            slot->event_end = static_cast<std::int32_t>(rg.hi);
        }
        if (file_last) slot->event_end = static_cast<std::int32_t>(T - 1);
        ex.dr_previous_continuous_export_stop = slot->event_end;
        slot->dr_start_longitude = slot->dr_handover_longitude;
        slot->dr_start_latitude = slot->dr_handover_latitude;
        slot->dr_start_height = slot->dr_handover_height;
        ex.dr_continuous_export_economise_on_redraw_vis = false;
        if (ex.batch_hooks.dead_reckon_split) ex.batch_hooks.dead_reckon_split(wb, l);
        ex.dr_continuous_export_economise_on_redraw_vis = true;
        if (!file_last) copy_handover(wb, *slot, slot->event_end);
        wb.requests.opengl_state_change = true;
        rg.lo = std::max<std::int64_t>(0, slot->event_start + 1);
        rg.hi = std::min<std::int64_t>(T - 1, slot->event_end);
    }
    if (dr_view || ex.export_all_data_by_split_list || ex.export_total_event_to_total_event)
        return batch_save(wb, l, rg.lo, rg.hi, false);
    return collect_stats(wb, l);
}

// Selective export of the loaded split l.
StepSave selective_export(Workbench& wb, std::int32_t l) {
    ExportState& ex = wb.exporting;
    const std::int64_t T = wb.store.target_events;
    if (!ex.export_all_splits_alternate_25_75) {
        if (!is_marked(ex, l)) return StepSave::Done;
        return batch_save(wb, l, 0, T - 1, false);
    }
    const bool dr = ex.dr_continuous_calc_export_to_split_x_running;
    const bool dr_view = dr && ex.dead_reckon_continuous_was_selected;
    Visualisation* slot = engaged_slot(wb);
    const std::int32_t origin = dr ? (slot != nullptr ? slot->split_origin : 1) : ex.export_all_splits_alternate_origin_split;
    // A run of consecutive marked splits is one continuous export: it starts at sample 0 of its
    // first split and ends at the last sample of its last split (or of the file's last split).
    AlternatingRole role;
    role.first = l == origin || (is_marked(ex, l) && !is_marked(ex, l - 1) && !dr);
    role.last = l == ex.dr_continuous_calc_export_to_split_x ||
                l == 2 * split_lengths(wb) - 1 || !is_marked(ex, l + 1);
    const SampleRange rg = alternating_range(wb.split, l, wb.loop.event_25_percent, role);
    if (role.first) {
        if (rg.empty()) return StepSave::Done;
        return alternating_first(wb, l, rg, dr, dr_view);
    }
    const bool later_rule = ex.export_all_data_by_split_list || ex.export_total_event_to_total_event ||
                            (dr && (!dr_view || (slot != nullptr && l > slot->split_origin)));
    if (later_rule) return alternating_later(wb, l, rg, role.last, dr_view);
    if (!is_marked(ex, l)) return StepSave::Done;
    return batch_save(wb, l, 0, T - 1, false);
}

// Step 5: the loaded split, by the first matching case.
StepSave process_split(Workbench& wb, std::int32_t l) {
    ExportState& ex = wb.exporting;
    const BatchHooks& h = ex.batch_hooks;
    if ((ex.time_series_range_entire_file_cb_val && ex.time_series_go_pressed) ||
        ex.expression_build_bookmark_whole_file_cb_val_do) {
        if (h.whole_file_search_step) h.whole_file_search_step(wb);
        return StepSave::Done;
    }
    if (ex.export_all_bookmarks_all_splits) {
        if (h.export_all_bookmarks_all_splits_function) h.export_all_bookmarks_all_splits_function(wb);
        return StepSave::Done;
    }
    if (ex.actual_load_save_all_selective) return selective_export(wb, l);
    return batch_save(wb, l, 0, wb.store.target_events - 1, true);
}

// What one run counted: which splits were written, skipped or failed.
void clear_run_counts(ExportState& ex) {
    ex.batch_files_planned = 0;
    ex.batch_splits_done = 0;
    ex.batch_written_splits.clear();
    ex.batch_skipped_splits.clear();
    ex.batch_failed_splits.clear();
    ex.batch_syntax_error = false;
}

// End of the run: flags cleared, the user's split choice back, the closing message.
void end_run(Workbench& wb, bool stopped) {
    ExportState& ex = wb.exporting;
    Requests& r = wb.requests;
    ControlModel& c = wb.controls;
    // A bookmark export says what it wrote itself: it goes by bookmarks, not by the split list.
    const bool bookmark_run = ex.export_all_bookmarks_all_splits && ex.batch_hooks.bookmark_export_end;
    // The splits the run loaded left the view as it was: the one left loaded is shown now, as
    // a load shows it (the white lines where the run put them), and the store's pages the run
    // kept from split to split go back.
    if (file_export_run(wb) && split_lengths(wb) > 1 && wb.loop.phase == LoopPhase::Running &&
        wb.store.target_events > 0) {
        const std::int64_t lo = wb.traces.window.values_slider_value, hi = wb.traces.window.values2_slider_value;
        run_step(wb.loop.hooks.rebuild_visualisations, wb);
        wb.traces.window.values_slider_value = lo;
        wb.traces.window.values2_slider_value = hi;
        give_back_unused_pages(wb.store);
    }
    stop_read_ahead(wb);
    release_streamed_tables();
    ex.terminate_export_all_bookmarks_function = false;
    r.selecting_data_split_value = ex.selecting_data_split_value_store;
    r.load_new_data = false;
    ex.export_all_splits_alternate_25_75 = false;
    // A statistics run writes its table (or says why not) instead of the closing message.
    const bool stats_run = ex.dr_continuous_calc_export_to_split_x_running && !ex.dead_reckon_continuous_was_selected;
    // A whole-file search writes no file: its end reports what it found.
    const bool search_run = ex.expression_build_bookmark_whole_file_cb_val_do && ex.batch_hooks.whole_file_search_end;
    if (stats_run) {
        console(wb, "Export per minute stats!");
        if (ex.batch_hooks.export_all_file_stats) ex.batch_hooks.export_all_file_stats(wb, stopped);
    }
    ex.dr_continuous_calc_export_to_split_x_running = false;
    ex.dead_reckon_continuous_was_selected = false;
    ex.export_total_event_to_total_event = false;
    ex.export_all_data_by_split_list = false;
    r.load_and_save_all_data = false;
    ex.actual_load_save_all_selective = false;
    ex.time_series_range_entire_file_cb_val = false;
    ex.expression_build_bookmark_whole_file_cb_val_do = false;
    ex.export_all_bookmarks_all_splits = false;
    // An event range that was not reached (stopped run) must not cut a later export.
    ex.save_specific_events = false;
    ex.batch_stop_requested = false;
    // A stopped by-days run ends here too: later saves are no longer named by the day.
    ex.load_and_split_by_day_max_events = false;
    set_control_text(c, ctl::export_all_tb1, "1");
    set_control_visible(c, ctl::stop_export_button, false);
    set_control_visible(c, ctl::export_all_status_tb, false);
    ex.time_series_go_pressed = false;
    ex.dr_continuous_export_economise_on_redraw_vis = false;
    if (search_run) {
        ex.batch_hooks.whole_file_search_end(wb, stopped);
    } else if (bookmark_run) {
        wb.prompts().message(ex.batch_hooks.bookmark_export_end(wb, stopped));
    } else if (!stats_run) {
        wb.prompts().message(run_summary(ex, stopped));
    }
    // The counts belong to this run only; the next starter begins from nothing (the number of
    // files written stays readable until then).
    clear_run_counts(ex);
}

// Step 6 - 9: the next split, or the end of the run.
void choose_next(Workbench& wb) {
    ExportState& ex = wb.exporting;
    Requests& r = wb.requests;
    const std::int32_t N = splits_bound(wb);
    const std::int32_t l = wb.split.split_loaded_tb_value;
    std::int32_t s = r.selecting_data_split_value;
    if (ex.export_all_bookmarks_all_splits) {
        s = ex.batch_hooks.bookmark_next_split ? ex.batch_hooks.bookmark_next_split(wb, s) : N + 1;
    } else if (ex.actual_load_save_all_selective) {
        // The first step starts at the first marked split rather than loading split 1 for nothing.
        s = next_marked_split(ex.split_list, s < 1 ? 0 : l, N + 1);
    } else if (ex.expression_build_bookmark_whole_file_cb_val_do) {
        // A whole-file search takes each sample from the split that holds it farthest from the
        // split's edges, so it visits every split, the half-offset ones too.
        s = static_cast<std::int32_t>(std::min<std::int64_t>(next_search_split(wb.split, s), N + 1));
        if (s >= N) s = N + 1;
    } else {
        s = next_plain_split(s);
    }
    if (ex.load_and_split_by_day_max_events && ex.batch_hooks.by_days_prepare_split)
        ex.batch_hooks.by_days_prepare_split(wb, s);
    if (s == N) s = N - 1;
    if (s > N || ex.terminate_export_all_bookmarks_function) {
        end_run(wb, false);
        return;
    }
    r.selecting_data_split_value = s;
    // With more than one split length the chosen split is loaded before the next step.
    if (split_lengths(wb) > 1) r.load_new_data = true;
    set_control_text(wb.controls, ctl::export_all_tb1, std::to_string((s + 1) / 2));
    show_status(wb);
    if (wb.loop.wake) wb.loop.wake();
}

// What follows the processing of a split: the window put back, then the next split.
void after_processing(Workbench& wb) {
    ExportState& ex = wb.exporting;
    wb.traces.window.values_slider_value = 0;
    wb.traces.window.values2_slider_value = 0;
    ++ex.batch_splits_done;
    if (ex.batch_stop_requested) {
        end_run(wb, true);
        return;
    }
    choose_next(wb);
}

std::int64_t count_marks(const std::vector<std::uint8_t>& v) {
    return std::count_if(v.begin(), v.end(), [](std::uint8_t b) { return b != 0; });
}

}  // namespace

void begin_batch_run(Workbench& wb, std::int64_t planned) {
    ExportState& ex = wb.exporting;
    clear_run_counts(ex);
    ex.batch_files_written = 0;
    ex.batch_stop_requested = false;
    ex.pending_save_job.reset();
    ex.batch_files_planned = planned;
    ControlModel& c = wb.controls;
    set_control_visible(c, ctl::stop_export_button, true);
    set_control_enabled(c, ctl::stop_export_button, true);
    set_control_visible(c, ctl::export_all_status_tb, true);
    show_status(wb);
}

void clear_batch_run_flags(Workbench& wb) {
    stop_read_ahead(wb);
    release_streamed_tables();
    ExportState& ex = wb.exporting;
    ex.actual_load_save_all_selective = false;
    ex.export_all_data_first_pass = false;
    ex.export_all_bookmarks_all_splits = false;
    ex.export_all_splits_alternate_25_75 = false;
    ex.dr_continuous_calc_export_to_split_x_running = false;
    ex.time_series_range_entire_file_cb_val = false;
    ex.export_all_data_by_split_list = false;
    ex.export_total_event_to_total_event = false;
    ex.save_specific_events = false;
    ex.batch_stop_requested = false;
    wb.requests.load_and_save_all_data = false;
    wb.requests.load_new_data = false;
    set_control_visible(wb.controls, ctl::stop_export_button, false);
    set_control_visible(wb.controls, ctl::export_all_status_tb, false);
}

bool file_export_run(const Workbench& wb) {
    const ExportState& ex = wb.exporting;
    return wb.requests.load_and_save_all_data && !ex.time_series_range_entire_file_cb_val &&
           !ex.expression_build_bookmark_whole_file_cb_val_do && !ex.export_all_bookmarks_all_splits &&
           !ex.dr_continuous_calc_export_to_split_x_running && !ex.export_all_splits_alternate_25_75;
}

std::int32_t file_export_next_split(const Workbench& wb, std::int32_t loaded) {
    const ExportState& ex = wb.exporting;
    if (!file_export_run(wb) || ex.batch_stop_requested ||
        ex.terminate_export_all_bookmarks_function || split_lengths(wb) <= 1)
        return 0;
    // As choose_next picks it.
    const std::int32_t N = splits_bound(wb);
    std::int32_t s = ex.actual_load_save_all_selective ? next_marked_split(ex.split_list, loaded, N + 1)
                                                       : next_plain_split(loaded);
    if (s == N) s = N - 1;
    if (s > N || s < 1) return 0;
    // As the load clamps it.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, 1, std::max<std::int64_t>(1, wb.split.max_halves)));
}

std::string batch_progress_text(const Workbench& wb) {
    const ExportState& ex = wb.exporting;
    const std::int64_t n = std::max(ex.batch_files_planned, ex.batch_splits_done + 1);
    return "Exporting split " + std::to_string(std::min(n, ex.batch_splits_done + 1)) + " of " + std::to_string(n);
}

void export_all_data_actual(Workbench& wb) {
    trace(wb, "export_all_data_actual");
    ExportState& ex = wb.exporting;
    ControlModel& c = wb.controls;
    if (wb.requests.load_and_save_all_data) {
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        return;
    }
    if (wb.loop.phase != LoopPhase::Running || wb.store.target_events <= 0) {
        wb.prompts().message("Please load a data file first.");
        return;
    }
    // 1. - 5. The list.
    SplitListContext ctx;
    ctx.splits_in_file = wb.split.number_of_splits_in_file;
    ctx.current_split = wb.split.split_loaded_tb_value;
    ctx.total_samples = wb.split.total_events;
    ctx.initial_events_per_file = wb.split.initial_events_per_file;
    ctx.event_range_export = ex.save_specific_events;
    const SplitListResult r = parse_split_list(control_text(c, ctl::textBox15), ctx);
    if (r.syntax_error) wb.prompts().message("Please check your syntax");
    ex.split_list = r.marks;
    ex.batch_syntax_error = r.syntax_error;
    ex.export_all_splits_alternate_25_75 = r.alternating;
    if (r.stop_early) ex.save_specific_events_stop_early = true;

    // 6. The first and last split of an alternating run.
    if (r.last_token_alternating) {
        if (!ex.dr_continuous_calc_export_to_split_x_running) {
            ex.dr_continuous_calc_export_to_split_x = static_cast<std::int32_t>(r.alternate_last);
            ex.export_all_splits_alternate_origin_split = static_cast<std::int32_t>(r.alternate_first);
        } else {
            const std::int64_t e0 = std::max<std::int64_t>(1, wb.split.initial_events_per_file);
            const std::int64_t rem = wb.split.total_events - (wb.split.total_events / e0) * e0;
            if (split_lengths(wb) > 1 && r.alternate_last == ex.dr_continuous_calc_export_to_split_x &&
                rem < e0 / 2)
                --ex.dr_continuous_calc_export_to_split_x;
            for (std::size_t i = static_cast<std::size_t>(std::max(0, ex.dr_continuous_calc_export_to_split_x));
                 i < ex.split_list.size(); ++i)
                ex.split_list[i] = 0;
        }
    }

    // 7. The whole split visible, the range choice "Selection", the quarter marks.
    const std::int64_t T = wb.store.target_events;
    wb.traces.window.Left_extreme_value = 0;
    wb.traces.window.Right_extreme_value = std::max<std::int64_t>(T - 1, 0);
    set_control_value(c, ctl::Left_extreme, 0);
    set_control_value(c, ctl::Right_extreme, static_cast<int>(T - 1));
    set_control_checked(c, ctl::save_split_cb, false);
    set_control_checked(c, ctl::extremes_cb, false);
    set_control_checked(c, kSelection, true);
    wb.mirrors.save_split_cb_val = 0;
    wb.mirrors.extremes_cb_value = 0;
    ex.range_box_seen = {false, true, false};
    wb.loop.event_25_percent = static_cast<std::int32_t>(wb.split.initial_events_per_file / 4);
    wb.loop.event_75_percent = 3 * wb.loop.event_25_percent;

    begin_batch_run(wb, count_marks(ex.split_list));
    ex.batch_syntax_error = r.syntax_error;
    wb.requests.load_and_save_all_data = true;
    ex.actual_load_save_all_selective = true;
    ex.selecting_data_split_value_store = wb.requests.selecting_data_split_value;
    wb.requests.selecting_data_split_value = -1;
    ex.export_all_data_first_pass = false;
    if (!wb.loop.hooks.batch_step) wb.loop.hooks.batch_step = load_and_save_all_data_function;
    if (wb.loop.wake) wb.loop.wake();
}

void export_all_by_split_list_button_actual(Workbench& wb) {
    wb.exporting.export_all_data_by_split_list = true;
    export_all_data_actual(wb);
    if (!wb.requests.load_and_save_all_data) wb.exporting.export_all_data_by_split_list = false;
}

void export_all_data_Click(Workbench& wb) { export_all_by_split_list_button_actual(wb); }

void load_and_save_all_data_function(Workbench& wb) {
    trace(wb, "load_and_save_all_data_function");
    ExportState& ex = wb.exporting;
    Requests& r = wb.requests;
    ControlModel& c = wb.controls;
    if (ex.pending_save_job) return;  // the split's rows are still being written
    if (wb.loop.long_step) return;    // a step on the worker (the split's statistics) holds the store
    // 1. The "exported" bytes of the bookmarks belong to the bookmark export over all splits,
    // which clears them itself when it starts.
    // 2. A plain export takes the whole split unless a search or bookmark run drives the batch.
    if (!ex.expression_build_bookmark_whole_file_cb_val_do && !ex.time_series_range_entire_file_cb_val &&
        !ex.export_all_bookmarks_all_splits) {
        set_control_checked(c, ctl::save_split_cb, true);
        wb.mirrors.save_split_cb_val = 1;
        ex.range_box_seen[0] = true;
    }
    // 4.
    r.load_and_save_all_data = true;
    set_control_text(c, ctl::export_all_tb1, std::to_string((r.selecting_data_split_value + 1) / 2));
    // A starter that did not count its splits: a plain run visits the n odd splits.
    if (ex.batch_files_planned <= 0) ex.batch_files_planned = std::max<std::int32_t>(1, split_lengths(wb));
    // 5.
    if (!ex.export_all_data_first_pass) {
        ex.export_all_data_first_pass = true;
        if (ex.batch_stop_requested) {
            end_run(wb, true);
            return;
        }
        choose_next(wb);
        return;
    }
    if (ex.batch_stop_requested) {
        end_run(wb, true);
        return;
    }
    if (process_split(wb, wb.split.split_loaded_tb_value) == StepSave::Deferred) return;
    after_processing(wb);
}

void complete_batch_step(Workbench& wb) {
    if (!wb.requests.load_and_save_all_data) return;  // the run was ended meanwhile ("Load new file")
    after_processing(wb);
}

void complete_batch_save(Workbench& wb) {
    ExportState& ex = wb.exporting;
    std::shared_ptr<SaveJob> job = std::move(ex.pending_save_job);
    ex.pending_save_job.reset();
    if (!job) return;
    const SaveResult res = finish_save_job(wb, *job);
    note_result(ex, wb.split.split_loaded_tb_value, res);
    if (res == SaveResult::Cancelled) ex.batch_stop_requested = true;
    if (!wb.requests.load_and_save_all_data) return;  // the run was ended meanwhile ("Load new file")
    after_processing(wb);
}

}  // namespace vekt
