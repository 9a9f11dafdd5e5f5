// Controls of the magnetometer calibration on the orientation page: offsets from the data, the
// ellipsoid correction and the centroids.
#include <stdexcept>

#include "app/calibration/mag_calibration_actions.h"
#include "app/calibration/mag_sphere_actions.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr const char* page = "QM Orientation / mag offsets";
constexpr ControlId speed_offset_box_names[3] = {ctl::geomag_spd_offset_x_tb, ctl::geomag_spd_offset_y_tb, ctl::geomag_spd_offset_z_tb};

// The handler is set on the entry that add returns, so it ends up on the table's own control and
// not on the local definition that was moved in.
void on_click(ControlTable& t, ControlDef d, Handler h) { t.add(std::move(d)).on_click = std::move(h); }

// Looks up a control that must already have been declared before this setup runs. The result
// refers to the table's own entry, so assignments through it change the control in place. An
// unknown name throws logic_error during setup instead of leaving a control without its handler.
ControlDef& existing(ControlTable& t, const std::string& name) {
    ControlDef* d = t.find(name);
    if (d == nullptr) throw std::logic_error("undeclared control: " + name);
    return *d;
}

// For values the program writes and the user only reads: the box starts at "0" and disabled.
ControlDef read_only(ControlId name, const char* caption) {
    ControlDef d = text_box(name, caption, page, "0");
    d.initial.enabled = false;
    return d;
}

}  // namespace

void add_mag_calibration_controls(ControlTable& t) {
    // This combo is declared elsewhere and only filled in here. All writes through the reference
    // come before the first add below, so nothing depends on it staying valid while the table
    // grows.
    ControlDef& method = existing(t, ctl::opengl_mag_find_method_combo);
    method.caption = "Magnetometer calibration range";
    method.page = page;
    // The order of the items is a contract: calibration_ranges compares the selected index with 1
    // for the bookmarks and treats anything else as the white lines. Swapping or inserting items
    // changes which range the fits use.
    method.initial.items = {"Use white lines to define mag sphere", "Use selected bookmarks to define mag sphere"};
    // Index 0 makes the white lines the starting method.
    method.initial.value = 0;
    method.initial.visible = true;
    method.on_change = mag_find_method_changed;
    on_click(t, button(ctl::calc_primary_mag_offsets_button, "Calc primary mag offsets", page), determine_mag_centroid);

    on_click(t, button(ctl::fit_ellipsoid_button, "Fit ellipsoid", page), update_second_ellipsoid);
    // The fit's values, which "Apply ellipsoid values" reads back (typed values take their place).
    for (ControlId n : {ctl::geomag_ellipsoid_maxx_tb, ctl::geomag_ellipsoid_maxy_tb, ctl::geomag_ellipsoid_maxz_tb})
        t.add(text_box(n, "Ellipsoid correction values", page, "0"));
    // Like the correction values above, these stay editable, so a centre can be typed in without
    // running a fit.
    for (ControlId n : {ctl::geomag_ellipsoid_centre_x_tb, ctl::geomag_ellipsoid_centre_y_tb, ctl::geomag_ellipsoid_centre_z_tb})
        t.add(text_box(n, "Ellipsoid centre", page, "0"));
    on_click(t, button(ctl::apply_ellipsoid_values_button, "Apply ellipsoid values", page), apply_ellipsoid_values_actual);
    on_click(t, button(ctl::remove_ellipsoid_button, "Remove ellipsoid correction", page), remove_ellipsoid_correction);

    on_click(t, button(ctl::find_centroid_button, "Find centroid", page), find_centroid_button_Click);
    // The centroid boxes are display only, unlike the ellipsoid boxes, whose typed values can be
    // applied.
    for (ControlId n : {ctl::centroid_x_tb, ctl::centroid_y_tb, ctl::centroid_z_tb}) t.add(read_only(n, "Centroid"));
    on_click(t, button(ctl::store_centroid_button, "Store centroid", page), store_centroid_button_Click);
    on_click(t, button(ctl::load_centroids, "Load centroids", page), load_centroids_Click);
    // The speed sensor's magnetometer.
    for (ControlId n : speed_offset_box_names) t.add(text_box(n, "Speed magnetometer offsets", page, "0"));
    // This button and the "Set" beside the smoothing box share one handler, so either of them
    // renews both the offset channel and its moving averages.
    on_click(t, button(ctl::geomag_spd_offset_set_button, "Set using above values", page), create_smooth_mag_speed_channel);
    on_click(t, button(ctl::calc_speed_mag_offsets_button, "Calc speed mag offsets", page), determine_mag_speed_centroid);
    t.add(text_box(ctl::mag_speed_smooth_tb, "Speed magnetometer smoothing", page, "10"));
    on_click(t, button(ctl::mag_speed_smooth_set, "Set", page), create_smooth_mag_speed_channel);

    // The magnetometer sphere tools.
    on_click(t, button(ctl::opengl_mag_find_r_button, "Correct offset and locate ellipsoid end", page),
             opengl_mag_find_r_button_actual);
    on_click(t, button(ctl::opengl_mag_rotate_ellipse_button, "Apply ellipsoid correction", page),
             opengl_mag_rotate_ellipse_button_actual);
    on_click(t, button(ctl::opengl_mag_ellipse_correction_undo_button, "Undo / reset", page),
             opengl_mag_ellipse_correction_undo_button_Click);
    // The radius is in units, not counts: at 4096 counts to the unit, 0.3 stands for about 1229
    // counts. The text takes effect when "Set" is pressed, and "Calc mag white sphere radius"
    // overwrites it with the measured mean.
    t.add(text_box(ctl::opengl_mag_sphere_value, "Mag sphere radius", page, "0.3"));
    on_click(t, button(ctl::opengl_mag_sphere_radius_set_button, "Set", page), opengl_mag_sphere_radius_set_button_Click);
    on_click(t, button(ctl::opengl_def_mag_sphere, "Calc mag white sphere radius", page), opengl_def_mag_sphere_Click);
    on_click(t, button(ctl::which_3d_mag_synth_go, "Synthetic sphere", page), which_3d_mag_synth_go);
    // The handler accepts whole numbers from 100 up to 1e9 and refuses other text with a message,
    // so a changed default must stay inside that range.
    t.add(text_box(ctl::all_mag_sphere_data_size_tb, "Mag sub-sphere size (samples)", page, "200000"));
    on_click(t, button(ctl::all_mag_send_to_offset_algorithm_button, "Whole-file mag offsets from sub-spheres", page),
             all_mag_send_to_offset_algorithm);
    // Point capture.
    on_click(t, button(ctl::nop_capture, "Capture", "NOP"), nop_capture_Click);
    // Both "Capture" and "Set" read these three boxes, so a new capture takes the colour they hold
    // at that moment; 255 in each is the starting value.
    for (ControlId n : {ctl::nop_red_tb, ctl::nop_green_tb, ctl::nop_blue_tb}) t.add(text_box(n, "Point colour (0-255)", "NOP", "255"));
    on_click(t, button(ctl::nop_colour_set_button, "Set", "NOP"), nop_set_colour);

    // Like the range combo, this one must be declared beforehand, otherwise existing throws.
    ControlDef& centroids = existing(t, ctl::centroid_combo);
    centroids.caption = "Stored centroids";
    centroids.page = page;
    centroids.initial.visible = true;
    centroids.on_change = centroid_chosen;
}

void add_late_mag_calibration_controls(ControlTable& t) {
    // Registered in a call of its own, so the button's place in the table follows from when the
    // caller runs this function, not from the order in add_mag_calibration_controls.
    on_click(t, button(ctl::save_centroids_button, "Save centroids", page), export_centroids_Click);
}

}  // namespace vekt
