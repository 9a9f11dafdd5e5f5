/*
 * Takes GPS fixes from a chosen file to the recording's samples, and from there to stepping,
 * window export and GPS files. The fix table, its time index and the sync flags live together in
 * wb.gps; whoever replaces the table must drop the index and the full-sync marks with it. Syncing
 * leaves one-based fix numbers in store channel 19, where 0 means no fix, and the range boxes,
 * stepping and window export all work by scanning that channel. Syncing therefore has to come
 * before linking or stepping. The window export runs as a long step on copies made when the button
 * is pressed.
 */
#include "app/tracks/gps_actions.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "app/common/pipeline_hooks.h"
#include "app/common/view_requests.h"
#include "annotate/bookmark_table.h"
#include "controls/number_text.h"
#include "input/clock.h"
#include "app/tracks/gps_display_actions.h"
#include "app/common/long_step.h"
#include "app/common/workbench.h"
#include "channels/pressure_edges.h"
#include "export/gps_export.h"
#include "app/export/save.h"
#include "app/export/save_choice_controls.h"
#include "export/save_choices.h"
#include "export/table_writer.h"
#include "export/text_table.h"
#include "input/calendar.h"
#include "input/gps_filter.h"
#include "input/gps_undated_days.h"
#include "platform/fresh_file.h"
#include "vis/dr_scene_layers.h"
#include "vis/track_scene.h"
#include "vis/view_feeds.h"
#include "platform/paths.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Binary mode keeps the bytes of raw fix files unaltered; the text formats come through here too.
// An empty file counts as read and gives an empty string, so rejecting it is left to the parsers.
bool read_whole_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The day undated (raw-file) fixes count their days from: the one that puts them inside the
// recording. Without a recording, 1 January 2000, the clock planes' own first day.
std::int64_t undated_first_day(const Workbench& wb) {
    FileClock clock(wb.store);
    const std::int64_t n = clock.samples();
    if (n <= 0) return days_from_civil(2000, 1, 1);
    const auto key = [&clock](std::int64_t i) {
        const ClockReading c = clock.at(i);
        // The clock's year is counted from 2000, and a day of 0 is raised to 1 so the key still
        // names a real date. The time becomes seconds of the day: 13:02:05 gives 46800 + 120 + 5 =
        // 46925.
        return gps_sample_key(2000 + c.year, c.month, std::max<int>(1, c.day), c.hour * 3600 + c.minute * 60 + c.second);
    };
    return undated_gps_first_day(wb.gps.table, key(0), key(n - 1));
}

// Builds the index on first need and then reuses it. It depends on the fix table and, for undated
// fixes, on the recording's first and last sample, so code that changes either must clear
// index_built or the next sync matches against old times.
void ensure_index(Workbench& wb) {
    GpsState& g = wb.gps;
    if (g.index_built) return;
    g.index = build_gps_time_index(g.table, undated_first_day(wb));
    g.index_built = true;
}

std::string date_text(int d, int m, int y) {
    return std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y);
}

// The loaded split's slice of the whole-file fix marks, for the text export's fix-number column.
void refresh_marks_slice(Workbench& wb) {
    GpsState& g = wb.gps;
    const std::int64_t T = wb.store.target_events;
    // Without a finished full sync or a loaded split there are no marks to slice, and an empty
    // vector stands for that.
    if (!g.gps_full_sync_done || T <= 0) {
        g.gps_full_sync_gps_number_split.clear();
        return;
    }
    g.gps_full_sync_gps_number_split.resize(static_cast<std::size_t>(T));
    // Splits are numbered from 1, so a loaded value of 0 is taken as split 1. The slice starts at
    // that split's first sample in the whole recording and is as long as the loaded data.
    const std::int64_t first = split_start(wb.split, std::max(wb.split.split_loaded_tb_value, 1));
    g.full.fill(first, g.gps_full_sync_gps_number_split);
}

void show_fix_count(Workbench& wb) {
    ControlModel& c = wb.controls;
    const GpsState& g = wb.gps;
    set_control_text(c, ctl::number_GPS, std::to_string(g.table.GPS_coords));
    // The bars count fixes from 0, so 500 fixes give a range of 0 to 499, with the right bar at
    // 499 and the slide bar at 250. The max() keeps an empty table from giving an upper end of -1.
    // A later split sync gives gps_ptp_slider a new range in one-based fix numbers.
    for (ControlId bar : {ctl::GPS_left, ctl::GPS_right, ctl::GPS_slide, ctl::gps_ptp_slider})
        c.set_range(bar, 0, static_cast<int>(std::max<std::int64_t>(g.table.GPS_coords - 1, 0)));
    c.set_value(ctl::GPS_right, static_cast<int>(std::max<std::int64_t>(g.table.GPS_coords - 1, 0)));
    c.set_value(ctl::GPS_slide, static_cast<int>(g.table.GPS_coords / 2));
    // The coordinate-limit boxes start at the track's extremes, written exactly, so "Apply GPS
    // filter" keeps everything until the user narrows them.
    const GpsTable& t = g.table;
    set_control_text(c, ctl::gps_long_min_lim_val_tb, exact_text(t.min_long, 10));
    set_control_text(c, ctl::gps_long_max_lim_val_tb, exact_text(t.max_long, 10));
    set_control_text(c, ctl::gps_lat_min_lim_val_tb, exact_text(t.min_lat, 10));
    set_control_text(c, ctl::gps_lat_max_lim_val_tb, exact_text(t.max_lat, 10));
}

}  // namespace

// Asks one question for the whole list, and asks nothing when none of the paths exists. Returns
// true when writing may go ahead. A path that cannot be examined counts as absent, because the
// error_code form of exists() returns false instead of throwing.
bool ask_overwrite_any(Workbench& wb, const std::vector<std::string>& paths, const std::string& question) {
    std::error_code ec;
    const bool any = std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return std::filesystem::exists(p, ec); });
    if (!any) return true;
    return wb.prompts().ask_yes_no(question, "Overwrite?", MessageIcon::Question) == Answer::Yes;
}

void files_created(Workbench& wb, const std::string& path) {
    if (wb.platform.tray != nullptr) wb.platform.tray->show_file_balloon("VEKT", "File(s) created", 3000, path);
}

// ---- Reading -------------------------------------------------------------------------------

bool pre_load_gps_data(Workbench& wb) {
    ControlModel& c = wb.controls;
    GpsState& g = wb.gps;
    const std::vector<std::string> filters = {"GPS files (*.raw)", "CSV files (*.csv)", " GPS Environ files (*.bab)"};
    const FileChoice choice = wb.platform.files->open_file("Open GPS file", filters, paths::home_folder(), 1);
    if (!choice.accepted) return false;
    // Turns the zero-based filter choice into the file type: 1 is raw, 2 comma text and 3 the
    // environment variant, which goes through the comma reader with its flag set. The clamp keeps
    // an index outside the filter list within these three.
    g.import_gps_type = std::clamp(choice.filter_index + 1, 1, 3);
    std::string bytes;
    if (!read_whole_file(choice.path, bytes)) {
        wb.prompts().message("Could not read the GPS file " + choice.path, "GPS", MessageIcon::Warning);
        return false;
    }
    // Parsing fills a local table, so a file that is rejected further down leaves the fixes
    // already in wb.gps as they were.
    GpsTable table;
    GpsReadReport rep;
    if (g.import_gps_type == 1) {
        rep = read_gps_raw_file(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), table);
    } else {
        rep = read_gps_comma_text(bytes, g.import_gps_type == 3, table);
    }
    // The count of rejected lines goes to the resample box before the result is tested, so it is
    // shown for a failed read as well. gps_resample_button_Click later puts its own fix count into
    // the same box.
    set_control_text(c, ctl::gps_resample_tb, std::to_string(rep.rejected_lines.size()));
    // A message does not imply failure: a reader may succeed and still have something to say, and
    // then the icon is Information.
    if (!rep.message.empty()) wb.prompts().message(rep.message, "GPS", rep.ok ? MessageIcon::Information : MessageIcon::Warning);
    if (!rep.ok || table.GPS_coords <= 0) return false;

    g.table = std::move(table);
    // The index and the whole-file marks were worked out from the previous table. They are dropped
    // here so that the next sync builds them from the new fixes.
    g.index_built = false;
    g.gps = g.gps_transfer = true;
    // Tells the pipeline's synchronise step that fixes are waiting to be put onto a recording.
    // load_new_gps_button_Click clears it again because it syncs on the spot.
    g.gps_data_preloaded = true;
    g.gps_environ_loaded = g.import_gps_type == 3;
    g.gps_full_sync_done = false;
    g.full = GpsFullSync{};
    g.gps_full_sync_gps_number_split.clear();
    c.set_enabled(ctl::export_GPS, true);
    c.set_enabled(ctl::gps_table, true);
    set_control_text(c, ctl::GPS_yes_no, "Yes");
    show_fix_count(wb);
    if (g.gps_environ_loaded) {
        std::vector<std::string> names;
        // Columns without a name are left out of both lists, and a first entry is selected only
        // when at least one name remains.
        for (const std::string& n : g.table.environ_names)
            if (!n.empty()) names.push_back(n);
        c.set_items(ctl::gps_environ_combo, names);
        c.set_visible(ctl::gps_environ_combo, true);
        if (!names.empty()) c.set_selected(ctl::gps_environ_combo, 0);
        c.set_items(ctl::gps_environ_selecting_specific_behaviour_combo, names);
        if (!names.empty()) c.set_selected(ctl::gps_environ_selecting_specific_behaviour_combo, 0);
        c.set_enabled(ctl::gps_environ_selecting_specific_behaviour_button, true);
        c.set_enabled(ctl::gps_environ_selecting_specific_behaviour_values_cb, true);
    }
    for (ControlId b : {ctl::load_gps_raw_file, ctl::load_dr_gps_raw_file, ctl::load_gps_multi_raw_file})
        c.set_enabled(b, false);
    create_gps_3d_array_data(wb);
    return true;
}

// Only reads the file. Matching the fixes to samples is left to the pipeline's synchronise step,
// which acts on gps_data_preloaded; load_new_gps_button_Click is the variant that syncs at once.
void load_gps_raw_file_Click(Workbench& wb) {
    wb.gps.new_load_gps_button = false;
    if (!pre_load_gps_data(wb)) return;
    ControlModel& c = wb.controls;
    c.set_enabled(ctl::load_gps_raw_file, false);
    c.set_text(ctl::load_gps_raw_file, "GPS data loaded");
}

// Reads a file and runs the full sync, split sync, velocities and linking straight away, without
// waiting for the next pipeline run. It does nothing when fixes are already held.
void load_new_gps_button_Click(Workbench& wb) {
    GpsState& g = wb.gps;
    if (g.gps) return;
    // Raised just for the duration of the read and lowered on success and failure alike, so it
    // never outlives this call.
    g.new_load_gps_button = true;
    const bool read = pre_load_gps_data(wb);
    g.new_load_gps_button = false;
    if (!read) return;
    ControlModel& c = wb.controls;
    g.gps_data_preloaded = false;
    // Whole recording first, then the loaded split: sync_gps_data() takes its slice of the fix
    // marks from the full result, and would clear that slice if the full sync were not done yet.
    sync_total_gps(wb);
    c.set_visible(ctl::load_new_gps_button, false);
    sync_gps_button_actual(wb);
    c.set_checked(ctl::gps_link_extremes_cb, true);
    g.gps_link_extremes = true;
    link_gps_data(wb);
    c.set_checked(ctl::graph_gps_vel_cb, true);
    c.set_enabled(ctl::load_gps_raw_file, false);
    c.set_text(ctl::load_gps_raw_file, "GPS data loaded");
}

// Assigning a fresh GpsState drops the table, index, marks and all flags in one go, so no sync
// flag can survive the fixes it described. The pipeline uses this same function as its forget
// hook.
void forget_gps(Workbench& wb) {
    wb.gps = GpsState{};
    ControlModel& c = wb.controls;
    {
        c.set_checked(ctl::gps_table, false);
        c.set_enabled(ctl::gps_table, false);
    }
}

// ---- Synchronisation ------------------------------------------------------------------------

void sync_gps_data(Workbench& wb) {
    GpsState& g = wb.gps;
    ControlModel& c = wb.controls;
    // Matching needs fixes, loaded samples and their channel data; if one is lacking, nothing
    // changes, not even gps_resync_done.
    if (!g.gps || wb.store.target_events <= 0 || wb.store.graph_data.empty()) return;
    ensure_index(wb);
    const std::int64_t p = std::max(wb.split.split_loaded_tb_value, 1);
    const std::int64_t s = split_start(wb.split, p);
    const std::int64_t E = wb.split.initial_events_per_file;
    const std::int64_t T = wb.store.target_events;
    // The left white line's position is compared with s and s + E below, so it counts samples of
    // the whole recording and not of the loaded split.
    const std::int64_t origin = wb.time.tdo_left_white_line_value;
    // Set before the early return below, so a split lying wholly before the white line still
    // counts as synced once and the pipeline repeats the sync for later splits.
    g.gps_resync_done = true;
    {
        c.set_enabled(ctl::save_gps_long_lat_alt, true);
        c.set_checked(ctl::save_gps_long_lat_alt, true);
    }
    if (origin >= s + E) return;
    // Matching begins at the white line when it lies in this split, else at the split's first
    // sample. With s = 2000 and E = 1000, a line at 2300 gives from = 300, a line at 1500 gives
    // from = 0, and a line at 3000 has already returned above.
    const std::int64_t from = origin >= s ? origin - s : 0;
    const std::int64_t to = origin >= s ? std::min(E, T) : T;
    const GpsSplitSyncResult r = sync_gps_split(g.table, g.index, wb.store, from, to);
    g.gps_coord_counter = r.gps_coord_counter;
    if (r.matched_samples == 0) {
        // With no match the user is told which dates the fixes cover and which the samples cover,
        // so the mismatch can be seen. Undated fixes have no dates to quote, so that half is left
        // out and the joining mark changes from a comma to a colon.
        const GpsTable& t = g.table;
        std::string why = "No GPS fix matches the dates and times of this split";
        if (t.dated() && t.GPS_coords > 0)
            why += ": the fixes run from " + date_text(t.day(0), t.month(0), t.year(0)) + " to " +
                   date_text(t.day(t.GPS_coords - 1), t.month(t.GPS_coords - 1), t.year(t.GPS_coords - 1));
        const ChannelStore& st = wb.store;
        // Channels 17, 58 and 59 supply day, month and year. The last sample of the range is to -
        // 1, and max(from, ...) keeps it from falling before the first when the range is empty.
        if (T > 0)
            why += (t.dated() ? "," : ":") + std::string(" the split's samples from ") +
                   date_text(st.at(17, from), st.at(58, from), st.at(59, from)) + " to " +
                   date_text(st.at(17, std::max(from, to - 1)), st.at(58, std::max(from, to - 1)), st.at(59, std::max(from, to - 1)));
        set_control_text(c, ctl::gps_sync_label, why);
        if (wb.platform.console != nullptr) wb.platform.console->write_line(why);
    } else {
        set_control_text(c, ctl::gps_sync_label, "Sync complete");
    }
    // Runs whether or not anything matched, so the range boxes and the slider follow what channel
    // 19 holds now.
    determine_gps_qm_in_memory(wb);
    c.set_visible(ctl::gps_perform_full_sync, true);
    refresh_marks_slice(wb);
}

void determine_gps_qm_in_memory(Workbench& wb) {
    GpsState& g = wb.gps;
    ControlModel& c = wb.controls;
    const std::int64_t T = wb.store.target_events;
    const std::int32_t* c19 = wb.store.channel(19);
    g.gps_ptp_loaded_start_val = g.gps_ptp_loaded_stop_val = 0;
    // One pass finds both ends: the first positive number becomes the start, and each later one
    // overwrites the stop. Samples 0, 0, 7, 7, 8, 0 give 7 and 8. Both stay 0 when no sample
    // carries a fix.
    for (std::int64_t i = 0; i < T; ++i)
        if (c19[i] > 0) {
            if (g.gps_ptp_loaded_start_val == 0) g.gps_ptp_loaded_start_val = c19[i];
            g.gps_ptp_loaded_stop_val = c19[i];
        }
    const std::string a = std::to_string(g.gps_ptp_loaded_start_val), b = std::to_string(g.gps_ptp_loaded_stop_val);
    set_control_text(c, ctl::gps_ptp_loaded_start, a);
    set_control_text(c, ctl::gps_ptp_loaded_stop, b);
    set_control_text(c, ctl::gps_window_range_start, a);
    set_control_text(c, ctl::gps_window_range_stop, b);
    set_control_text(c, ctl::gps_ptp_current, a);
    {
        // The stop is the last number met, not the largest, so max() keeps the slider's range from
        // being upside down should the numbers fall along the split.
        c.set_range(ctl::gps_ptp_slider, g.gps_ptp_loaded_start_val, std::max(g.gps_ptp_loaded_start_val, g.gps_ptp_loaded_stop_val));
        c.set_value(ctl::gps_ptp_slider, g.gps_ptp_loaded_start_val);
    }
}

void link_gps_data(Workbench& wb) {
    GpsState& g = wb.gps;
    // Does nothing unless linking is switched on, so a caller that wants the boxes updated must
    // set gps_link_extremes first. The boxes keep their former text in that case.
    if (!g.gps_link_extremes || wb.store.target_events <= 0) return;
    const TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    const std::int32_t* c18 = wb.store.channel(18);
    const std::int32_t* c19 = wb.store.channel(19);
    g.gps_first_coord = g.gps_last_coord = 0;
    // Looks at the visible window only, clipped to the loaded samples and without the right bar's
    // own sample. Unlike the scan in determine_gps_qm_in_memory(), a sample counts here only when
    // channel 18 is positive as well.
    for (std::int64_t i = std::max<std::int64_t>(w.Left_extreme_value, 0); i < std::min<std::int64_t>(w.Right_extreme_value, T); ++i)
        if (c18[i] > 0 && c19[i] > 0) {
            if (g.gps_first_coord == 0) g.gps_first_coord = c19[i];
            g.gps_last_coord = c19[i];
        }
    ControlModel& c = wb.controls;
    set_control_text(c, ctl::gps_3dwindow_range_start, std::to_string(g.gps_first_coord));
    set_control_text(c, ctl::gps_3dwindow_range_stop, std::to_string(g.gps_last_coord));
    set_control_text(c, ctl::gps_window_range_start, std::to_string(g.gps_first_coord));
    set_control_text(c, ctl::gps_window_range_stop, std::to_string(g.gps_last_coord));
}

// Reads the step from its box and hands over to the overload that works on table, index and store.
// Text that is not a number gives 1 and a typed 70 becomes 50. Smoothing follows directly, so
// callers need not ask for it.
void calculate_gps_mean_vel(Workbench& wb) {
    GpsState& g = wb.gps;
    if (!g.gps || wb.store.target_events <= 0) return;
    ensure_index(wb);
    const int step = std::clamp(parse_int_or(control_text(wb.controls, ctl::gps_vel_stepping_tb), 1), 1, 50);
    calculate_gps_mean_vel(g.table, g.index, wb.store, step);
    smooth_gps_vel(wb);
}

// Can also run without a new velocity calculation. The window is held between 3 and 10000, with 3
// for text that is not a number, and the dead-reckoning slots are rebuilt afterwards because the
// velocities may have changed.
void smooth_gps_vel(Workbench& wb) {
    if (wb.store.target_events <= 0) return;
    const int w = std::clamp(parse_int_or(control_text(wb.controls, ctl::gps_mean_velocity_window_tb), 3), 3, 10000);
    smooth_gps_vel(wb.store, w);
    request_view(wb, ViewRequest::RebuildDeadReckoningSlots);
}

void sync_gps_button_actual(Workbench& wb) {
    ControlModel& c = wb.controls;
    c.set_enabled(ctl::gps_link_extremes_cb, true);
    // The order matters: the sync puts the fix numbers on the samples, the velocities are worked
    // out next, and linking comes last because it reads the fresh numbers from channel 19.
    sync_gps_data(wb);
    calculate_gps_mean_vel(wb);
    c.set_checked(ctl::gps_link_extremes_cb, true);
    // Must be true before the call below, which returns at once while linking is off.
    wb.gps.gps_link_extremes = true;
    link_gps_data(wb);
}

void sync_total_gps(Workbench& wb) {
    GpsState& g = wb.gps;
    ControlModel& c = wb.controls;
    if (!g.gps) return;
    ensure_index(wb);
    Console* console = wb.platform.console;
    if (console) console->write_line("Begin full GPS sync"), console->write_line("GPS full sync progress --> 0 %");
    // The steady clock is not moved by changes of the system time, so the duration printed below
    // cannot come out negative.
    const auto t0 = std::chrono::steady_clock::now();
    FileClock clock(wb.store);
    g.full = sync_total_gps(g.table, g.index, clock);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (console) {
        console->write_line("GPS full sync progress --> 100 %");
        console->write_line("Full GPS sync: " + std::to_string(ms) + " ms");
        console->write_line("End full GPS sync");
    }
    // Set before refresh_marks_slice(), which would otherwise clear the slice instead of filling
    // it.
    g.gps_full_sync_done = true;
    set_control_text(c, ctl::gps_perform_full_sync, "Full sync complete");
    refresh_marks_slice(wb);
}

// ---- Replacing the fix table: coordinate limits and resampling --------------------------

namespace {

// The fix table was replaced: channels and marks that name fixes by number are made again from
// the new table, so no sample keeps pointing at a fix that moved or is gone.
void take_new_table(Workbench& wb, GpsTable table) {
    GpsState& g = wb.gps;
    ControlModel& c = wb.controls;
    g.table = std::move(table);
    g.index_built = false;
    g.gps_first_coord = 0;
    // Until a sync narrows it, the range spans the whole new table counted from 0: 500 fixes give
    // 0 to 499, and an empty table gives 0 to 0.
    g.gps_last_coord = static_cast<std::int32_t>(std::max<std::int64_t>(g.table.GPS_coords - 1, 0));
    for (ControlId box : {ctl::gps_3dwindow_range_start, ctl::gps_window_range_start}) set_control_text(c, box, std::to_string(g.gps_first_coord));
    for (ControlId box : {ctl::gps_3dwindow_range_stop, ctl::gps_window_range_stop}) set_control_text(c, box, std::to_string(g.gps_last_coord));
    show_fix_count(wb);
    // Both flags are read before the full-sync flag is cleared below. They decide which syncs are
    // run again, so a table that had not been synced is not synced by being replaced.
    const bool split_synced = g.gps_resync_done, whole_synced = g.gps_full_sync_done;
    g.gps_full_sync_done = false;
    g.full = GpsFullSync{};
    g.gps_full_sync_gps_number_split.clear();
    if (split_synced) sync_gps_button_actual(wb);
    // Comes after the split sync, whose own refresh of the marks slice finds no full result and
    // leaves it empty; this call fills the slice again.
    if (whole_synced) sync_total_gps(wb);
    create_gps_3d_array_data(wb);
}

// Text that is not a number counts as a limit of 0.
double limit_box(const ControlModel& c, ControlId name) {
    return parse_double_or(control_text(c, name), 0.0);
}

}  // namespace

// Gives code outside this unit the same replacement steps as the filter and the resampling. The
// table is moved from, so the caller must not use it afterwards.
void replace_gps_table(Workbench& wb, GpsTable&& table) { take_new_table(wb, std::move(table)); }

void gps_filter_limits_button_actual_function(Workbench& wb) {
    GpsState& g = wb.gps;
    ControlModel& c = wb.controls;
    if (!g.gps || g.table.GPS_coords <= 0) {
        wb.prompts().message("Load a GPS file before filtering its fixes.", "GPS", MessageIcon::Information);
        return;
    }
    const double lo_long = limit_box(c, ctl::gps_long_min_lim_val_tb), lo_lat = limit_box(c, ctl::gps_lat_min_lim_val_tb);
    const double hi_long = limit_box(c, ctl::gps_long_max_lim_val_tb), hi_lat = limit_box(c, ctl::gps_lat_max_lim_val_tb);
    // The filter removes fixes from a copy. wb.gps.table stays whole until take_new_table(), which
    // is what lets the message below promise that the fixes are kept.
    GpsTable t = g.table;
    const std::int64_t kept = filter_gps_to_rectangle(t, lo_long, lo_lat, hi_long, hi_lat);
    if (kept == 0) {
        // An empty table would leave nothing to sync or draw: keep the fixes and say why.
        wb.prompts().message("No GPS fix lies inside the coordinate limits; the fixes are kept as they were.", "GPS",
                             MessageIcon::Warning);
        return;
    }
    if (Console* console = wb.platform.console) {
        // Three values are counted for each fix, so 200 remaining fixes print 600.
        console->write_line("gps_3d_array limit: " + std::to_string(3 * kept));
        console->write_line("gps_3d_array_flat limit: " + std::to_string(3 * kept));
        console->write_line("gps_3d_array_flat_elev limit: " + std::to_string(3 * kept));
    }
    take_new_table(wb, std::move(t));
}

void gps_resample_button_Click(Workbench& wb) {
    GpsState& g = wb.gps;
    ControlModel& c = wb.controls;
    if (!g.gps || g.table.GPS_coords <= 0) return;
    // Resampling builds a second table, so the old one is still there for the console line, which
    // reads its first and last fix before the replacement.
    GpsTable t = resample_gps_table(g.table);
    if (Console* console = wb.platform.console) {
        const GpsTable& a = g.table;
        const std::int64_t n = a.GPS_coords - 1;
        auto when = [&](std::int64_t i) {
            // Splits seconds into hours, minutes and seconds without leading zeros: 45296 prints
            // as 12:34:56, and 46925 as 13:2:5.
            const std::int32_t s = a.gps_accum_time[static_cast<std::size_t>(i)];
            return date_text(a.day(i), a.month(i), a.year(i)) + " " + std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) +
                   ":" + std::to_string(s % 60);
        };
        console->write_line("Number of seconds from " + when(0) + " to " + when(n) + " = " + std::to_string(t.GPS_coords));
    }
    set_control_text(c, ctl::gps_resample_tb, std::to_string(t.GPS_coords));
    take_new_table(wb, std::move(t));
    // Has to follow take_new_table(): when the split was synced before, that call runs
    // sync_gps_button_actual(), which switches linking on again.
    g.gps_link_extremes = false;
    c.set_checked(ctl::gps_link_extremes_cb, false);
}

// ---- Point-to-point stepping and the GPS window export ------------------------------------

namespace {


// The fix shown: the number in the fix box, the first fix of the split when it is not a number.
int ptp_current_fix(const Workbench& wb) {
    return parse_int_or(control_text(wb.controls, ctl::gps_ptp_current), wb.gps.gps_ptp_loaded_start_val);
}

void show_ptp_fix(Workbench& wb, int fix) {
    ControlModel& c = wb.controls;
    c.set_text(ctl::gps_ptp_current, std::to_string(fix));
    // The slider moves only for a fix within its range, while the box takes the number either way.
    // The window is then placed from the text of the box, not from the slider.
    if (fix >= c.state(ctl::gps_ptp_slider).minimum && fix <= c.state(ctl::gps_ptp_slider).maximum)
        c.set_value(ctl::gps_ptp_slider, fix);
    gps_ptp_display_data(wb);
}

}  // namespace

bool gps_ptp_place_window(Workbench& wb) {
    // Works out everything from the fix box and the width box. It returns false, with window and
    // position boxes untouched, when no data is loaded, the number is outside the table, or no
    // sample of this split carries the fix.
    ControlModel& c = wb.controls;
    const GpsState& g = wb.gps;
    const std::int64_t T = wb.store.target_events;
    if (T <= 0) return false;
    const int fix = ptp_current_fix(wb);
    if (fix < 1 || fix > g.table.GPS_coords) return false;
    const std::int64_t width = std::max(parse_int_or(control_text(c, ctl::gps_ptp_window), 1000), 1);
    const std::int32_t* c19 = wb.store.channel(19);
    std::int64_t at = -1;
    for (std::int64_t i = 0; i < T; ++i)
        if (c19[i] == fix) {
            // A fix can sit on several neighbouring samples; the first one is the centre of the
            // window.
            at = i;
            break;
        }
    if (at < 0) return false;
    // The visible window goes around the fix; the white lines stay inside it.
    TraceWindow& w = wb.traces.window;
    // Half the width goes to each side, cut off at the ends of the data. With T = 10000 and width
    // 1000, a fix at sample 5000 gives 4500 to 5500, and one at 200 gives 0 to 700.
    w.Left_extreme_value = std::max<std::int64_t>(0, at - width / 2);
    w.Right_extreme_value = std::min<std::int64_t>(T - 1, at + width / 2);
    // A width of 1 halves to 0 and puts both bars on the same sample. The right bar then moves one
    // further, unless the data ends there.
    if (w.Right_extreme_value <= w.Left_extreme_value) w.Right_extreme_value = std::min<std::int64_t>(T - 1, w.Left_extreme_value + 1);
    w.Centre_bar_value = w.Left_extreme_value + (w.Right_extreme_value - w.Left_extreme_value) / 2;
    const std::int64_t span = w.Right_extreme_value - w.Left_extreme_value;
    // The white lines are kept as distances from the left bar, so after the window has changed
    // they are limited to its new span.
    w.values_slider_value = std::clamp<std::int64_t>(w.values_slider_value, 0, span);
    w.values2_slider_value = std::clamp<std::int64_t>(w.values2_slider_value, 0, span);
    c.set_value(ctl::Left_extreme, static_cast<int>(w.Left_extreme_value));
    c.set_value(ctl::Right_extreme, static_cast<int>(w.Right_extreme_value));
    // The fix's position, as the fix table holds it (degrees, metres).
    c.set_text(ctl::gps_ptp_longitude, fixed_text(g.table.longitude(fix - 1), 7));
    c.set_text(ctl::gps_ptp_latitude, fixed_text(g.table.latitude(fix - 1), 7));
    c.set_text(ctl::gps_ptp_altitude, fixed_text(g.table.height(fix - 1), 2));
    return true;
}

void gps_ptp_display_data(Workbench& wb) {
    // Raised even when the fix cannot be placed. The requests below follow only once the window
    // has really moved, since they make the readouts and views catch up with the new bars.
    wb.loop.reset_graphics = true;
    if (!gps_ptp_place_window(wb)) return;
    request_view(wb, ViewRequest::WindowFromLeftBar);
    request_view(wb, ViewRequest::WhiteLinesOnSliders);
    request_view(wb, ViewRequest::MarkedEventShares);
    request_view(wb, ViewRequest::WhiteLineReadouts);
    request_view(wb, ViewRequest::RebuildDeadReckoningSlots);
    wb.requests.opengl_state_change = true;
    ++wb.requests.redraw_screen;
}

void gps_ptp_inc_Click(Workbench& wb) {
    const GpsState& g = wb.gps;
    int fix = parse_int_or(control_text(wb.controls, ctl::gps_ptp_current), 1);
    // Stops at the last fix of the split and at the end of the table. Stepping goes by number, not
    // by sample: a number that no sample carries still appears in the box, while the window stays
    // where it was.
    if (fix < g.gps_ptp_loaded_stop_val && fix < g.table.GPS_coords) ++fix;
    show_ptp_fix(wb, fix);
}

void gps_ptp_dec_Click(Workbench& wb) {
    const GpsState& g = wb.gps;
    int fix = parse_int_or(control_text(wb.controls, ctl::gps_ptp_current), 1);
    // The mirror image of the step forward, ending at the split's first fix and not going below 1.
    if (fix > g.gps_ptp_loaded_start_val && fix > 1) --fix;
    show_ptp_fix(wb, fix);
}

void gps_ptp_set_Click(Workbench& wb) { show_ptp_fix(wb, ptp_current_fix(wb)); }

void gps_ptp_window_set_Click(Workbench& wb) {
    ControlModel& c = wb.controls;
    int width = parse_int_or(control_text(c, ctl::gps_ptp_window), 1000);
    // A width below 1 becomes 1000, the same value that text which is not a number gives. The box
    // then shows the width actually used.
    if (width < 1) width = 1000;
    c.set_text(ctl::gps_ptp_window, std::to_string(width));
    {
        const ControlState& s = c.state(ctl::gps_ptp_slider_window);
        // The slider is limited to its own range, but the box keeps the full width, and it is the
        // box that gps_ptp_place_window() reads.
        c.set_value(ctl::gps_ptp_slider_window, std::clamp(width, s.minimum, s.maximum));
    }
    gps_ptp_display_data(wb);
}

namespace {

// One block of "Export windows": the fix it stands for and the split samples [L, R) written.
struct FixWindow {
    int fix = 0;
    // Equal ends mean an empty block, used for a fix that no sample carries.
    std::int64_t L = 0, R = 0;
};

// "Export windows" off the window thread: the blocks, worked out when the button was pressed,
// are written to a ".part" file that takes its name once whole, so a stopped or failed export
// leaves no file behind and an existing file of the name stays as it was. The save bar follows
// the rows written; "Stop export" ends the step at its next block.
class GpsWindowsExport final : public LongStep {
public:
    GpsWindowsExport(const Workbench& wb, const SaveInputs& in, const TextTableSetup& setup, std::vector<FixWindow> windows,
                     std::string path)
        : in_(in), mirrors_(wb.mirrors), setup_(setup), windows_(std::move(windows)), path_(std::move(path)),
          multisession_(wb.mirrors.multi_header_cb_val != 0) {
        // The setup is pointed at this object's own copies, so changes to the controls or mirrors
        // during the export do not reach the file. Its store pointer still leads to the
        // workbench's store, so the samples must stay loaded and unchanged until run() ends.
        setup_.in = &in_;
        setup_.mirrors = &mirrors_;
        // The total of all rows, used to work out the percentage.
        for (const FixWindow& f : windows_) rows_ += std::max<std::int64_t>(f.R - f.L, 0);
    }

    void run() override {
        report();
        TableWriter w;
        if (!w.open(part_path(path_))) {
            error_ = "Could not create " + path_;
            return;
        }
        TextTable table(setup_);
        table.write_header(w);
        std::int64_t done = 0;
        for (const FixWindow& f : windows_) {
            // A stop is noticed between blocks only, so the block being written is finished first.
            // The incomplete file is thrown away below.
            if (stopped()) break;
            // The row counter starts again for each window unless the multi-header mirror was set,
            // in which case it runs on through all of them.
            if (!multisession_) table.set_counter(0);
            // A fresh single-instance tracker for every window.
            table.restart_tracker();
            for (std::int64_t i = f.L; i < f.R; ++i) table.write_row(w, i);
            // Written for empty blocks too, so a fix without samples still leaves its line end in
            // the file.
            w.end_line();
            done += std::max<std::int64_t>(f.R - f.L, 0);
            // Scaled to 99 so that 100 appears only after the file has taken its final name. 500
            // of 2000 rows give 99 * 500 / 2000 = 24. With no rows at all the value goes straight
            // to 99.
            const int percent = rows_ > 0 ? static_cast<int>(99 * done / rows_) : 99;
            // exchange() stores the new value and returns the old one, so a report goes out only
            // when the whole percentage has changed.
            if (percent != percent_.exchange(percent)) report();
        }
        const bool ok = w.close() && !w.failed();
        // The file is closed first, since it is then either renamed or deleted. commit_part() is
        // reached only when there was no stop and no write error, and a result other than 0 counts
        // as a failed write.
        if (stopped() || !ok || commit_part(path_) != 0) {
            discard_part(path_);
            // A stop leaves error_ empty, which is how finish() tells it from a failure.
            if (!stopped()) error_ = "Could not write " + path_;
            return;
        }
        percent_ = 100;
        // Reached only after the rename succeeded. Every earlier exit leaves it false, and
        // finish() then treats the export as not done.
        ended_ = true;
    }

    void show(Workbench& wb) override { set_control_value(wb.controls, ctl::save_data_progress_bar, percent_.load()); }

    void finish(Workbench& wb) override {
        ControlModel& c = wb.controls;
        set_control_visible(c, ctl::stop_export_button, false);
        if (!ended_) {
            set_control_value(c, ctl::save_data_progress_bar, 0);
            if (!error_.empty()) wb.prompts().message(error_, "Export windows", MessageIcon::Warning);
            else wb.prompts().message("GPS windows export stopped: " + path_ + " was not written.");
            return;
        }
        // The white lines end around the last fix written, as stepping through the fixes leaves them.
        if (!windows_.empty()) {
            c.set_text(ctl::gps_ptp_current, std::to_string(windows_.back().fix));
            gps_ptp_display_data(wb);
        }
        files_created(wb, path_);
        c.set_text(ctl::save_filename, path_);
        if (c.checked(ctl::confirms)) wb.prompts().message("File created: " + path_);
        // The number in the file name moves on only after success, so a stopped or failed export
        // can be repeated under the same name.
        raise_export_counter(wb);
    }

private:
    const SaveInputs in_;
    const ExportMirrors mirrors_;
    TextTableSetup setup_;
    const std::vector<FixWindow> windows_;
    const std::string path_;
    const bool multisession_;
    std::int64_t rows_ = 0;
    // Atomic because run() writes it on the worker while show() reads it for the bar.
    std::atomic<int> percent_{0};
    // A plain string without a lock, so it may be read only once run() has returned.
    std::string error_;
    std::atomic<bool> ended_{false};
};

}  // namespace

void gps_export_windows_Click(Workbench& wb) {
    ControlModel& c = wb.controls;
    GpsState& g = wb.gps;
    const std::int64_t T = wb.store.target_events;
    if (T <= 0 || wb.store.graph_data.empty()) {
        wb.prompts().message("No data loaded to save.");
        return;
    }
    // Checked before any control is changed, so pressing the button during a running export leaves
    // its settings alone.
    if (wb.loop.long_step) {
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        return;
    }
    // The split's range is taken from the boxes, with 1 and the table's fix count standing in for
    // text that is not a number.
    g.gps_ptp_loaded_start_val = parse_int_or(control_text(c, ctl::gps_ptp_loaded_start), 1);
    g.gps_ptp_loaded_stop_val = parse_int_or(control_text(c, ctl::gps_ptp_loaded_stop), static_cast<int>(g.table.GPS_coords));
    // These boxes are set before save_inputs_from_controls() reads them, so the export gets the
    // window-style choices whatever the user had ticked.
    for (ControlId off : {ctl::output_raw_cb, ctl::save_undersample_cb, ctl::save_split_cb})
        c.set_checked(off, false);
    for (ControlId on : {ctl::save_between_white_lines_cb, ctl::extremes_cb})
        c.set_checked(on, true);
    const std::string name = control_text(c, ctl::split_filename);
    const std::string counter = control_text(c, ctl::split_counter);
    // A name of trip and a counter of 3 give "trip_GPS windows_3.txt" before safe_name_part() is
    // applied.
    const std::string shown = safe_name_part(name + "_GPS windows_" + counter + ".txt");
    const std::string path = join_in_folder(control_text(c, ctl::textBox3), shown);
    SaveInputs in = save_inputs_from_controls(wb);
    sync_save_params(c, wb.mirrors, in.gps);
    if (!confirm_overwrite(wb, path, shown)) return;

    int r0 = parse_int_or(control_text(c, ctl::gps_window_range_start), g.gps_ptp_loaded_start_val);
    int r1 = parse_int_or(control_text(c, ctl::gps_window_range_stop), g.gps_ptp_loaded_stop_val);
    // The requested range is cut to the fixes of the split and written back, so the boxes show
    // what is exported. With 10 to 50 loaded, a request for 5 to 60 becomes 10 to 50.
    r0 = std::max(r0, g.gps_ptp_loaded_start_val);
    r1 = std::min(r1, g.gps_ptp_loaded_stop_val);
    set_control_text(c, ctl::gps_window_range_start, std::to_string(r0));
    set_control_text(c, ctl::gps_window_range_stop, std::to_string(r1));

    // The blocks, as stepping from fix to fix places the visible window: around the first sample
    // carrying the fix's number, `gps_ptp_window` samples wide; a fix the split does not hold has
    // no window and its block stays empty. One pass over the fix numbers finds them all.
    const std::int64_t width = std::max(parse_int_or(control_text(c, ctl::gps_ptp_window), 1000), 1);
    const std::int32_t* c19 = wb.store.channel(19);
    // Blocks carry the numbers r0 + 1 to r1: with r0 = 10 and r1 = 13 they are 11, 12 and 13. For
    // an empty range last becomes first - 1, which makes the vector below zero entries long
    // instead of giving it a negative size.
    const int first = std::max(r0 + 1, 1), last = std::max(r1, first - 1);
    std::vector<std::int64_t> at(static_cast<std::size_t>(last - first + 1), -1);
    for (std::int64_t i = 0; i < T; ++i) {
        const std::int32_t f = c19[i];
        // Entry f - first holds the first sample with fix f. The < 0 test keeps later samples of
        // the same fix from overwriting it.
        if (f >= first && f <= last && at[static_cast<std::size_t>(f - first)] < 0) at[static_cast<std::size_t>(f - first)] = i;
    }
    std::vector<FixWindow> windows;
    std::int32_t* saved = wb.store.channel(46);
    for (int fix = r0; fix < r1; ++fix) {
        const int number = fix + 1;
        const std::int64_t s = number >= first && number <= last ? at[static_cast<std::size_t>(number - first)] : -1;
        std::int64_t L = 0, R = 0;
        if (s >= 0) {
            // The same arithmetic as in gps_ptp_place_window(); change both together, or the
            // exported rows will no longer agree with the window shown while stepping.
            L = std::max<std::int64_t>(0, s - width / 2);
            R = std::min<std::int64_t>(T - 1, s + width / 2);
            if (R <= L) R = std::min<std::int64_t>(T - 1, L + 1);
        }
        windows.push_back({number, L, R});
        // Every exported sample is marked saved before the rows are written.
        for (std::int64_t i = L; i < R; ++i) saved[i] = 255;
    }
    // The view shows the last window, as after stepping to the last fix.
    if (r0 < r1) {
        c.set_text(ctl::gps_ptp_current, std::to_string(r1));
        gps_ptp_display_data(wb);
    }

    // The input and mirror pointers are not set here; the GpsWindowsExport constructor points them
    // at its own copies.
    TextTableSetup setup;
    setup.store = &wb.store;
    setup.extended = c.checked(ctl::save_extended_cb);
    setup.o = export_split_first_sample(wb, in);
    setup.file_name_cell = control_text(c, ctl::save_file_name_tb);
    set_control_value(c, ctl::save_data_progress_bar, 0);
    // Shown before the step starts and hidden again in finish(), however the export ends.
    set_control_visible(c, ctl::stop_export_button, true);
    set_control_enabled(c, ctl::stop_export_button, true);
    start_long_step(wb, std::make_shared<GpsWindowsExport>(wb, in, setup, std::move(windows), path));
}

// ---- "Save GPS" -----------------------------------------------------------------------------

void export_gps_datafiles(Workbench& wb, bool increment) {
    ControlModel& c = wb.controls;
    const GpsTable& t = wb.gps.table;
    const std::string folder = control_text(c, ctl::textBox3);
    const GpsExportNames names = gps_export_names(control_text(c, ctl::split_filename), control_text(c, ctl::split_counter));
    // Only fixes read from a raw file are written back as raw; the other three files are made for
    // every kind.
    const bool raw = t.kind == GpsFileKind::Raw;
    const std::string txt = join_in_folder(folder, names.txt), csv = join_in_folder(folder, names.csv);
    const std::string rawp = join_in_folder(folder, names.raw), kml = join_in_folder(folder, names.kml);
    std::vector<std::string> targets = {txt, csv, kml};
    if (raw) targets.push_back(rawp);
    // Asked when any of the files exists: No leaves every one of them as it was.
    if (!ask_overwrite_any(wb, targets, "Overwrite existing gps files? (" + txt + ", txt, kml, raw)")) return;
    const std::int32_t count = parse_int_or(control_text(c, ctl::number_GPS), 0);
    // Raw-file fixes carry no date: the comma file gives them the days they lie on in the
    // recording, so that it reads back as a GPS comma file.
    std::vector<std::int64_t> fix_days;
    // The index knows the day of each fix even when the file did not, so it is built here if no
    // sync has done so yet.
    if (!t.dated()) {
        ensure_index(wb);
        fix_days.reserve(wb.gps.index.key_of_fix.size());
        // A key counts seconds, so dividing by 86400 leaves the day number: 172805 gives day 2,
        // five seconds past midnight. Flooring keeps a key before day 0 on its own day, with -1
        // giving day -1 and not 0.
        for (const std::int64_t key : wb.gps.index.key_of_fix) fix_days.push_back(floor_div(key, 86400));
    }
    std::string error;
    // The first write that fails ends the chain, and its text is the one shown. Files written
    // before it stay in place.
    bool ok = write_file_replacing(txt, gps_text_listing(t), error) && write_file_replacing(csv, gps_comma_file(t, fix_days), error);
    if (ok && raw) {
        const std::vector<std::uint8_t> bytes = gps_raw_file(t, count);
        ok = write_file_replacing(rawp, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    }
    if (ok) ok = write_file_replacing(kml, gps_kml_track(t), error);
    if (!ok) {
        wb.prompts().message(error, "Save GPS", MessageIcon::Warning);
        return;
    }
    if (c.checked(ctl::confirms)) wb.prompts().message("GPS files saved. Please check.");
    if (increment) raise_export_counter(wb);
    files_created(wb, txt);
}

// ---- Pipeline ------------------------------------------------------------------------------

void install_gps_pipeline_steps(PipelineHooks& h) {
    // The order is index, full sync, split sync, velocities, linking, each step using what the one
    // before it left behind. Fixes that were neither preloaded nor synced before are left alone.
    h.gps_synchronise = [](Workbench& wb) {
        GpsState& g = wb.gps;
        if (!g.gps) return;
        // A preloaded file is put onto the first split of its logger file; later splits repeat it.
        if (g.gps_data_preloaded || g.gps_resync_done) {
            g.index_built = false;  // undated fixes count days from this file's first sample
            // The full result covers the whole recording, so it is kept from split to split;
            // sync_gps_data() just takes the new split's slice from it.
            if (!g.gps_full_sync_done) sync_total_gps(wb);
            sync_gps_data(wb);
            calculate_gps_mean_vel(wb);
            link_gps_data(wb);
        }
    };
    h.forget_gps = forget_gps;
}

}  // namespace vekt
