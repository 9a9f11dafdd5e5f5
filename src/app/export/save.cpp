#include "app/export/save.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "annotate/bookmark_channels.h"
#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "app/export/raw_export.h"
#include "app/export/save_choice_controls.h"
#include "export/save_choices.h"
#include "app/export/multisession_tables.h"
#include "app/export/bookmark_multisession.h"
#include "export/save_job.h"
#include "export/text_table.h"
#include "platform/file_errors.h"
#include "store/split_state.h"
#include "controls/control_access.h"
#include "controls/control_table.h"
#include "controls/control_groups.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Whole-file number of split n's first sample (n counted from 1, E samples per split length, the
// split size fixed when the load started), by the one split rule.
std::int64_t split_first_sample(std::int64_t n, std::int64_t e) {
    SplitState sp;
    sp.initial_events_per_file = e;
    return split_start(sp, n);
}

// The undersampling interval u in samples for step r at f Hz: r = 1, 2, 3 give 10, 5 and 2 rows a
// second, r >= 4 one row every r - 3 seconds.
std::int64_t undersampling_interval(int r, double f) {
    double u = 0;
    if (r <= 1) u = 0.1 * f;
    else if (r == 2) u = 0.2 * f;
    else if (r == 3) u = 0.5 * f;
    else u = static_cast<double>(r - 3) * f;
    if (!(u > 0)) return 0;
    return static_cast<std::int64_t>(u);
}

void set_progress(Workbench& wb, const SaveInputs& in, int percent, double fraction) {
    wb.exporting.export_progress = fraction;
    wb.controls.set_value(ctl::save_data_progress_bar, percent);
    if (in.progress) in.progress(percent, fraction);
}

}  // namespace

namespace {

// 15. - 16. Multisession rows and completion, once the file (or the header-only row) is done.
SaveResult complete_save(Workbench& wb, const SaveInputs& in, bool header_only, const std::string& file_name) {
    ExportState& ex = wb.exporting;
    if (in.multi_header) append_multisession_rows(wb, in, file_name);
    if (in.confirms) {
        if (!header_only) wb.prompts().message("File created: " + ex.save_filename);
        if (in.multi_header) wb.prompts().message("Multi_header file updated with this save");
    }
    ex.save_running = false;
    if (!header_only) raise_export_counter(wb);
    report_files_created(wb, header_only ? std::string() : ex.save_filename);
    if (in.by_days_end_test) in.by_days_end_test();
    return header_only ? SaveResult::HeaderOnly : SaveResult::Written;
}

}  // namespace

bool confirm_overwrite(Workbench& wb, const std::string& path, const std::string& shown_name) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    return wb.prompts().ask_yes_no("Overwrite existing file? " + shown_name, "Overwrite?", MessageIcon::Question) ==
           Answer::Yes;
}

SaveInputs save_inputs_from_controls(const Workbench& wb) {
    const ControlModel& c = wb.controls;
    SaveInputs in;
    in.working_folder = control_text(c, ctl::textBox3);
    in.sampling_freq = wb.time.global_sampling_freq;
    in.loaded_file_path = control_text(c, ctl::textBox2);
    in.split_number = parse_int_or(control_text(c, ctl::split_loaded_tb), 1);
    // Split positions come from the split size fixed at load time, not from the editable box.
    in.initial_events_per_file = wb.split.initial_events_per_file;
    in.events_per_file = wb.split.initial_events_per_file;
    // Splits by days: the split rule's day table places each day (no gaps between days).
    in.load_and_split_by_day_max_events_array = wb.split.day_sample_counts;
    // The visible window and the white lines ("Extremes" and "Selection").
    const TraceWindow& w = wb.traces.window;
    in.Left_extreme_value = w.Left_extreme_value;
    in.Right_extreme_value = w.Right_extreme_value;
    in.values_slider_value = w.values_slider_value;
    in.values2_slider_value = w.values2_slider_value;
    // Magnetometer offsets in force.
    in.magxoff = wb.derived.magxoff;
    in.magyoff = wb.derived.magyoff;
    in.magzoff = wb.derived.magzoff;
    // Facts of the loaded file.
    const LayoutFlags& f = wb.input.flags;
    in.pressure_string = wb.shell.pressure_string;
    in.keller = f.keller;
    in.dual_keller = f.dual_keller;
    in.new_flywire_2 = f.new_flywire_2;
    in.fly_wire_loaded = f.fly_wire_loaded;
    in.confirms = c.checked(ctl::confirms);
    // GPS: fixes loaded, the split's slice of the whole-file fix marks, the dead-reckoned positions.
    in.gps = wb.gps.gps;
    in.gps_full_sync_gps_number = wb.gps.gps_full_sync_gps_number_split;
    in.gps_full_sync_first = split_start(wb.split, std::max(wb.split.split_loaded_tb_value, 1));
    in.new_3d_dr_array_export = wb.exporting.new_3d_dr_array_export;
    in.gps_save_single_instance = c.checked(ctl::gps_save_single_instance_cb);
    in.bookmarks_populate_behaviour = c.checked(ctl::bookmarks_populate_behaviour_cb);
    in.multi_header = c.checked(ctl::multi_header_cb) || wb.mirrors.multi_header_cb_val != 0;
    in.multisession_header_file_only = c.checked(ctl::multisession_header_file_only_cb);
    for (std::size_t k = 0; k < 16; ++k) {
        in.bitwise_labels[k] = control_text(c, combined_analogue_label_boxes[k]);
    }
    // Differentials: one column (or statistics group) per item of the page's view list, read from
    // the split's rows. The rows stay put while a save runs: store actions are blocked meanwhile.
    {
        const std::vector<std::string>& items = c.state(ctl::differential_channels_channels_view_cbl).items;
        const std::vector<std::vector<float>>& rows = wb.differentials.rows;
        for (std::size_t k = 0; k < items.size() && k < rows.size(); ++k) {
            in.differential_names.push_back(items[k]);
            in.differential_planes.emplace_back(rows[k]);
        }
    }
    return in;
}

std::string save_file_name(Workbench& wb, const SaveInputs& in, const std::int32_t* first_sample_date) {
    const ControlModel& c = wb.controls;
    const ExportState& ex = wb.exporting;
    const std::string n = std::to_string(in.split_number);
    std::string k;
    if (c.checked(ctl::save_split_cb)) k = "_split#" + n + "_";
    if (wb.mirrors.extremes_cb_value != 0) k = "_extremes_split#" + n + "_";
    if (c.checked(ctl::save_between_white_lines_cb) && !ex.export_all_splits_alternate_25_75)
        k = "_selection_split#" + n + "_";
    if (ex.export_all_splits_alternate_25_75)
        k = c.checked(ctl::exclude_splitx_filename_cb) ? "_" : "_continuous_export_split#" + n + "_";
    if (c.checked(ctl::save_undersample_cb)) k += "_undersampled_split#" + n + "_";
    if (in.half_sample_export) k += "_halfsampled_split#" + n + "_";
    if (ex.load_and_split_by_day_max_events && first_sample_date != nullptr)
        k += "Dated_" + std::to_string(first_sample_date[0]) + "_" + std::to_string(first_sample_date[1]) + "_" +
             std::to_string(first_sample_date[2]) + "_Suffix_";
    const std::string name = control_text(c, ctl::split_filename);
    const std::string counter = control_text(c, ctl::split_counter);
    return safe_name_part(name + k + counter + (wb.mirrors.output_raw_cb_val != 0 ? ".raw" : ".txt"));
}

SaveResult save_or_defer(Workbench& wb, const SaveInputs& in, std::unique_ptr<SaveJob>* deferred) {
    ControlModel& c = wb.controls;
    ExportState& ex = wb.exporting;
    ChannelStore& store = wb.store;
    const std::int64_t T = store.target_events;
    if (T < 0 || store.graph_data.size() < static_cast<std::size_t>(number_of_channels) * static_cast<std::size_t>(T)) {
        wb.prompts().message("No data loaded to save.");
        return SaveResult::NotAvailable;
    }

    // 1. Sampling rate f; a rate of 0 or less writes every sample when thinning.
    const double f = in.sampling_freq;

    // 2. File name. By-days exports name the file after the date of the split's first sample.
    std::int32_t date[3] = {0, 0, 0};
    if (T > 0) date[0] = store.at(17, 0), date[1] = store.at(58, 0), date[2] = store.at(59, 0);
    const std::string file_name = save_file_name(wb, in, date);
    const std::string path = join_in_folder(in.working_folder, file_name);

    // 3. Mirrors.
    sync_save_params(c, wb.mirrors, in.gps);
    // Outside a multisession the master table's row count starts afresh.
    if (!in.multi_header && !ex.bookmark_multisession_activated) ex.multi_counter = 0;
    const ExportMirrors& m = wb.mirrors;

    // 4. Range.
    const bool undersampled = c.checked(ctl::save_undersample_cb);
    const bool half = !undersampled && in.half_sample_export;
    const bool full_box = c.checked(ctl::save_split_cb);
    const bool extremes = m.extremes_cb_value != 0;
    const bool selection = c.checked(ctl::save_between_white_lines_cb);
    const int r = std::clamp(m.data_resolution_value, 1, 300);
    const std::int64_t L = in.Left_extreme_value, R = in.Right_extreme_value;
    const std::int64_t w1 = std::min(in.values_slider_value, in.values2_slider_value);
    const std::int64_t w2 = std::max(in.values_slider_value, in.values2_slider_value);
    const int ticked = int(full_box) + int(extremes) + int(selection);
    if (ticked == 1) {
        const std::int64_t end_cut = undersampled ? r : -1;  // the range ends r samples early when undersampling
        ex.stepping_value = undersampled ? r : (half ? 2 : 1);
        if (full_box) {
            ex.min_value = 0;
            ex.max_value = undersampled ? T - r : T;
        } else if (extremes) {
            ex.min_value = L;
            ex.max_value = R - end_cut;
        } else {
            ex.min_value = L + w1;
            ex.max_value = L + w2 - end_cut;
        }
    } else if (!ex.range_set_by_caller) {
        // No single range box ticked and no caller range: the whole split rather than a range left
        // over from an earlier export.
        ex.stepping_value = undersampled ? r : (half ? 2 : 1);
        ex.min_value = 0;
        ex.max_value = T;
    }
    ex.range_set_by_caller = false;

    // 5. Behaviour channel.
    if (in.bookmarks_populate_behaviour) {
        if (in.populate_behaviour_channel72) {
            in.populate_behaviour_channel72();
        } else {
            const std::int64_t first = split_start(wb.split, std::max(wb.split.split_loaded_tb_value, 1));
            populate_behaviour_channel72_with_bookmark_categories(wb.store, wb.bookmarks.table, first);
        }
    }

    // 6. Event-range export.
    if (ex.save_specific_events) {
        const std::int64_t o = split_first_sample(in.split_number, in.initial_events_per_file);
        if (in.split_number == ex.save_specific_events_start_split) ex.min_value = ex.save_total_event_start - o;
        if (in.split_number == ex.save_specific_events_stop_split) {
            ex.max_value = ex.save_total_event_stop - o;
            ex.save_specific_events = false;
            ex.export_all_splits_alternate_25_75 = false;
        }
    }

    // The range never reaches outside the loaded split.
    ex.min_value = std::clamp<std::int64_t>(ex.min_value, 0, std::max<std::int64_t>(T, 0));
    ex.max_value = std::clamp<std::int64_t>(ex.max_value, 0, std::max<std::int64_t>(T, 0));

    // 7. Empty range.
    if (ex.max_value < ex.min_value) {
        wb.prompts().message("Please make a white lines selection or zoom out...");
        return SaveResult::EmptyRange;
    }

    // 8. Kind of output.
    if (m.output_raw_cb_val != 0 && !ex.bookmark_multisession_activated)
        return write_converted_export(wb, in, path, file_name, undersampled, half, deferred);
    if (ex.bookmark_multisession_activated) {
        if (in.bookmark_multisession_row) {
            in.bookmark_multisession_row();
        } else {
            append_bookmark_multisession_rows(wb, in);
        }
        return SaveResult::HeaderOnly;
    }

    const bool header_only = in.multisession_header_file_only;
    if (header_only) return complete_save(wb, in, true, file_name);

    // 9. Overwrite question.
    if (!confirm_overwrite(wb, path, file_name)) return SaveResult::Declined;

    // 11. - 13. The rows, written by a job that needs nothing but the store and its copies.
    auto job = std::make_unique<SaveJob>();
    job->store = &store;
    job->mirrors = m;
    job->in = in;
    job->path = path;
    job->file_name = file_name;
    job->write_header = !c.checked(ctl::save_omit_headers_cb);
    job->extended = c.checked(ctl::save_extended_cb);
    job->multisession = in.multi_header;
    job->o = export_split_first_sample(wb, in);
    job->counter = ex.multi_counter;
    job->file_name_cell = safe_cell_text(control_text(c, ctl::save_file_name_tb));
    job->lo = ex.min_value;
    job->hi = ex.max_value;
    job->undersampled = undersampled;
    job->half = half;
    job->undersampling_interval = undersampling_interval(r, f);
    job->marked_only =
        c.checked(ctl::save_expression_builder_marked_events_cb) || c.checked(ctl::save_tagged_only_cb);
    job->in_between = ex.export_non_bm_data;
    job->dr_run = ex.dr_continuous_calc_export_to_split_x_running;
    job->streamed = file_export_run(wb);
    ex.save_running = true;
    if (deferred != nullptr) {
        *deferred = std::move(job);
        return SaveResult::Deferred;
    }
    job->progress = [&wb, &in](int percent, double fraction) { set_progress(wb, in, percent, fraction); };
    run_save_job(*job);
    return finish_save_job(wb, *job);
}

SaveResult save(Workbench& wb, const SaveInputs& in) { return save_or_defer(wb, in, nullptr); }

std::int64_t export_split_first_sample(const Workbench& wb, const SaveInputs& in) {
    std::int64_t o = split_first_sample(in.split_number, in.initial_events_per_file);
    if (wb.exporting.load_and_split_by_day_max_events) {
        o = 0;
        const auto& mx = in.load_and_split_by_day_max_events_array;
        const auto& ln = in.load_and_split_by_day_length_array;
        for (std::int64_t k = 0; k < in.split_number / 2; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            if (kk < mx.size()) o += mx[kk];
            if (kk + 1 < ln.size()) o += ln[kk + 1];
        }
    }
    return o;
}

SaveResult finish_save_job(Workbench& wb, SaveJob& job) {
    ControlModel& c = wb.controls;
    ExportState& ex = wb.exporting;
    job.progress = nullptr;
    ex.rows_written = job.rows;
    if (job.cancel && !job.cancelled && !job.failed) {
        // "Stop export" was pressed after the worker's last look but before its file was shown
        // as written: the user asked for no file, so the finished one goes.
        std::error_code ec;
        std::filesystem::remove(job.path, ec);
        job.cancelled = true;
    }
    if (job.cancelled) {
        ex.save_running = false;
        return SaveResult::Cancelled;
    }
    if (job.failed) {
        ex.save_running = false;
        wb.prompts().message(write_failure_message(job.path, job.error), "Save data", MessageIcon::Error);
        if (ex.dr_continuous_calc_export_to_split_x_running) {
            ex.dr_continuous_calc_export_to_split_x_running = false;
            if (job.in.end_dr_run) job.in.end_dr_run();
        }
        // A failed export adds no multisession row, does not raise the counter and does not
        // report files as created.
        return SaveResult::Failed;
    }
    ex.save_filename = job.path;
    c.set_text(ctl::save_filename, job.path);
    if (job.converted) {
        // A converted file adds no multisession rows. Its bar last moved at a whole 10,000 values.
        set_progress(wb, job.in, 100, 1.0);
        ex.save_running = false;
        report_files_created(wb, job.path);
        if (job.in.confirms) wb.prompts().message("File created: " + job.path);
        raise_export_counter(wb);
        return SaveResult::Written;
    }
    // 14. Closing.
    set_progress(wb, job.in, 100, 1.0);
    return complete_save(wb, job.in, false, job.file_name);
}

void save_data_button_Click(Workbench& wb) {
    ExportState& ex = wb.exporting;
    if (ex.pending_save_job) return;  // a file is still being written
    if (!ex.batch_save_on_worker) {
        save(wb, save_inputs_from_controls(wb));
        return;
    }
    std::unique_ptr<SaveJob> job;
    if (save_or_defer(wb, save_inputs_from_controls(wb), &job) != SaveResult::Deferred) return;
    ex.pending_save_job = std::shared_ptr<SaveJob>(std::move(job));
    ex.pending_save_single = true;
    set_progress(wb, ex.pending_save_job->in, 0, 0.0);
    set_control_visible(wb.controls, ctl::stop_export_button, true);
    set_control_enabled(wb.controls, ctl::stop_export_button, true);
    if (wb.loop.wake) wb.loop.wake();
}

SaveResult complete_single_save(Workbench& wb) {
    ExportState& ex = wb.exporting;
    const std::shared_ptr<SaveJob> job = std::move(ex.pending_save_job);
    ex.pending_save_job.reset();
    ex.pending_save_single = false;
    // "Stop export" belongs to batch runs otherwise.
    if (!wb.requests.load_and_save_all_data) set_control_visible(wb.controls, ctl::stop_export_button, false);
    if (!job) return SaveResult::NotAvailable;
    const SaveResult r = finish_save_job(wb, *job);
    if (r == SaveResult::Cancelled) {
        set_progress(wb, job->in, 0, 0.0);
        wb.prompts().message("Save cancelled: " + job->file_name + " was not written.");
    }
    return r;
}

}  // namespace vekt
