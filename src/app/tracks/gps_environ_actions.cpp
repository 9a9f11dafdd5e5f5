// The environment search of the GPS page ("Search", "Clear marked GPS") and the sea roughness of
// the terrain.
#include <string>

#include "app/common/control_areas.h"
#include "app/tracks/gps_display_actions.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "vis/gps_environ.h"

namespace vekt {

namespace {

constexpr const char* environ_page = "GPS";
constexpr const char* elevation_page = "Elevation";

// Each tick and its number are read separately, so an unticked bound still carries the number in
// its box. Text that is not a number gives 0: "Greater than" ticked with "abc" beside it searches
// for values greater than 0.
EnvironBounds bounds_from(const ControlModel& c) {
    EnvironBounds b;
    b.equal_on = c.checked(ctl::gps_environ_equal_to_cb);
    b.greater_on = c.checked(ctl::gps_environ_greater_than_cb);
    b.less_on = c.checked(ctl::gps_environ_less_than_cb);
    b.equal_to = parse_double_or(c.text(ctl::gps_environ_equal_to_tb), 0.0);
    b.greater_than = parse_double_or(c.text(ctl::gps_environ_greater_than_tb), 0.0);
    b.less_than = parse_double_or(c.text(ctl::gps_environ_less_than_tb), 0.0);
    return b;
}

void environ_search_Click(Workbench& wb) {
    ControlModel& c = wb.controls;
    const GpsTable& t = wb.gps.table;
    // The loaded flag alone is not enough: a table with no fixes is refused too.
    if (!wb.gps.gps || !wb.gps.gps_environ_loaded || t.GPS_coords <= 0) {
        wb.prompts().message("Load an environment file before searching its values.", "GPS", MessageIcon::Warning);
        return;
    }
    const int plane = c.selected(ctl::gps_environ_selecting_specific_behaviour_combo);
    // The combo starts at -1, so the range is tested before the cast to std::size_t; a negative
    // plane cast first would index far outside environ_names. A plane in range but without a name
    // is refused as well.
    if (plane < 0 || plane >= gps_environ_planes || t.environ_names[static_cast<std::size_t>(plane)].empty()) {
        wb.prompts().message("Choose the environment value to search.", "GPS", MessageIcon::Warning);
        return;
    }
    const EnvironBounds b = bounds_from(c);
    // The marks go into the vector that gps_track_picture passes to the track's picture; the
    // returned count is used only for the line added to the list.
    const std::int64_t marked = environ_search(t, plane, b, wb.gps_display.gps_inequalities_selected);
    std::string list = c.text(ctl::gps_environ_selecting_specific_behaviour_tb);
    // The newline goes in front of a line that follows another, so adding a search leaves no empty
    // line at the end.
    if (!list.empty()) list += "\n";
    list += environ_search_line(t.environ_names[static_cast<std::size_t>(plane)], b, marked);
    c.set_text(ctl::gps_environ_selecting_specific_behaviour_tb, list);
    wb.requests.opengl_state_change = true;
}

void environ_clear_marked_Click(Workbench& wb) {
    std::vector<std::uint8_t>& s = wb.gps_display.gps_inequalities_selected;
    // Zeroes the marks but keeps the vector's length, so its entries still line up with the same
    // fixes.
    std::fill(s.begin(), s.end(), 0);
    wb.controls.set_text(ctl::gps_environ_selecting_specific_behaviour_tb, "");
    wb.requests.opengl_state_change = true;
}

void sea_roughness_changed(Workbench& wb) {
    GpsDisplayState& d = wb.gps_display;
    // The random source is dereferenced below, so without one the slider does nothing.
    if (!d.elevation.elevation_data_loaded || wb.platform.random == nullptr) return;
    ControlModel& c = wb.controls;
    const ControlId level_box = ctl::opengl_gps_altitude_by_depth_and_land_water_level_tb;
    // Read twice with different fallbacks to detect unreadable text: "2.5" gives 2.5 both times,
    // while "abc" gives 0 here and 1 in the check below, and that difference has the box
    // rewritten.
    const double level = parse_double_or(c.text(level_box), 0.0);
    // An unreadable level is taken as 0 and shown as such, so the box says what the water is.
    if (parse_double_or(c.text(level_box), 1.0) != level) c.set_text(level_box, "0");
    elevation_adjust_sea_roughness(d.elevation, level, c.value(ctl::opengl_gps_elevation_sea_roughness_slider), *wb.platform.random);
    // The vertices are made from the elevation data, so this must follow the roughness adjustment.
    create_elevation_matrix(d.elevation, d.elevation_sub_sample, d.elev_vertices, d.elev_vertices_col);
    if (wb.gps.gps) create_gps_3d_array_data(wb);
    wb.requests.opengl_state_change = true;
}

}  // namespace

void add_gps_environ_controls(ControlTable& t) {
    const char* page = environ_page;
    t.add(combo_box(ctl::gps_environ_selecting_specific_behaviour_combo, "Environment value to search", page, {}, -1));
    t.add(check_box(ctl::gps_environ_equal_to_cb, "Equal to", page, false));
    t.add(text_box(ctl::gps_environ_equal_to_tb, "Equal to", page, "0"));
    t.add(check_box(ctl::gps_environ_greater_than_cb, "Greater than", page, false));
    t.add(text_box(ctl::gps_environ_greater_than_tb, "Greater than", page, "0"));
    t.add(check_box(ctl::gps_environ_less_than_cb, "Less than", page, false));
    t.add(text_box(ctl::gps_environ_less_than_tb, "Less than", page, "0"));
    ControlDef& search = t.add(button(ctl::gps_environ_selecting_specific_behaviour_button, "Search", page));
    search.initial.enabled = false;
    search.on_click = environ_search_Click;
    t.add(button(ctl::gps_environ_clear_marked_button, "Clear marked GPS", page)).on_click = environ_clear_marked_Click;
    t.add(text_box(ctl::gps_environ_selecting_specific_behaviour_tb, "Searches made", page, ""));
    t.add(text_box(ctl::opengl_gps_altitude_by_depth_and_land_water_level_tb, "Water level (m)", elevation_page, "0"));
    // The water level box has no handler here; its text is read when this slider moves.
    t.add(slider(ctl::opengl_gps_elevation_sea_roughness_slider, "Sea roughness", elevation_page, 0, 100, 0)).on_change =
        sea_roughness_changed;
}

}  // namespace vekt
