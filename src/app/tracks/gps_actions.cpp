#include "app/tracks/gps_actions.h"

#include <algorithm>
#include <atomic>
#include <charconv>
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

#include "annotate/bookmark_table.h"
#include "controls/number_text.h"
#include "input/clock.h"
#include "app/common/tracking_slot.h"
#include "app/common/view_requests.h"
#include "app/tracks/dr_scene_labels.h"
#include "app/tracks/gps_display_actions.h"
#include "app/common/long_step.h"
#include "app/common/workbench.h"
#include "channels/pressure_edges.h"
#include "export/gps_export.h"
#include "app/export/save.h"
#include "app/export/batch_export.h"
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
#include "app/common/pipeline_hooks.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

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
        return gps_sample_key(2000 + c.year, c.month, std::max<int>(1, c.day), c.hour * 3600 + c.minute * 60 + c.second);
    };
    return undated_gps_first_day(wb.gps.table, key(0), key(n - 1));
}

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
    if (!g.gps_full_sync_done || T <= 0) {
        g.gps_full_sync_gps_number_split.clear();
        return;
    }
    g.gps_full_sync_gps_number_split.resize(static_cast<std::size_t>(T));
    const std::int64_t first = split_start(wb.split, std::max(wb.split.split_loaded_tb_value, 1));
    g.full.fill(first, g.gps_full_sync_gps_number_split);
}

// The shortest text that reads back as exactly v, so a limit box holding an extreme keeps it.
std::string exact_text(double v) {
    char buf[40];
    for (int digits = 10; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

void show_fix_count(Workbench& wb) {
    ControlModel& c = wb.controls;
    const GpsState& g = wb.gps;
    set_control_text(c, ctl::number_GPS, std::to_string(g.table.GPS_coords));
    for (ControlId bar : {ctl::GPS_left, ctl::GPS_right, ctl::GPS_slide, ctl::gps_ptp_slider})
        c.set_range(bar, 0, static_cast<int>(std::max<std::int64_t>(g.table.GPS_coords - 1, 0)));
    c.set_value(ctl::GPS_right, static_cast<int>(std::max<std::int64_t>(g.table.GPS_coords - 1, 0)));
    c.set_value(ctl::GPS_slide, static_cast<int>(g.table.GPS_coords / 2));
    // The coordinate-limit boxes start at the track's extremes, so "Apply GPS filter" keeps
    // everything until the user narrows them.
    const GpsTable& t = g.table;
    set_control_text(c, ctl::gps_long_min_lim_val_tb, exact_text(t.min_long));
    set_control_text(c, ctl::gps_long_max_lim_val_tb, exact_text(t.max_long));
    set_control_text(c, ctl::gps_lat_min_lim_val_tb, exact_text(t.min_lat));
    set_control_text(c, ctl::gps_lat_max_lim_val_tb, exact_text(t.max_lat));
}

}  // namespace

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
    g.import_gps_type = std::clamp(choice.filter_index + 1, 1, 3);
    std::string bytes;
    if (!read_whole_file(choice.path, bytes)) {
        wb.prompts().message("Could not read the GPS file " + choice.path, "GPS", MessageIcon::Warning);
        return false;
    }
    GpsTable table;
    GpsReadReport rep;
    if (g.import_gps_type == 1) {
        rep = read_gps_raw_file(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), table);
    } else {
        rep = read_gps_comma_text(bytes, g.import_gps_type == 3, table);
    }
    set_control_text(c, ctl::gps_resample_tb, std::to_string(rep.rejected_lines.size()));
    if (!rep.message.empty()) wb.prompts().message(rep.message, "GPS", rep.ok ? MessageIcon::Information : MessageIcon::Warning);
    if (!rep.ok || table.GPS_coords <= 0) return false;

    g.table = std::move(table);
    g.index_built = false;
    g.gps = g.gps_transfer = true;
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

void load_gps_raw_file_Click(Workbench& wb) {
    wb.gps.new_load_gps_button = false;
    if (!pre_load_gps_data(wb)) return;
    ControlModel& c = wb.controls;
    c.set_enabled(ctl::load_gps_raw_file, false);
    c.set_text(ctl::load_gps_raw_file, "GPS data loaded");
}

void load_new_gps_button_Click(Workbench& wb) {
    GpsState& g = wb.gps;
    if (g.gps) return;
    g.new_load_gps_button = true;
    const bool read = pre_load_gps_data(wb);
    g.new_load_gps_button = false;
    if (!read) return;
    ControlModel& c = wb.controls;
    g.gps_data_preloaded = false;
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
    if (!g.gps || wb.store.target_events <= 0 || wb.store.graph_data.empty()) return;
    ensure_index(wb);
    const std::int64_t p = std::max(wb.split.split_loaded_tb_value, 1);
    const std::int64_t s = split_start(wb.split, p);
    const std::int64_t E = wb.split.initial_events_per_file;
    const std::int64_t T = wb.store.target_events;
    const std::int64_t origin = wb.time.tdo_left_white_line_value;
    g.gps_resync_done = true;
    {
        c.set_enabled(ctl::save_gps_long_lat_alt, true);
        c.set_checked(ctl::save_gps_long_lat_alt, true);
    }
    if (origin >= s + E) return;
    const std::int64_t from = origin >= s ? origin - s : 0;
    const std::int64_t to = origin >= s ? std::min(E, T) : T;
    const GpsSplitSyncResult r = sync_gps_split(g.table, g.index, wb.store, from, to);
    g.gps_coord_counter = r.gps_coord_counter;
    if (r.matched_samples == 0) {
        const GpsTable& t = g.table;
        std::string why = "No GPS fix matches the dates and times of this split";
        if (t.dated() && t.GPS_coords > 0)
            why += ": the fixes run from " + date_text(t.day(0), t.month(0), t.year(0)) + " to " +
                   date_text(t.day(t.GPS_coords - 1), t.month(t.GPS_coords - 1), t.year(t.GPS_coords - 1));
        const ChannelStore& st = wb.store;
        if (T > 0)
            why += (t.dated() ? "," : ":") + std::string(" the split's samples from ") +
                   date_text(st.at(17, from), st.at(58, from), st.at(59, from)) + " to " +
                   date_text(st.at(17, std::max(from, to - 1)), st.at(58, std::max(from, to - 1)), st.at(59, std::max(from, to - 1)));
        set_control_text(c, ctl::gps_sync_label, why);
        if (wb.platform.console != nullptr) wb.platform.console->write_line(why);
    } else {
        set_control_text(c, ctl::gps_sync_label, "Sync complete");
    }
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
        c.set_range(ctl::gps_ptp_slider, g.gps_ptp_loaded_start_val, std::max(g.gps_ptp_loaded_start_val, g.gps_ptp_loaded_stop_val));
        c.set_value(ctl::gps_ptp_slider, g.gps_ptp_loaded_start_val);
    }
}

void link_gps_data(Workbench& wb) {
    GpsState& g = wb.gps;
    if (!g.gps_link_extremes || wb.store.target_events <= 0) return;
    const TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    const std::int32_t* c18 = wb.store.channel(18);
    const std::int32_t* c19 = wb.store.channel(19);
    g.gps_first_coord = g.gps_last_coord = 0;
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

void calculate_gps_mean_vel(Workbench& wb) {
    GpsState& g = wb.gps;
    if (!g.gps || wb.store.target_events <= 0) return;
    ensure_index(wb);
    const int step = std::clamp(parse_int_or(control_text(wb.controls, ctl::gps_vel_stepping_tb), 1), 1, 50);
    calculate_gps_mean_vel(g.table, g.index, wb.store, step);
    smooth_gps_vel(wb);
}

void smooth_gps_vel(Workbench& wb) {
    if (wb.store.target_events <= 0) return;
    const int w = std::clamp(parse_int_or(control_text(wb.controls, ctl::gps_mean_velocity_window_tb), 3), 3, 10000);
    smooth_gps_vel(wb.store, w);
    rebuild_dead_reckoning_slots(wb);
}

void sync_gps_button_actual(Workbench& wb) {
    ControlModel& c = wb.controls;
    c.set_enabled(ctl::gps_link_extremes_cb, true);
    sync_gps_data(wb);
    calculate_gps_mean_vel(wb);
    c.set_checked(ctl::gps_link_extremes_cb, true);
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
    const auto t0 = std::chrono::steady_clock::now();
    FileClock clock(wb.store);
    g.full = sync_total_gps(g.table, g.index, clock);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (console) {
        console->write_line("GPS full sync progress --> 100 %");
        console->write_line("Full GPS sync: " + std::to_string(ms) + " ms");
        console->write_line("End full GPS sync");
    }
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
    g.gps_last_coord = static_cast<std::int32_t>(std::max<std::int64_t>(g.table.GPS_coords - 1, 0));
    for (ControlId box : {ctl::gps_3dwindow_range_start, ctl::gps_window_range_start}) set_control_text(c, box, std::to_string(g.gps_first_coord));
    for (ControlId box : {ctl::gps_3dwindow_range_stop, ctl::gps_window_range_stop}) set_control_text(c, box, std::to_string(g.gps_last_coord));
    show_fix_count(wb);
    const bool split_synced = g.gps_resync_done, whole_synced = g.gps_full_sync_done;
    g.gps_full_sync_done = false;
    g.full = GpsFullSync{};
    g.gps_full_sync_gps_number_split.clear();
    if (split_synced) sync_gps_button_actual(wb);
    if (whole_synced) sync_total_gps(wb);
    create_gps_3d_array_data(wb);
}

double limit_box(const ControlModel& c, ControlId name) {
    return parse_double_or(control_text(c, name), 0.0);
}

}  // namespace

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
    GpsTable t = g.table;
    const std::int64_t kept = filter_gps_to_rectangle(t, lo_long, lo_lat, hi_long, hi_lat);
    if (kept == 0) {
        // An empty table would leave nothing to sync or draw: keep the fixes and say why.
        wb.prompts().message("No GPS fix lies inside the coordinate limits; the fixes are kept as they were.", "GPS",
                             MessageIcon::Warning);
        return;
    }
    if (Console* console = wb.platform.console) {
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
    GpsTable t = resample_gps_table(g.table);
    if (Console* console = wb.platform.console) {
        const GpsTable& a = g.table;
        const std::int64_t n = a.GPS_coords - 1;
        auto when = [&](std::int64_t i) {
            const std::int32_t s = a.gps_accum_time[static_cast<std::size_t>(i)];
            return date_text(a.day(i), a.month(i), a.year(i)) + " " + std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) +
                   ":" + std::to_string(s % 60);
        };
        console->write_line("Number of seconds from " + when(0) + " to " + when(n) + " = " + std::to_string(t.GPS_coords));
    }
    set_control_text(c, ctl::gps_resample_tb, std::to_string(t.GPS_coords));
    take_new_table(wb, std::move(t));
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
    if (fix >= c.state(ctl::gps_ptp_slider).minimum && fix <= c.state(ctl::gps_ptp_slider).maximum)
        c.set_value(ctl::gps_ptp_slider, fix);
    gps_ptp_display_data(wb);
}

}  // namespace

bool gps_ptp_place_window(Workbench& wb) {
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
            at = i;
            break;
        }
    if (at < 0) return false;
    // The visible window goes around the fix; the white lines stay inside it.
    TraceWindow& w = wb.traces.window;
    w.Left_extreme_value = std::max<std::int64_t>(0, at - width / 2);
    w.Right_extreme_value = std::min<std::int64_t>(T - 1, at + width / 2);
    if (w.Right_extreme_value <= w.Left_extreme_value) w.Right_extreme_value = std::min<std::int64_t>(T - 1, w.Left_extreme_value + 1);
    w.Centre_bar_value = w.Left_extreme_value + (w.Right_extreme_value - w.Left_extreme_value) / 2;
    const std::int64_t span = w.Right_extreme_value - w.Left_extreme_value;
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
    wb.loop.reset_graphics = true;
    if (!gps_ptp_place_window(wb)) return;
    request_view(wb, ViewRequest::WindowFromLeftBar);
    request_view(wb, ViewRequest::WhiteLinesOnSliders);
    request_view(wb, ViewRequest::MarkedEventShares);
    request_view(wb, ViewRequest::WhiteLineReadouts);
    rebuild_dead_reckoning_slots(wb);
    wb.requests.opengl_state_change = true;
    ++wb.requests.redraw_screen;
}

void gps_ptp_inc_Click(Workbench& wb) {
    const GpsState& g = wb.gps;
    int fix = parse_int_or(control_text(wb.controls, ctl::gps_ptp_current), 1);
    if (fix < g.gps_ptp_loaded_stop_val && fix < g.table.GPS_coords) ++fix;
    show_ptp_fix(wb, fix);
}

void gps_ptp_dec_Click(Workbench& wb) {
    const GpsState& g = wb.gps;
    int fix = parse_int_or(control_text(wb.controls, ctl::gps_ptp_current), 1);
    if (fix > g.gps_ptp_loaded_start_val && fix > 1) --fix;
    show_ptp_fix(wb, fix);
}

void gps_ptp_set_Click(Workbench& wb) { show_ptp_fix(wb, ptp_current_fix(wb)); }

void gps_ptp_window_set_Click(Workbench& wb) {
    ControlModel& c = wb.controls;
    int width = parse_int_or(control_text(c, ctl::gps_ptp_window), 1000);
    if (width < 1) width = 1000;
    c.set_text(ctl::gps_ptp_window, std::to_string(width));
    {
        const ControlState& s = c.state(ctl::gps_ptp_slider_window);
        c.set_value(ctl::gps_ptp_slider_window, std::clamp(width, s.minimum, s.maximum));
    }
    gps_ptp_display_data(wb);
}

namespace {

// One block of "Export windows": the fix it stands for and the split samples [L, R) written.
struct FixWindow {
    int fix = 0;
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
        setup_.in = &in_;
        setup_.mirrors = &mirrors_;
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
            if (stopped()) break;
            if (!multisession_) table.set_counter(0);
            // A fresh single-instance tracker for every window.
            table.restart_tracker();
            for (std::int64_t i = f.L; i < f.R; ++i) table.write_row(w, i);
            w.end_line();
            done += std::max<std::int64_t>(f.R - f.L, 0);
            const int percent = rows_ > 0 ? static_cast<int>(99 * done / rows_) : 99;
            if (percent != percent_.exchange(percent)) report();
        }
        const bool ok = w.close() && !w.failed();
        if (stopped() || !ok || commit_part(path_) != 0) {
            discard_part(path_);
            if (!stopped()) error_ = "Could not write " + path_;
            return;
        }
        percent_ = 100;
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
    std::atomic<int> percent_{0};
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
    if (wb.loop.long_step) {
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        return;
    }
    g.gps_ptp_loaded_start_val = parse_int_or(control_text(c, ctl::gps_ptp_loaded_start), 1);
    g.gps_ptp_loaded_stop_val = parse_int_or(control_text(c, ctl::gps_ptp_loaded_stop), static_cast<int>(g.table.GPS_coords));
    for (ControlId off : {ctl::output_raw_cb, ctl::save_undersample_cb, ctl::save_split_cb})
        c.set_checked(off, false);
    for (ControlId on : {ctl::save_between_white_lines_cb, ctl::extremes_cb})
        c.set_checked(on, true);
    const std::string name = control_text(c, ctl::split_filename);
    const std::string counter = control_text(c, ctl::split_counter);
    const std::string shown = safe_name_part(name + "_GPS windows_" + counter + ".txt");
    const std::string path = join_in_folder(control_text(c, ctl::textBox3), shown);
    SaveInputs in = save_inputs_from_controls(wb);
    sync_save_params(c, wb.mirrors, in.gps);
    if (!confirm_overwrite(wb, path, shown)) return;

    int r0 = parse_int_or(control_text(c, ctl::gps_window_range_start), g.gps_ptp_loaded_start_val);
    int r1 = parse_int_or(control_text(c, ctl::gps_window_range_stop), g.gps_ptp_loaded_stop_val);
    r0 = std::max(r0, g.gps_ptp_loaded_start_val);
    r1 = std::min(r1, g.gps_ptp_loaded_stop_val);
    set_control_text(c, ctl::gps_window_range_start, std::to_string(r0));
    set_control_text(c, ctl::gps_window_range_stop, std::to_string(r1));

    // The blocks, as stepping from fix to fix places the visible window: around the first sample
    // carrying the fix's number, `gps_ptp_window` samples wide; a fix the split does not hold has
    // no window and its block stays empty. One pass over the fix numbers finds them all.
    const std::int64_t width = std::max(parse_int_or(control_text(c, ctl::gps_ptp_window), 1000), 1);
    const std::int32_t* c19 = wb.store.channel(19);
    const int first = std::max(r0 + 1, 1), last = std::max(r1, first - 1);
    std::vector<std::int64_t> at(static_cast<std::size_t>(last - first + 1), -1);
    for (std::int64_t i = 0; i < T; ++i) {
        const std::int32_t f = c19[i];
        if (f >= first && f <= last && at[static_cast<std::size_t>(f - first)] < 0) at[static_cast<std::size_t>(f - first)] = i;
    }
    std::vector<FixWindow> windows;
    std::int32_t* saved = wb.store.channel(46);
    for (int fix = r0; fix < r1; ++fix) {
        const int number = fix + 1;
        const std::int64_t s = number >= first && number <= last ? at[static_cast<std::size_t>(number - first)] : -1;
        std::int64_t L = 0, R = 0;
        if (s >= 0) {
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

    TextTableSetup setup;
    setup.store = &wb.store;
    setup.extended = c.checked(ctl::save_extended_cb);
    setup.o = export_split_first_sample(wb, in);
    setup.file_name_cell = control_text(c, ctl::save_file_name_tb);
    set_control_value(c, ctl::save_data_progress_bar, 0);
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
    if (!t.dated()) {
        ensure_index(wb);
        fix_days.reserve(wb.gps.index.key_of_fix.size());
        for (const std::int64_t key : wb.gps.index.key_of_fix) fix_days.push_back(floor_div(key, 86400));
    }
    std::string error;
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

// ---- Dead reckoning ------------------------------------------------------------------------

namespace {

// The fixes laid over slot z's track: from the first to the last fix met in split samples
// [start, end), and two more, as longitude and latitude pairs.
std::vector<double> dr_overlay_fixes(const Workbench& wb, std::int64_t start, std::int64_t end) {
    const GpsTable& t = wb.gps.table;
    if (!wb.gps.gps || t.GPS_coords <= 0) return {};
    const std::int32_t* fix = wb.store.channel(19);
    std::int64_t first = 0, last = 0;
    for (std::int64_t i = start; i < end; ++i) {
        if (fix[i] <= 0) continue;
        if (first == 0) first = fix[i];
        last = fix[i];
    }
    if (first == 0) return {};
    last = std::min<std::int64_t>(last + 2, t.GPS_coords);
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(2 * (last - first + 1)));
    for (std::int64_t k = first - 1; k < last; ++k) {
        out.push_back(t.longitude(k));
        out.push_back(t.latitude(k));
    }
    return out;
}

// One hair per corrected segment (none without GPS fixes) from the track's points in the block.
void dr_hairs_into_slot(const Workbench& wb, const Visualisation& z, VisSlotBlocks& b) {
    const DrTrack& t = z.dr_track;
    DrSceneLayers& L = b.dr_layers;
    build_dr_correction_hairs(wb.gps.gps ? std::span<const DrSegment>(t.segments) : std::span<const DrSegment>{},
                              {b.new_3d_data_array.data(), b.new_3d_data_array.size()}, t.longitude.size(),
                              z.dr_correction_hair_length, L.dr_correction_hairs_3d, L.dr_correction_hairs_3d_colour);
}

// What slot z shows besides its track's points: the curtain, the height profile of its profile
// mode, the error graph and correction hairs of its corrected segments and, when asked, the VeDBA
// against the GPS speed at the fixes of [start, end).
void dr_layers_into_slot(Workbench& wb, const Visualisation& z, VisSlotBlocks& b, std::int64_t start, std::int64_t end) {
    const DrTrack& t = z.dr_track;
    const std::size_t n = t.longitude.size();
    DrSceneLayers& L = b.dr_layers;
    std::vector<double>& und = wb.traces.feeds.new_3d_undulation_array;
    if (std::cmp_not_equal(und.size(), wb.store.target_events)) create_new_3d_undulation_array(wb.store.target_events, wb.traces.feeds);
    if (b.new_3d_data_array_dr_stack.size() < 6 * n) b.new_3d_data_array_dr_stack.resize_zeroed(6 * n);
    if (b.new_3d_data_array_dr_stack_colour.size() < 8 * n) b.new_3d_data_array_dr_stack_colour.resize_zeroed(8 * n);
    // The curtain hangs to the floor of the scene, or for depths up to the surface.
    const double scale = z.dr_vertical_scale / 100.0;
    const double base = z.dr_settings.dr_3d && z.dr_settings.dr_height_mode == 3 ? scale : -scale;
    L.stack_count = build_dr_stack({b.new_3d_data_array.data(), b.new_3d_data_array.size()}, n, base, und, t.sample,
                                   {b.new_3d_data_array_dr_stack.data(), b.new_3d_data_array_dr_stack.size()},
                                   {b.new_3d_data_array_dr_stack_colour.data(), b.new_3d_data_array_dr_stack_colour.size()});
    const bool profile = z.dr_profile_mode == 1 || z.dr_profile_mode == 2;
    if (profile && b.new_3d_data_array_dr_height_map.size() < 4 * n) b.new_3d_data_array_dr_height_map.resize_zeroed(4 * n);
    if (profile && b.new_3d_data_array_dr_height_map_colour.size() < 6 * n) b.new_3d_data_array_dr_height_map_colour.resize_zeroed(6 * n);
    L.height_map_count = build_dr_height_profile(
        z.dr_profile_mode, t, und, {b.new_3d_data_array_dr_height_map.data(), b.new_3d_data_array_dr_height_map.size()},
        {b.new_3d_data_array_dr_height_map_colour.data(), b.new_3d_data_array_dr_height_map_colour.size()}, L.profile_min,
        L.profile_max);
    const bool gps = wb.gps.gps;
    L.error_graph = gps && z.dr_bearing_range_error_graph ? build_dr_error_graph(t.segments) : DrErrorGraph{};
    dr_hairs_into_slot(wb, z, b);
    const ChannelStore& st = wb.store;
    L.speed_plot = gps && z.dr_vedba_gps_speed
                       ? build_vedba_gps_speed_plot(st.channel_span(19), st.channel_span(111), st.channel_span(154), start, end,
                                                    z.dr_settings.dr_step_threshold[0], true)
                       : DrSpeedPlot{};
}

// Slot z's track as its scene: the points in the slot's block, coloured as the slot says.
void dr_scene_into_slot(Workbench& wb, Visualisation& z, std::int64_t start, std::int64_t end) {
    const auto v = static_cast<std::size_t>(&z - wb.vis.myViz.data());
    VisSlotBlocks& b = wb.vis.slot_blocks[v];
    const std::size_t n = z.dr_track.longitude.size();
    if (b.new_3d_data_array.size() < 3 * n) b.new_3d_data_array.resize_zeroed(3 * n);
    if (b.new_3d_data_colour_array.size() < 4 * n) b.new_3d_data_colour_array.resize_zeroed(4 * n);
    const std::vector<double> overlay = z.dr_overlay_gps ? dr_overlay_fixes(wb, start, end) : std::vector<double>{};
    const std::size_t fixes = overlay.size() / 2;
    if (b.new_3d_data_array_gps.size() < 3 * fixes) b.new_3d_data_array_gps.resize_zeroed(3 * fixes);
    if (b.new_3d_data_array_gps_colour.size() < 4 * fixes) b.new_3d_data_array_gps_colour.resize_zeroed(4 * fixes);
    ColourMapState& maps = wb.vis.colour_maps;
    if (maps.jet_array.size() < 3 * colourmap_steps) create_jet_colour_array(maps);
    DrSceneInputs in;
    in.track = &z.dr_track;
    in.overlay = overlay;
    in.flat = !z.dr_settings.dr_3d;
    in.vertical_scale = z.dr_vertical_scale / 100.0;
    in.colour_source = z.colour_by_channel ? dr_colour_channel(z.dr_colour_by_alt) : 0;
    if (in.colour_source != 0) in.colour_channel = wb.store.channel_span(in.colour_source);
    in.map = z.dynamic_colour && maps.colourmap_bank.size() >= 3 * colourmap_steps ? std::span<const double>(maps.colourmap_bank)
                                                                                    : std::span<const double>(maps.jet_array);
    in.mono_colour = z.mono_colour;
    in.overlay_grey = static_cast<float>(z.dr_gps_overlay_colour);
    in.use_fixed_box = z.dr_use_fixed_box;
    in.fixed_box = {z.dr_table_3[dr_fixed_box_entry], z.dr_table_3[dr_fixed_box_entry + 1],
                    z.dr_table_3[dr_fixed_box_entry + 2], z.dr_table_3[dr_fixed_box_entry + 3]};
    in.centralise = z.dr_centralise;
    b.dr_layers.scene_box = build_dr_scene(in, {b.new_3d_data_array.data(), b.new_3d_data_array.size()},
                                           {b.new_3d_data_colour_array.data(), b.new_3d_data_colour_array.size()},
                                           {b.new_3d_data_array_gps.data(), b.new_3d_data_array_gps.size()},
                                           {b.new_3d_data_array_gps_colour.data(), b.new_3d_data_array_gps_colour.size()});
    z.point_count = static_cast<std::int32_t>(n);
    // The slot's GPS block holds the overlay fixes; their count goes with the block.
    b.gps_scene.gps_coord_count = static_cast<std::int32_t>(fixes);
    dr_layers_into_slot(wb, z, b, start, end);
    dr_labels_into_slot(wb, z, b);
    wb.requests.opengl_state_change = true;
}

// The track of slot v over split samples [start, end) and the per-sample positions the text
// export writes in "DR Long", "DR Lat", "DR Alt". `handover` starts the track at the slot's
// handed-over position instead of its own start (a whole-file export carrying it on).
void build_dr_slot(Workbench& wb, Visualisation& z, std::int64_t start, std::int64_t end, bool handover) {
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    start = std::clamp<std::int64_t>(start, 0, T);
    end = std::clamp<std::int64_t>(end, start, T);
    DrSettings s = z.dr_settings;
    if (handover) {
        s.dr_start_longitude = z.dr_start_longitude;
        s.dr_start_latitude = z.dr_start_latitude;
        s.dr_start_height = z.dr_start_height;
        s.dr_inherit_last_gps = false;
    }
    DrChannels ch;
    ch.speed = st.channel_span(s.dr_smooth_raw_vedba ? 111 : 9);
    ch.heading = st.channel_span(69);
    ch.pitch = st.channel_span(67);
    ch.pressure = st.channel_span(32);
    // Height mode 3 reads the depth of every sample from the smoothed pressure, whose edges the
    // smoothing leaves at 0.
    std::vector<std::int32_t> depth_pressure;
    if (s.dr_3d && s.dr_height_mode == 3) {
        const std::int64_t edge = smoothed_pressure_edge(wb.mirrors.pressure_smoothing_slider_val, wb.derived.trace_rows.repeats(3), T);
        pressure_with_nearest_edges(ch.pressure, edge, depth_pressure);
        ch.pressure = depth_pressure;
    }
    ch.marked = st.channel_span(87);
    ch.fix_number = st.channel_span(19);
    build_dead_reckoned_track(s, ch, wb.gps.gps ? &wb.gps.table : nullptr, start, end, z.dr_track);
    z.dr_first_fix_offset = z.dr_track.sample.empty() ? 0 : static_cast<std::int32_t>(z.dr_track.sample.front() - start);
    // The per-sample columns keep what was stored last until the user stores this track.
    if (handover || z.dr_store_in_main_array) dr_main_array_and_transfer_long_lat_alt(wb, z);
    dr_scene_into_slot(wb, z, start, end);
}

}  // namespace

void dr_correction_hairs_new_vis(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated) return;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    if (z.kind != 11) return;
    dr_hairs_into_slot(wb, z, wb.vis.slot_blocks[static_cast<std::size_t>(v)]);
    wb.requests.opengl_state_change = true;
}

void dr_main_array_and_transfer_long_lat_alt(Workbench& wb, const Visualisation& z) {
    const std::int64_t T = wb.store.target_events;
    std::vector<double>& a = wb.exporting.new_3d_dr_array_export;
    try {
        a.assign(static_cast<std::size_t>(4 * T), 0.0);
        dr_track_to_samples(z.dr_track, a, T);
    } catch (const std::bad_alloc&) {
        a = {};
        wb.prompts().message("Memory allocation error:  new_3d_dr_array_export");
    }
}

void dr_clear_main_array(Workbench& wb) {
    std::vector<double>& a = wb.exporting.new_3d_dr_array_export;
    const auto T = static_cast<std::size_t>(std::max<std::int64_t>(wb.store.target_events, 0));
    a.resize(4 * T);
    for (std::size_t i = 0; i < T; ++i) {
        a[4 * i] = a[4 * i + 1] = 999.0;
        a[4 * i + 2] = a[4 * i + 3] = 0.0;
    }
}

namespace {

// The slot the continuous export carries, or -1.
int engaged_dr_slot(const Workbench& wb) {
    const int v = wb.vis.which_3d_engaged - 1;
    if (v < 0 || v >= wb.vis.myVizCreated || wb.vis.myViz[static_cast<std::size_t>(v)].kind != 11) return -1;
    return v;
}

}  // namespace

void create_dead_reckoned_arrays_new_vis(Workbench& wb, int v) {
    Visualisation* const slot = tracking_slot(wb, v, 11);
    if (slot == nullptr) return;
    Visualisation& z = *slot;
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    // While a whole-file export carries the track, the run builds it split by split itself.
    const ExportState& ex = wb.exporting;
    if (ex.dr_continuous_calc_export_to_split_x_running && ex.dr_continuous_export_economise_on_redraw_vis) return;
    const TraceWindow& w = wb.traces.window;
    std::int64_t start = w.Left_extreme_value, end = w.Right_extreme_value;
    if (z.jump_to_data) {
        const TraceWindow::Lines lines = w.white_line_samples();
        start = lines.first;
        end = lines.last;
    }
    start = std::clamp<std::int64_t>(start, 0, T);
    end = std::clamp<std::int64_t>(end, start, T);
    z.event_start = static_cast<std::int32_t>(start);
    z.event_end = static_cast<std::int32_t>(end);
    build_dr_slot(wb, z, start, end, false);
}

void dead_reckon_handover_split(Workbench& wb) {
    const int v = engaged_dr_slot(wb);
    if (v < 0 || wb.store.target_events <= 0) return;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    // The handed-over position belongs to the split's first sample of the run (the previous
    // split's last); the track steps on from the sample after it.
    build_dr_slot(wb, z, std::int64_t{z.event_start} + 1, std::int64_t{z.event_end} + 1, true);
}

void continuous_calc_and_export_to_split_x_dr(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated || wb.vis.myViz[static_cast<std::size_t>(v)].kind != 11) return;
    ExportState& ex = wb.exporting;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const std::int64_t T = wb.store.target_events;
    if (T <= 0 || wb.store.graph_data.empty()) {
        wb.prompts().message("Please load a data file first.");
        return;
    }
    if (wb.requests.load_and_save_all_data) {
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        return;
    }
    wb.vis.which_3d_engaged = v + 1;
    // The whole split in view, the track over it.
    TraceWindow& w = wb.traces.window;
    w.Left_extreme_value = 0;
    w.Right_extreme_value = T - 1;
    // The export writes the track's positions, split after split.
    z.dr_store_in_main_array = true;
    create_dead_reckoned_arrays_new_vis(wb, v);
    const std::int64_t quarter = wb.split.initial_events_per_file / 4;
    const std::int64_t r75 = std::min<std::int64_t>(3 * quarter, T - 1);
    const std::int64_t track_end = z.dr_track.sample.empty() ? -1 : z.dr_track.sample.back();
    if (track_end < r75) {
        wb.prompts().message(
            "Please ensure the end of the current dead-reckoned track is more than 75% through the split in order for its "
            "coordinates to be passed onto subsequent splits");
        return;
    }
    ex.dead_reckon_continuous_was_selected = true;
    ex.dr_continuous_calc_export_to_split_x_running = true;
    ex.dr_continuous_export_economise_on_redraw_vis = false;
    const std::int64_t lengths = std::max<std::int64_t>(1, wb.split.number_of_files);
    ex.dr_continuous_calc_export_to_split_x = static_cast<std::int32_t>(std::clamp<std::int64_t>(z.dr_export_split, 1, 2 * lengths - 1));
    const auto& a = wb.exporting.new_3d_dr_array_export;
    if (static_cast<std::int64_t>(a.size()) >= 4 * (r75 + 1)) {
        z.dr_handover_longitude = a[static_cast<std::size_t>(4 * r75)];
        z.dr_handover_latitude = a[static_cast<std::size_t>(4 * r75 + 1)];
        z.dr_handover_height = a[static_cast<std::size_t>(4 * r75 + 2)];
    }
    z.split_origin = wb.split.split_loaded_tb_value;
    ex.batch_hooks.dead_reckon_split = [](Workbench& wb2, std::int32_t) { dead_reckon_handover_split(wb2); };
    set_control_text(wb.controls, ctl::textBox15, "ac-");
    export_all_data_actual(wb);
    if (!wb.requests.load_and_save_all_data) {
        ex.dr_continuous_calc_export_to_split_x_running = false;
        ex.dead_reckon_continuous_was_selected = false;
    }
}

void rebuild_dead_reckoning_slots(Workbench& wb) {
    for (int v = 0; v < wb.vis.myVizCreated; ++v)
        if (wb.vis.myViz[static_cast<std::size_t>(v)].kind == 11) create_dead_reckoned_arrays_new_vis(wb, v);
}

namespace {
enum class DrFile { Kml, Comma, Corrections };

void write_dr_file(Workbench& wb, int v, DrFile kind) {
    if (v < 0 || v >= wb.vis.myVizCreated) return;
    ControlModel& c = wb.controls;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const std::string name = control_text(c, ctl::split_filename), counter = control_text(c, ctl::split_counter);
    const bool kml = kind == DrFile::Kml;
    const std::string file = kml ? dr_kml_name(name, counter)
                                 : (kind == DrFile::Comma ? dr_comma_name(name, counter) : dr_correction_name(name, counter));
    const std::string path = join_in_folder(control_text(c, ctl::textBox3), file);
    if (!ask_overwrite_any(wb, {path}, "Overwrite existing dead reckoned file? (" + name + (kml ? ", kml)" : ", csv)"))) return;
    const DrTrackView view{z.dr_track.longitude, z.dr_track.latitude, z.dr_track.height};
    const bool absolute = z.dr_settings.dr_altitude_metres || z.dr_kml_export;
    std::string bytes;
    switch (kind) {
        case DrFile::Kml: {
            // With the KML option on, at most one coordinate line every `dr_kml_thinning` points.
            const int every = z.dr_kml_export ? std::max(1, z.dr_kml_thinning) : 1;
            const std::vector<DrKmlLabel> labels = z.dr_show_bookmark_categories ? dr_track_bookmark_labels(wb, z) : std::vector<DrKmlLabel>{};
            bytes = dr_kml_track(view, every, absolute, labels, z.dr_pseudo_altitude);
            break;
        }
        case DrFile::Comma: bytes = dr_comma_track(view); break;
        case DrFile::Corrections: bytes = dr_correction_table(z.dr_track.segments, wb.gps.table); break;
    }
    std::string error;
    if (!write_file_replacing(path, bytes, error)) {
        wb.prompts().message(error, "Dead reckoning", MessageIcon::Warning);
        return;
    }
    files_created(wb, path);
}

}  // namespace

void export_dr_kml_data(Workbench& wb, int v) { write_dr_file(wb, v, DrFile::Kml); }
void export_dr_comma_data(Workbench& wb, int v) { write_dr_file(wb, v, DrFile::Comma); }
void export_dr_correction_data(Workbench& wb, int v) { write_dr_file(wb, v, DrFile::Corrections); }

// ---- Pipeline ------------------------------------------------------------------------------

void install_gps_pipeline_steps(PipelineHooks& h) {
    h.gps_synchronise = [](Workbench& wb) {
        GpsState& g = wb.gps;
        if (!g.gps) return;
        // A preloaded file is put onto the first split of its logger file; later splits repeat it.
        if (g.gps_data_preloaded || g.gps_resync_done) {
            g.index_built = false;  // undated fixes count days from this file's first sample
            if (!g.gps_full_sync_done) sync_total_gps(wb);
            sync_gps_data(wb);
            calculate_gps_mean_vel(wb);
            link_gps_data(wb);
        }
    };
    h.forget_gps = forget_gps;
}

}  // namespace vekt
