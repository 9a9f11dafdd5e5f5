#include "app/tracks/gps_track_controls.h"

#include "app/common/control_areas.h"
#include "app/tracks/gps_actions.h"
#include "app/tracks/gps_display_actions.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "vis/gps_display.h"

namespace vekt {

namespace {

// A change the picture shows at its next paint.
void redraw(Workbench& wb) { wb.requests.opengl_state_change = true; }

}  // namespace

GpsTrackPicture gps_track_picture(const Workbench& wb, int width, int height) {
    const GpsDisplayState& d = wb.gps_display;
    const ControlModel& c = wb.controls;
    GpsTrackPictureInput in;
    in.track = d.gps_3d_array;
    // Plane 0 (plain) unless the track is coloured by the environment value chosen on the page.
    const std::size_t fixes = d.gps_3d_array.size() / 3;
    int plane = 0;
    if (wb.gps.gps_environ_loaded && c.checked(ctl::opengl_gps_colour_by_cb)) plane = 1 + std::max(0, c.selected(ctl::gps_environ_combo));
    const std::size_t from = static_cast<std::size_t>(plane) * 4 * fixes;
    if (from + 4 * fixes <= d.gps_3d_array_col.size()) in.colours = std::span<const double>(d.gps_3d_array_col).subspan(from, 4 * fixes);
    in.marks = d.gps_inequalities_selected;
    in.draw_marks = c.checked(ctl::gps_environ_selecting_specific_behaviour_values_cb);
    in.width = width;
    in.height = height;
    in.margin = 12;
    return lay_out_gps_track(in);
}

void add_gps_track_controls(ControlTable& t) {
    const char* page = gps_page;
    // Enabled by an environment file, whose values the search marks.
    ControlDef& marks = t.add(check_box(ctl::gps_environ_selecting_specific_behaviour_values_cb, "Draw GPS points matching behaviour below", page, false));
    marks.initial.enabled = false;
    marks.on_change = redraw;
    ControlDef& colour_by = t.add(check_box(ctl::opengl_gps_colour_by_cb, "Colour track by environment value", page, false));
    colour_by.on_change = [](Workbench& wb) {
        if (wb.gps.gps) create_gps_3d_array_data(wb);
        redraw(wb);
    };
}

}  // namespace vekt
