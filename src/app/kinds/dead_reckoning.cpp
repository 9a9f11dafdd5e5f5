#include "app/kinds/dead_reckoning.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <new>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "app/common/workbench.h"
#include "app/kinds/menu_wheel_rows.h"
#include "app/channels/channel_settings.h"
#include "annotate/bookmark_table.h"
#include "controls/number_text.h"
#include "input/clock.h"
#include "app/common/tracking_slot.h"
#include "app/tracks/gps_actions.h"
#include "app/kinds/dr_scene_labels.h"
#include "app/kinds/turning_point_actions.h"
#include "channels/pressure_edges.h"
#include "export/gps_export.h"
#include "app/export/batch_export.h"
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
    if (z.kind != VisKind::DeadReckoning) return;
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
    if (v < 0 || v >= wb.vis.myVizCreated || wb.vis.myViz[static_cast<std::size_t>(v)].kind != VisKind::DeadReckoning) return -1;
    return v;
}

}  // namespace

void create_dead_reckoned_arrays_new_vis(Workbench& wb, int v) {
    Visualisation* const slot = tracking_slot(wb, v, VisKind::DeadReckoning);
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
    if (v < 0 || v >= wb.vis.myVizCreated || wb.vis.myViz[static_cast<std::size_t>(v)].kind != VisKind::DeadReckoning) return;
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
        if (wb.vis.myViz[static_cast<std::size_t>(v)].kind == VisKind::DeadReckoning) create_dead_reckoned_arrays_new_vis(wb, v);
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

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

bool gps_present(Workbench& wb, int) { return wb.gps.gps && wb.gps.table.GPS_coords > 0; }
bool height_mode_3(Workbench& wb, int v) { return menu_slot(wb, v).dr_settings.dr_height_mode == 3; }
bool colour_by_channel(Workbench& wb, int v) { return menu_slot(wb, v).colour_by_channel; }
bool one_colour(Workbench& wb, int v) { return !menu_slot(wb, v).colour_by_channel; }
bool gps_and_track_white_line(Workbench& wb, int v) { return gps_present(wb, v) && menu_slot(wb, v).dr_track_white_line; }
void dr_rebuild(Workbench& wb, int v) { create_dead_reckoned_arrays_new_vis(wb, v); }
// The terrain mesh follows its sub-sampling once an elevation grid is loaded.
void elevation_rebuild(Workbench& wb, int) {
    GpsDisplayState& d = wb.gps_display;
    if (d.elevation.elevation_data_loaded)
        create_elevation_matrix(d.elevation, d.elevation_sub_sample, d.elev_vertices, d.elev_vertices_col);
}
void turning_points_rebuild(Workbench& wb, int v) {
    if (!menu_slot(wb, v).turning_points_shown) return;
    calculate_turning_point_data(wb);
    dr_rebuild(wb, v);
}
double aspect_ratio(Workbench& wb, int) { return wb.base.view.elevation_aspect_ratio; }
void set_aspect_ratio(Workbench& wb, int, double x) { wb.base.view.elevation_aspect_ratio = x; }
double sub_sample(Workbench& wb, int) { return wb.gps_display.elevation_sub_sample; }
void set_sub_sample(Workbench& wb, int, double x) { wb.gps_display.elevation_sub_sample = static_cast<std::int32_t>(x); }
double turn_threshold(Workbench& wb, int) { return wb.derived.turning.turning_point_angle_threshold; }
void set_turn_threshold(Workbench& wb, int, double x) { wb.derived.turning.turning_point_angle_threshold = x; }
// The backing of the track: every event flips its second switch and takes the next of its five
// levels, whichever way the wheel turns.
void backing(Workbench& wb, int v, int) {
    Visualisation& z = menu_slot(wb, v);
    z.dr_backing_2 = !z.dr_backing_2;
    z.dr_backing_level = (z.dr_backing_level + 1) % 5;
}
// The compass heading correction, degrees, kept in the orientation page's "Compass offset" box:
// by the sensitivity while that is below 10, else ten degrees an event; counted round 0 .. 360.
// The heading follows, and every dead-reckoned track is built again with it.
void compass_correction(Workbench& wb, int, int s) {
    const double ms = pointer_sensitivity(wb);
    // A box that holds no number counts as 1, as the wheel's other boxes do.
    const double old = parse_double_or(wb.controls.text(ctl::orientation_scene_QM_compass_offset_tb), 1.0);
    const double change = ms < 10 ? std::trunc(ms * s / 3.0) : (s >= 0 ? 10.0 : -10.0);
    double x = std::fmod(old + change, 360.0);
    if (x < 0) x += 360.0;
    wb.controls.set_text(ctl::orientation_scene_QM_compass_offset_tb, number_text(x));
    apply_heading_correction_change(wb);
    for (int i = 0; i < wb.vis.myVizCreated; ++i)
        if (menu_slot(wb, i).kind == VisKind::DeadReckoning) dr_rebuild(wb, i);
}
// The split a whole-file run carries the track to: from the loaded split to the file's last.
void export_split(Workbench& wb, int v, int s) {
    Visualisation& z = menu_slot(wb, v);
    const double lo = wb.split.split_loaded_tb_value;
    const double hi = std::max<double>(static_cast<double>(wb.split.number_of_splits_in_file), lo);
    const double x = std::trunc(z.dr_export_split + pointer_sensitivity(wb) * s / 3.0);
    z.dr_export_split = static_cast<std::int32_t>(std::clamp(x, lo, hi));
}

constexpr MenuWheelRow wheel_rows[] = {
    {"which_3d_dr_pitch_offset_ready", MenuMods::Any, "pitch offset", MenuWheelStep::Add, 1, 3, true, false, -wheel_inf, wheel_inf,
     false, MENU_TRACK_FIELD(dr_pitch_offset_degrees), dr_rebuild, slot_tracking, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::None, "depth mode pitch threshold", MenuWheelStep::Add, 1, 3,
     false, false, 0, wheel_inf, false, MENU_TRACK_FIELD(dr_mode3_pitch_threshold), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::ShiftNoCtrlAlt, "metres per bar", MenuWheelStep::Add, 1, 300,
     false, false, -wheel_inf, wheel_inf, false, MENU_TRACK_FIELD(dr_metres_per_bar), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::ShiftAltNoCtrl, "metres per bar, ten times", MenuWheelStep::Add,
     10, 300, false, false, -wheel_inf, wheel_inf, false, MENU_TRACK_FIELD(dr_metres_per_bar), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::Ctrl, "depth mode look-ahead", MenuWheelStep::Add, 1, 3, false,
     true, 1, 100, false, MENU_TRACK_FIELD(dr_mode3_lookahead), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_vedba_limit_ready", MenuMods::Any, "VeDBA limit", MenuWheelStep::Add, 1, 300, true, false, 0, 10,
     false, MENU_TRACK_FIELD(dr_vedba_limit_value), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_cont_calc_and_export_to_split_ready", MenuMods::Any, "last split of the whole-file run",
     MenuWheelStep::Custom, 0, 1, true, true, 0, 0, false, nullptr, nullptr, nullptr, nullptr, export_split},
    {"which_3d_dr_gps_stepping_ready", MenuMods::Any, "GPS stepping", MenuWheelStep::Add, 1, 3, true, true, 1, 86400,
     false, MENU_TRACK_FIELD(dr_gps_stepping), dr_rebuild, gps_present, nullptr},
    {"which_3d_dr_wind_vector_ready", MenuMods::Any, "wind factor", MenuWheelStep::Add, 1, 3, true, false, 1.0, wheel_inf,
     false, MENU_TRACK_FIELD(dr_wind_factor), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_gps_ground_truth_marked_events_ready", MenuMods::Any, "ground-truth marked event",
     MenuWheelStep::Add, 1, 3, true, true, 1, 10, false, MENU_TRACK_FIELD(dr_truth_marked_event), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_DEM_ready", MenuMods::Ctrl, "elevation aspect ratio", MenuWheelStep::Add, 1, 300, false, false, 0.1,
     9.0, false, aspect_ratio, set_aspect_ratio, elevation_rebuild, nullptr, nullptr},
    {"which_3d_dr_DEM_ready", MenuMods::NoCtrl, "elevation sub-sampling", MenuWheelStep::Add, 1, 3, true, true, 1, 200,
     false, sub_sample, set_sub_sample, elevation_rebuild, nullptr, nullptr},
    {"which_3d_dr_kml_export_ready", MenuMods::None, "KML pseudo altitude", MenuWheelStep::Add, 10, 3, false, true,
     -wheel_inf, wheel_inf, false, MENU_SLOT_FIELD(dr_pseudo_altitude), nullptr, nullptr, nullptr},
    {"which_3d_dr_kml_export_ready", MenuMods::CtrlNoShift, "KML pseudo altitude, hundreds", MenuWheelStep::Add, 100, 3,
     false, true, -wheel_inf, wheel_inf, false, MENU_SLOT_FIELD(dr_pseudo_altitude), nullptr, nullptr, nullptr},
    {"which_3d_dr_kml_export_ready", MenuMods::ShiftAny, "KML option", MenuWheelStep::Toggle, 0, 1, false, false, 0, 1,
     false, MENU_SLOT_FIELD(dr_kml_export), nullptr, nullptr, nullptr},
    {"which_3d_dr_turning_points_ready", MenuMods::NoShift, "turning-point angle", MenuWheelStep::Add, 1, 3, false,
     true, 10, 80, false, turn_threshold, set_turn_threshold, turning_points_rebuild, nullptr, nullptr},
    {"which_3d_glyph_ready", MenuMods::Any, "glyph size", MenuWheelStep::Add, 1, 3, true, true, 1, 50, false,
     MENU_SLOT_FIELD(glyph_size), nullptr, nullptr, nullptr},
    {"which_3d_dr_backing_ready", MenuMods::NoCtrl, "backing level", MenuWheelStep::Custom, 0, 1, false, true, 0, 4,
     true, nullptr, nullptr, nullptr, nullptr, backing},
    {"which_3d_dr_show_stack_ready", MenuMods::NoCtrl, "height is VeDBA", MenuWheelStep::Add, 1, 3, false, true, 0, 1,
     true, MENU_SLOT_FIELD(dr_height_is_vedba), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_show_stack_ready", MenuMods::Ctrl, "stack step", MenuWheelStep::Add, -10, 1, true, true, 10, wheel_inf,
     false, MENU_SLOT_FIELD(dr_stack_step), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_colour_by_alt_ready", MenuMods::Any, "colour by altitude", MenuWheelStep::Add, -1, 3, false, true, 0,
     6, true, MENU_SLOT_FIELD(dr_colour_by_alt), dr_rebuild, colour_by_channel, nullptr},
    {"which_3d_dr_colour_by_alt_ready", MenuMods::Any, "one colour", MenuWheelStep::Add, 3, 1, true, true, 0, 999,
     false, MENU_SLOT_FIELD(mono_colour), dr_rebuild, one_colour, nullptr},
    {"which_3d_dr_correction_hairs_ready", MenuMods::None, "correction hair length", MenuWheelStep::Add, 1, 300, false,
     false, -wheel_inf, wheel_inf, false, MENU_SLOT_FIELD(dr_correction_hair_length), dr_correction_hairs_new_vis, nullptr, nullptr},
    {"which_3d_dr_correction_hairs_ready", MenuMods::AltNoShift, "correction hairs", MenuWheelStep::Toggle, 0, 1,
     false, false, 0, 1, false, MENU_SLOT_FIELD(dr_correction_hairs_b), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_scale_bar_ready", MenuMods::Any, "scale bar length", MenuWheelStep::Add, 1, 30, false, false, 0.2, 4,
     false, MENU_SLOT_FIELD(dr_scale_bar_length), nullptr, nullptr, nullptr},
    {"which_3d_dr_ground_grid_ready", MenuMods::Any, "ground grid intensity", MenuWheelStep::Add, 1, 90, true, false, 0,
     1, false, MENU_SLOT_FIELD(dr_ground_grid_intensity), nullptr, nullptr, nullptr},
    {"which_3d_dr_gps_overlay_colour_ready", MenuMods::Any, "GPS overlay colour", MenuWheelStep::Add, 1, 90, true,
     false, 0, 1, false, MENU_SLOT_FIELD(dr_gps_overlay_colour), dr_rebuild, gps_present, nullptr},
    {"which_3d_dr_gps_line_thickness_ready", MenuMods::None, "GPS overlay point size", MenuWheelStep::Add, 1, 3, false,
     true, 1, 10, false, MENU_SLOT_FIELD(dr_gps_point_size), nullptr, gps_present, nullptr},
    {"which_3d_dr_gps_line_thickness_ready", MenuMods::Ctrl, "GPS overlay thick line", MenuWheelStep::Toggle, 0, 1,
     false, false, 0, 1, false, MENU_SLOT_FIELD(dr_gps_line_thickness), nullptr, gps_and_track_white_line, nullptr},
    {"which_3d_dr_gps_line_thickness_ready", MenuMods::ShiftNoCtrl, "GPS overlay line width", MenuWheelStep::Add, 1,
     300, false, false, -0.5, 0.5, false, MENU_SLOT_FIELD(dr_gps_line_width), dr_rebuild, gps_present, nullptr},
    {"which_3d_dr_compass_heading_correction_value_ready", MenuMods::Any, "compass heading correction",
     MenuWheelStep::Custom, 0, 1, true, false, 0, 360, true, nullptr, nullptr, nullptr, nullptr, compass_correction},
    {"which_3d_dr_vertical_scale_ready", MenuMods::Any, "vertical scale", MenuWheelStep::Add, 1, 3, true, true, 0, 100,
     false, MENU_SLOT_FIELD(dr_vertical_scale), dr_rebuild, nullptr, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> dead_reckoning_wheel_rows() { return wheel_rows; }

}  // namespace vekt
