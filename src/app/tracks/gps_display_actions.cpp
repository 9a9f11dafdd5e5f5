/*
 * Ties the loaded GPS fixes to the terrain grid and the 3D view. The four coordinate-limit boxes
 * are the shared state: the scene fills them, a percentage can widen them, and the grid steps read
 * them back. A terrain file comes about in order: generate the grid, write the request files, turn
 * the reply into an elevation file, then preload that file. Loading it stops the scene from
 * overwriting the limit boxes and shifts the fix heights by the terrain's offset. The fix table
 * actions switch single fixes on or off and drop the disabled ones through replace_gps_table.
 */
#include "app/tracks/gps_display_actions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/tracks/gps_actions.h"
#include "app/common/workbench.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "input/elevation_files.h"
#include "input/gps_filter.h"
#include "platform/paths.h"
#include "vis/gps_display.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"

namespace vekt {

namespace {

constexpr const char* limits_page = "Coord limits";
constexpr const char* elevation_page = "Elevation";

// The shortest text that reads back as exactly v.
std::string exact(double v) { return exact_text(v, 10); }

// The order is a contract: minimum before maximum, longitude pair before latitude pair.
// grid_from_boxes and show_gps_scene_limits match it by index, and the percentage step finds a
// pair at 2 * pair and 2 * pair + 1.
constexpr ControlId limit_boxes[4] = {ctl::gps_long_min_lim_val_tb, ctl::gps_long_max_lim_val_tb, ctl::gps_lat_min_lim_val_tb,
                                    ctl::gps_lat_max_lim_val_tb};

// The grid from the limit and division boxes; false (with the user told which box) when one of
// them does not hold a usable number.
bool grid_from_boxes(Workbench& wb, ElevationLimits& g, bool need_lat_divisions) {
    ControlModel& c = wb.controls;
    double v[4] = {};
    for (int k = 0; k < 4; ++k)
        if (!control_number(c, limit_boxes[k], v[k])) {
            wb.prompts().message(std::string("Please check the coordinate limits: \"") + c.text(limit_boxes[k]) +
                                 "\" is not a number.", "Elevation grid", MessageIcon::Warning);
            return false;
        }
    // Reached once the four boxes have parsed, so a bad box leaves g as the caller passed it.
    g.long_min = v[0];
    g.long_max = v[1];
    g.lat_min = v[2];
    g.lat_max = v[3];
    // Text that is not a whole number becomes -1 and so fails the same test as a count below 1.
    const int dl = parse_int_or(control_text(c, ctl::divisions_long_tb), -1);
    const int da = parse_int_or(control_text(c, ctl::divisions_lat_tb), -1);
    if (dl < 1 || (need_lat_divisions && da < 1)) {
        wb.prompts().message("Please give the grid's divisions as whole numbers above 0.", "Elevation grid", MessageIcon::Warning);
        return false;
    }
    g.divisions_long = dl;
    // When the latitude count is not required, an unreadable or negative one is stored as 0.
    g.divisions_lat = std::max(da, 0);
    return true;
}

// gps_visualiser_reload_file writes this path and preload_elevation_data reads it, so folder and
// split name must be the same at both steps. A split name of run1 gives elev_run1_data_.csv.
std::string elevation_file_path(const Workbench& wb) {
    const ControlModel& c = wb.controls;
    return join_in_folder(control_text(c, ctl::textBox3), "elev_" + control_text(c, ctl::split_filename) + "_data_.csv");
}

// Binary mode keeps the bytes as they are on disk. An empty file counts as read and leaves out
// empty; false means the file did not open or the stream broke.
bool read_text(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

// Takes over the scales and extremes the GPS scene worked out, then shows the extremes in the
// boxes.
void show_gps_scene_limits(Workbench& wb, const GpsSceneResult& r) {
    GpsDisplayState& d = wb.gps_display;
    d.gps_long_fact = r.gps_long_fact;
    d.gps_lat_fact = r.gps_lat_fact;
    d.longitude_min = r.longitude_min;
    d.longitude_max = r.longitude_max;
    d.latitude_min = r.latitude_min;
    d.latitude_max = r.latitude_max;
    // The limit boxes follow the fixes unless a terrain grid fixes them.
    if (!d.elevation.elevation_data_loaded) {
        ControlModel& c = wb.controls;
        const double lim[4] = {r.longitude_min, r.longitude_max, r.latitude_min, r.latitude_max};
        constexpr ControlId shown[4] = {ctl::gps_long_min_val_tb, ctl::gps_long_max_val_tb, ctl::gps_lat_min_val_tb, ctl::gps_lat_max_val_tb};
        for (int k = 0; k < 4; ++k) {
            // Without a terrain grid each call replaces what these boxes held, including limits
            // typed by hand or widened by the percentage step. The exact text lets a later parse
            // give back the same numbers.
            set_control_text(c, limit_boxes[k], exact(lim[k]));
            set_control_text(c, shown[k], exact(lim[k]));
        }
    }
}

// Builds the arrays the fixes are drawn from: three coordinates per fix and four colour values per
// fix in each colour plane. Call it again whenever the fixes, the terrain offset or the
// environment colour map change.
void create_gps_3d_array_data(Workbench& wb) {
    const GpsTable& t = wb.gps.table;
    GpsDisplayState& d = wb.gps_display;
    // With no GPS loaded the count is 0, so the arrays below are emptied and hold no fixes from an
    // earlier file.
    const std::int64_t n = wb.gps.gps ? t.GPS_coords : 0;
    const auto u = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
    d.gps_3d_array.assign(3 * u, 0.0);
    // One plane for the plain colour plus one for each environment value. With 5 fixes a plane
    // takes 20 values.
    d.gps_3d_array_col.assign(4 * (gps_environ_planes + 1) * u, 0.0);
    // The marks of the environment search stay while the fixes stay the same.
    if (d.gps_inequalities_selected.size() != u) d.gps_inequalities_selected.assign(u, 0);
    // Without a loaded terrain the heights go in unshifted, whatever offset the elevation state
    // still holds.
    const double offset = d.elevation.elevation_data_loaded ? d.elevation.gps_all_altitude_addition_offset : 0.0;
    for (std::size_t i = 0; i < u; ++i) {
        d.gps_3d_array[3 * i] = t.longitude(static_cast<std::int64_t>(i));
        d.gps_3d_array[3 * i + 1] = t.latitude(static_cast<std::int64_t>(i));
        d.gps_3d_array[3 * i + 2] = t.height(static_cast<std::int64_t>(i)) - offset;
        // Plane 0: one file, colour by channel off: white, opaque.
        std::fill_n(d.gps_3d_array_col.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, 1.0);
    }
    // Without environment values only plane 0 is filled; the other planes stay at zero.
    if (!wb.gps.gps_environ_loaded || n <= 0) return;
    ColourMapState& maps = wb.vis.colour_maps;
    // A negative selection is treated as map 0.
    const int m = std::max(0, wb.controls.selected(ctl::gps_environ_col_combo));
    // Maps lie one after another in the bank, three values per step, so map 2 starts at 6 *
    // colourmap_steps.
    const std::size_t at = static_cast<std::size_t>(m) * colourmap_steps * 3;
    std::vector<double> map(colourmap_steps * 3, 0.0);
    // The bank serves choices past the built-in maps, and only if it holds the whole map, which
    // keeps the copy inside the array.
    if (at + map.size() <= maps.colourmap_bank_array.size() && m >= colourmap_builtin_maps) {
        std::copy_n(maps.colourmap_bank_array.begin() + static_cast<std::ptrdiff_t>(at), map.size(), map.begin());
    } else {
        // Built-in choices land here, and so does a choice the bank cannot supply; the latter is
        // clamped to the last built-in map.
        fill_builtin_colourmap(std::min(m, colourmap_builtin_maps - 1), map);
    }
    // Planes count from 1 because plane 0 is the plain colour, while names count from 0. A plane
    // without a name is skipped and stays at zero.
    for (int p = 1; p <= gps_environ_planes; ++p)
        if (!t.environ_names[static_cast<std::size_t>(p - 1)].empty()) create_environ_colourmap(t, p, map, 1.0, d.gps_3d_array_col);
}

// Moves each limit outwards by the given percentage of its range. With 10 percent, limits 10 and
// 20 become 9 and 21; a second press works from the new range of 12 and gives 7.8 and 22.2. Text
// that is not a number counts as 0 percent.
void gps_visualiser_percentage_increase(Workbench& wb) {
    ControlModel& c = wb.controls;
    const double pct = parse_double_or(control_text(c, ctl::gps_visualiser_percentage_increase_tb), 0.0);
    for (int pair = 0; pair < 2; ++pair) {
        double lo = 0, hi = 0;
        // A pair with an unreadable box is left alone without a message, and the other pair is
        // still widened.
        if (!control_number(c, limit_boxes[2 * pair], lo) || !control_number(c, limit_boxes[2 * pair + 1], hi)) continue;
        const double widen = (hi - lo) * pct / 100.0;
        c.set_text(limit_boxes[2 * pair], exact(lo - widen));
        c.set_text(limit_boxes[2 * pair + 1], exact(hi + widen));
    }
}

// Derives the latitude divisions from the longitude divisions so that grid cells are about as wide
// as they are high in degrees. The latitude box is therefore not required beforehand.
void gps_visualiser_generate_grid(Workbench& wb) {
    ControlModel& c = wb.controls;
    ElevationLimits g;
    if (!grid_from_boxes(wb, g, false)) return;
    // Absolute differences, so limits entered in reverse order still give a positive ratio.
    const double long_diff = std::abs(g.long_max - g.long_min), lat_diff = std::abs(g.lat_max - g.lat_min);
    // A flat range has no aspect: the grid would divide by zero.
    if (long_diff == 0 || lat_diff == 0) {
        wb.prompts().message("The coordinate limits enclose no area: please widen them.", "Elevation grid", MessageIcon::Warning);
        return;
    }
    const double ratio = long_diff / lat_diff;
    c.set_text(ctl::long_diff_tb, exact(long_diff));
    c.set_text(ctl::lat_diff_tb, exact(lat_diff));
    c.set_text(ctl::aspect_ratio_tb, exact(ratio));
    // A range of 2 by 0.5 degrees has ratio 4, so 100 longitude divisions give 25 for latitude.
    // Rounding down can reach 0, as with 1 division at ratio 2, and gps_visualiser_create_file
    // then refuses the grid.
    c.set_text(ctl::divisions_lat_tb, std::to_string(static_cast<long long>(std::floor(static_cast<double>(g.divisions_long) / ratio))));
}

void gps_visualiser_create_file(Workbench& wb) {
    ControlModel& c = wb.controls;
    ElevationLimits g;
    if (!grid_from_boxes(wb, g, true)) return;
    const std::vector<std::string> parts = elevation_request_files(g);
    const std::string folder = control_text(c, ctl::textBox3), name = control_text(c, ctl::split_filename);
    std::vector<std::string> paths;
    // Parts are numbered from 0, so a split named run1 starts with GPS_Grid_data_run1_0.txt.
    for (std::size_t k = 0; k < parts.size(); ++k) paths.push_back(join_in_folder(folder, "GPS_Grid_data_" + name + "_" + std::to_string(k) + ".txt"));
    // One question covers the whole set, before anything is written.
    if (!ask_overwrite_any(wb, paths, "Overwrite existing gps files? (" + paths.front() + ", txt, kml, raw)")) return;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        std::string error;
        if (!write_file_replacing(paths[k], parts[k], error)) {
            wb.prompts().message(error, "Elevation grid", MessageIcon::Warning);
            // Parts written before the failure stay on disk, and no balloon is shown.
            return;
        }
    }
    files_created(wb, paths.front());
}

// Turns a saved reply into the elevation file. The grid comes from the boxes, not from the reply,
// so they must still hold the limits and divisions the request was made with. Nothing is loaded
// into the view here; preload_elevation_data does that.
void gps_visualiser_reload_file(Workbench& wb) {
    ElevationLimits g;
    if (!grid_from_boxes(wb, g, true)) return;
    const FileChoice choice = wb.platform.files->open_file("Open elevation reply", {"Elevation txt files (*.txt)"},
                                                           control_text(wb.controls, ctl::textBox3), 0);
    if (!choice.accepted) return;
    std::string reply;
    if (!read_text(choice.path, reply)) {
        wb.prompts().message("Could not read " + choice.path, "Elevation grid", MessageIcon::Warning);
        return;
    }
    const ElevationReply r = parse_elevation_reply(reply);
    // Checked before the file question, so a reply of the wrong size never replaces an existing
    // elevation file.
    if (static_cast<std::int64_t>(r.points.size()) != g.points()) {
        wb.prompts().message("The reply " + choice.path + " holds " + std::to_string(r.points.size()) + " points; the grid has " +
                                 std::to_string(g.points()) + ". Please check the limits and divisions.",
                             "Elevation grid", MessageIcon::Warning);
        return;
    }
    const std::string path = elevation_file_path(wb);
    if (!ask_overwrite_any(wb, {path}, "Overwrite existing gps files? (" + path + ", txt, kml, raw)")) return;
    std::string error;
    if (!write_file_replacing(path, elevation_file_text(g, r), error)) {
        wb.prompts().message(error, "Elevation grid", MessageIcon::Warning);
        return;
    }
    files_created(wb, path);
}

void preload_elevation_data(Workbench& wb) {
    ControlModel& c = wb.controls;
    const std::string path = elevation_file_path(wb);
    std::string text;
    if (!read_text(path, text)) {
        wb.prompts().message("Could not read the elevation file " + path, "Elevation", MessageIcon::Warning);
        return;
    }
    GpsDisplayState& d = wb.gps_display;
    std::string error;
    if (!read_elevation_file(text, d.elevation, error)) {
        wb.prompts().message(path + ": " + error, "Elevation", MessageIcon::Warning);
        return;
    }
    // Switched off only after a successful read, so a missing or unreadable file can be tried
    // again.
    c.set_enabled(ctl::preload_elevation_data, false);
    const ElevationGrid& e = d.elevation;
    set_control_text(c, ctl::long_min_val_tb, exact(e.elevation_long_min));
    set_control_text(c, ctl::long_max_val_tb, exact(e.elevation_long_max));
    set_control_text(c, ctl::lat_min_val_tb, exact(e.elevation_lat_min));
    set_control_text(c, ctl::lat_max_val_tb, exact(e.elevation_lat_max));
    create_elevation_matrix(e, d.elevation_sub_sample, d.elev_vertices, d.elev_vertices_col);
    // Fixes loaded before the terrain were placed without its offset, so their heights are worked
    // out again.
    if (wb.gps.gps) create_gps_3d_array_data(wb);
}

void gps_plate_clear_selected(Workbench& wb) {
    GpsTable& t = wb.gps.table;
    // Sizes the flags to the table as well as setting them, so a missing or short list becomes
    // complete.
    t.gps_enabled.assign(static_cast<std::size_t>(std::max<std::int64_t>(t.GPS_coords, 0)), 1);
    wb.requests.opengl_state_change = true;
}

void gps_plate_toggle_fix(Workbench& wb, long long fix) {
    GpsTable& t = wb.gps.table;
    if (fix < 0 || fix >= t.GPS_coords) return;
    // Fixes without a flag count as enabled, so the first toggle of such a fix disables it.
    if (t.gps_enabled.size() < static_cast<std::size_t>(t.GPS_coords)) t.gps_enabled.resize(static_cast<std::size_t>(t.GPS_coords), 1);
    std::int32_t& e = t.gps_enabled[static_cast<std::size_t>(fix)];
    e = e != 0 ? 0 : 1;
}

void gps_plate_update_remove_selected(Workbench& wb) {
    if (!wb.gps.gps || wb.gps.table.GPS_coords <= 0) return;
    // Works on a copy: if no fix would remain, the loaded table has not been touched.
    GpsTable t = wb.gps.table;
    const std::int64_t kept = keep_enabled_gps_fixes(t);
    if (kept == 0) {
        // An empty table would leave nothing to sync or draw: keep the fixes and say why.
        wb.prompts().message("Every fix is disabled; the fixes are kept as they were.", "GPS", MessageIcon::Warning);
        return;
    }
    replace_gps_table(wb, std::move(t));
    wb.prompts().message(std::to_string(kept) + " GPS fixes kept.", "GPS", MessageIcon::Information);
}

// Runs the split sync alone; the sync button on the GPS page also calls sync_total_gps.
void gps_plate_resync(Workbench& wb) {
    if (!wb.gps.gps) return;
    sync_gps_button_actual(wb);
    wb.prompts().message("Sync complete", "GPS", MessageIcon::Information);
}

void add_gps_display_controls(ControlTable& t) {
    const auto read_only = [](ControlId name, const char* caption, const char* page, const char* text) {
        ControlDef d = text_box(name, caption, page, text);
        d.initial.enabled = false;
        return d;
    };
    const char* page = limits_page;
    // The extremes of the fixes the GPS scene found.
    t.add(read_only(ctl::gps_long_min_val_tb, "Fixes longitude min", page, "0"));
    t.add(read_only(ctl::gps_long_max_val_tb, "Fixes longitude max", page, "0"));
    t.add(read_only(ctl::gps_lat_min_val_tb, "Fixes latitude min", page, "0"));
    t.add(read_only(ctl::gps_lat_max_val_tb, "Fixes latitude max", page, "0"));
    t.add(text_box(ctl::gps_visualiser_percentage_increase_tb, "Percentage increase", page, "10"));
    t.add(button(ctl::gps_visualiser_percentage_increase_button, "Add percentage increase to limits", page)).on_click =
        gps_visualiser_percentage_increase;
    t.add(text_box(ctl::divisions_long_tb, "Longitude divisions", page, "100"));
    // Starts at 0, which the create step rejects until the generate step or the user fills it in.
    t.add(text_box(ctl::divisions_lat_tb, "Latitude divisions", page, "0"));
    t.add(read_only(ctl::long_diff_tb, "Longitude range", page, "0"));
    t.add(read_only(ctl::lat_diff_tb, "Latitude range", page, "0"));
    t.add(read_only(ctl::aspect_ratio_tb, "Aspect ratio", page, "0"));
    t.add(button(ctl::gps_visualiser_generate_grid_button, "Process - generate GPS grid", page)).on_click = gps_visualiser_generate_grid;
    t.add(button(ctl::gps_visualiser_create_file_button, "Create file for GPS Visualiser website", page)).on_click =
        gps_visualiser_create_file;
    t.add(button(ctl::gps_visualiser_reload_button, "Reload file from GPS Visualiser site and create final elevation file", page))
        .on_click = gps_visualiser_reload_file;
    // What "Preload elevation data" read.
    t.add(read_only(ctl::long_min_val_tb, "Longitude min", elevation_page, "0"));
    t.add(read_only(ctl::long_max_val_tb, "Longitude max", elevation_page, "0"));
    t.add(read_only(ctl::lat_min_val_tb, "Latitude min", elevation_page, "0"));
    t.add(read_only(ctl::lat_max_val_tb, "Latitude max", elevation_page, "0"));
    // The fix table window: ticked only while fixes are loaded.
    ControlDef& table = t.add(check_box(ctl::gps_table, "GPS manipulation box", "GPS", false));
    table.initial.enabled = false;
    table.on_change = [](Workbench& wb) {
        // Takes the tick back at once when there are no fixes to show.
        if (wb.controls.checked(ctl::gps_table) && !wb.gps.gps) wb.controls.set_checked(ctl::gps_table, false);
    };
    // This row is declared elsewhere and only completed here; a table without it is left as it is.
    ControlDef* preload = t.find(ctl::preload_elevation_data);
    if (preload != nullptr) {
        // A pre-load button, pressed before a recording is chosen: it stands on the start page
        // beside "Preload GPS data file" (choosing a file disables both).
        preload->page = "Load a data file";
        preload->initial.visible = true;
        preload->on_click = preload_elevation_data;
    }
}

}  // namespace vekt
