/*
 * Turns wheel events over the engaged slot's settings menu into value changes, driven by a table
 * of rows keyed by cell flag. An event enters at settings_menu_wheel, which finds the flag under
 * the pointer, may step the pointer sensitivity, applies the matching rows, may resize the slot,
 * and finally clamps the slot's values and asks for a redraw. A row carries its own getter,
 * setter, range, condition and follow-up, so adding a cell mostly means adding a row here or in a
 * kind's table. Two flag lists steer the rest: one keeps Shift from changing the sensitivity, the
 * other keeps the wheel from resizing.
 */
#include "app/view/menu_wheel.h"

#include "app/kinds/gps_scene.h"
#include "app/kinds/centripetal.h"
#include "app/kinds/mag_scene_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "app/kinds/dead_reckoning.h"
#include "app/kinds/devori_actions.h"
#include "app/kinds/full_mag_actions.h"
#include "app/kinds/dot_plot_actions.h"
#include "app/kinds/dot_subtract_actions.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "app/kinds/hist_3d_actions.h"
#include "app/kinds/rose_node_actions.h"
#include "app/kinds/pcoords_actions.h"
#include "app/kinds/cascade_actions.h"
#include "app/kinds/sphere_actions.h"
#include "app/view/settings_menu_actions.h"
#include "app/view/view_wheel.h"
#include "app/kinds/vis_rebuild.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "controls/control_table.h"
#include "controls/number_text.h"
#include "frame/panel_widgets.h"
#include "frame/settings_menu_cells.h"
#include "frame/settings_menu_wheel_cells.h"
#include "vis/device_meshes.h"
#include "vis/gps_display.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

// The index is 0-based, while the engaged slot is stored counted from 1; settings_menu_wheel does
// the conversion before anything here is called. The result is a reference, so writes through it
// change the slot itself.
Visualisation& slot(Workbench& wb, int v) { return menu_slot(wb, v); }

// This value and the histogram scale below live in the shared view and not in a slot. The unnamed
// slot index is there only to fit the getter and setter signature of the rows, and a step shows in
// whatever reads the view.
double font_size(Workbench& wb, int) { return wb.base.view.which_3d_font_size; }
void set_font_size(Workbench& wb, int, double x) { wb.base.view.which_3d_font_size = x; }
double horiz_scale(Workbench& wb, int) { return wb.base.view.all_data_histogram_horiz_scale; }
void set_horiz_scale(Workbench& wb, int, double x) { wb.base.view.all_data_histogram_horiz_scale = x; }

// ---- Conditions --------------------------------------------------------------------------------

bool sphere_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_sphere_ready_hold; }
// The cells which_3d_selected_ready1 and its followers are shared by several held cells, and these
// hold flags decide which meaning a notch has. Over ready1 it is the line width while the vector
// cell is held, but the cog depth while the cogs cell is held. If two flags were set together,
// both rows would step.
bool vector_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_vector_ready_hold; }
bool cogs_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_cogs_ready_hold; }
bool quads_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_quads_ready_hold; }
bool axes_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_xyz_ready_hold; }
// The sphere's size means something only with the surrounding sphere (frame style 4).
bool sphere_frame_4(Workbench& wb, int v) { return slot(wb, v).sphere_frame == 4; }
// The wobble and rotation rows answer only while the motion is switched on, so a notch over a
// switched-off cell leaves its stored speed alone.
bool wobbling(Workbench& wb, int v) { return slot(wb, v).auto_wobble; }
bool rotating(Workbench& wb, int v) { return slot(wb, v).auto_rotate; }

// ---- Follow-ups --------------------------------------------------------------------------------

// The marked-event value feeds the dead-reckoned track and the dot plots' filter.
void marked_events_rebuild(Workbench& wb, int v) {
    // Runs as a row's follow-up, after the setter, so the rebuild below already reads the new
    // marked-event value from the slot.
    const VisKind k = slot(wb, v).kind;
    // Each kind goes to its own builder. Rose, node-to-node and both histogram kinds are rebuilt
    // as well as the track and the dot plots; a kind not named in this chain only stores the
    // value.
    if (k == VisKind::DeadReckoning)
        create_dead_reckoned_arrays_new_vis(wb, v);
    else if (k == VisKind::DotPlot2d || k == VisKind::DotPlot3d || k == VisKind::RotationCorrection)
        create_dot_plot_new_vis(wb, v);
    else if (k == VisKind::Rose || k == VisKind::NodeToNode)
        rose_node_rebuild(wb, v);
    else if (k == VisKind::Histogram)
        create_1d2d_hist_new_vis(wb, v);
    else if (k == VisKind::Histogram3d)
        determine_3d_hist_graph_arrays_new_vis(wb, v);
}
void dot_plot_rebuild(Workbench& wb, int v) {
    // The scale belongs to the whole view, yet the rebuild is asked for only when the slot under
    // the wheel is a DotPlot3d; for another kind the new scale is just stored.
    if (slot(wb, v).kind == VisKind::DotPlot3d) rebuild_one_slot(wb, v, kind_set({VisKind::DotPlot3d}));
}

// ---- Rules of their own ------------------------------------------------------------------------

// The menu title without modifiers: the perspective view on or off, never on while the in-view
// traces are shown (they are drawn flat).
void perspective(Workbench& wb, int, int) {
    // The wheel's direction is ignored, so two notches either way bring the view back to where it
    // was.
    wb.vis.GLpersp = !wb.vis.GLpersp;
    // Comes after the flip so that it has the last word: with the traces shown the result is false
    // whatever the flip gave.
    if (wb.traces.which_3d_show_2d_trace) wb.vis.GLpersp = false;
}
// The menu title with Ctrl: the field of view swaps between 53 and 80 degrees with its far plane.
void field_of_view(Workbench& wb, int, int) {
    ViewStart& view = wb.base.view;
    // True when the view is narrow now and is about to become wide. The exact comparison works
    // because this function stores the literals 53.0 and 80.0; a value other than 53 goes to 53.
    const bool wide = view.GLpersp_FOV == 53.0;
    view.GLpersp_FOV = wide ? 80.0 : 53.0;
    // The far plane must change in the same step as the angle: 53 degrees goes with 9 and 80
    // degrees with 13. Changing one alone would break the pairing.
    wb.base.window.perspective_far = wide ? 13.0 : 9.0;
}

// Stands for two initialisers, the getter and the setter of one slot field, so a row using it
// lists three more entries after it: the follow-up, the condition and the custom function.
#define SLOT(f) MENU_SLOT_FIELD(f)

// After the step kind come numerator, denominator, by-sensitivity, whole-number, low, high and
// wrap. With s = 3, a row of 1 over 3 moves by one unit: link group 4 becomes 5. The view mode has
// numerator -1, so the same turn takes 4 to 3. A flag may occur in many rows; modifiers and
// conditions must then tell them apart, because each matching row is applied.
constexpr MenuWheelRow rows[] = {
    // Common cells.
    {"which_3d_name_instance_ready", MenuMods::Any, "instance label offset", MenuWheelStep::Add, 1, 90, true, false,
     -wheel_inf, wheel_inf, false, SLOT(instance_label_offset), nullptr, nullptr, nullptr},
    {"which_3d_menu_menu", MenuMods::None, "perspective view", MenuWheelStep::Custom, 0, 1, false, false, 0, 1, false,
     nullptr, nullptr, nullptr, nullptr, perspective},
    {"which_3d_menu_menu", MenuMods::CtrlNoShift, "field of view", MenuWheelStep::Custom, 0, 1, false, false, 0, 1,
     false, nullptr, nullptr, nullptr, nullptr, field_of_view},
    {"which_3d_vis_link_ready", MenuMods::Any, "link group", MenuWheelStep::Add, 1, 3, false, true, 1, 10, false,
     SLOT(vis_link_group), nullptr, nullptr, nullptr},
    {"which_3d_reset_ready", MenuMods::None, "text size", MenuWheelStep::Add, 1, 300, false, false, 0.1, 0.4, false,
     font_size, set_font_size, nullptr, nullptr, nullptr},
    {"which_3d_reset_ready", MenuMods::CtrlNoShift, "whole-data histogram scale", MenuWheelStep::Add, 1, 30, true,
     false, -wheel_inf, wheel_inf, false, horiz_scale, set_horiz_scale, dot_plot_rebuild, nullptr, nullptr},
    // The reset cell's value rows while the cell is held: a list index steps against the wheel.
    {"which_3d_selected_ready1", MenuMods::Any, "view mode", MenuWheelStep::Add, -1, 3, false, true, 0, 8, false,
     SLOT(view_mode), nullptr, reset_cell_held, nullptr},
    {"which_3d_selected_ready2", MenuMods::NoCtrl, "point size", MenuWheelStep::Add, 1, 3, false, true, 1, 10, false,
     SLOT(point_size), nullptr, reset_cell_held, nullptr},
    // One mode per notch, counted round all four modes.
    {"which_3d_selected_ready3", MenuMods::Any, "drawing mode", MenuWheelStep::Add, 1, 3, false, true, 0, 3, true,
     SLOT(draw_mode), nullptr, reset_cell_held, nullptr},
    {"which_3d_selected_ready4", MenuMods::Any, "second vector switch", MenuWheelStep::Toggle, 0, 1, false, false, 0,
     1, false, SLOT(vector_flag_b), nullptr, reset_cell_held, nullptr},
    // The frame cells' value rows while the cell is held (percentages and counts by the pointer
    // sensitivity, sizes and widths a unit a notch).
    {"which_3d_selected_ready1", MenuMods::Any, "frame sphere scale", MenuWheelStep::Add, 2, 3, true, true, 1, 100,
     false, SLOT(sphere_scale_percent), nullptr, sphere_held, nullptr},
    {"which_3d_selected_ready2", MenuMods::Any, "frame sphere divisions", MenuWheelStep::Add, 2, 3, true, true, 1, 100,
     false, SLOT(sphere_divisions), nullptr, sphere_held, nullptr},
    {"which_3d_selected_ready3", MenuMods::Any, "frame sphere point size", MenuWheelStep::Add, 1, 3, false, true, 1,
     10, false, SLOT(sphere_point_size), nullptr, sphere_held, nullptr},
    {"which_3d_selected_ready4", MenuMods::Any, "frame sphere shade", MenuWheelStep::Add, 1, 60, true, false, 0, 1,
     false, SLOT(view_value_42), nullptr, sphere_held, nullptr},
    {"which_3d_selected_ready1", MenuMods::Any, "vector line width", MenuWheelStep::Add, 1, 3, false, true, 1, 10,
     false, SLOT(vector_line_width), nullptr, vector_held, nullptr},
    {"which_3d_selected_ready2", MenuMods::Any, "vector switch", MenuWheelStep::Toggle, 0, 1, false, false, 0, 1,
     false, SLOT(vector_flag), nullptr, vector_held, nullptr},
    {"which_3d_selected_ready3", MenuMods::Any, "vector length", MenuWheelStep::Add, 1, 3, true, true, 0, 200, false,
     SLOT(view_setting_10), nullptr, vector_held, nullptr},
    {"which_3d_selected_ready1", MenuMods::Any, "cog depth", MenuWheelStep::Add, 1, 3, true, true, 1, 100, false,
     SLOT(cog_depth_percent), nullptr, cogs_held, nullptr},
    {"which_3d_selected_ready2", MenuMods::Any, "cog teeth", MenuWheelStep::Add, 1, 3, true, true, 20, 100, false,
     SLOT(cog_teeth), nullptr, cogs_held, nullptr},
    {"which_3d_selected_ready3", MenuMods::Any, "cog radius", MenuWheelStep::Add, 1, 3, true, true, 1, 20, false,
     SLOT(cog_radius_percent), nullptr, cogs_held, nullptr},
    {"which_3d_selected_ready1", MenuMods::Any, "grid alpha", MenuWheelStep::Add, 1, 3, true, true, 0, 100, false,
     SLOT(frame_alpha_percent), nullptr, quads_held, nullptr},
    {"which_3d_selected_ready2", MenuMods::Any, "grid colour", MenuWheelStep::Add, 1, 3, true, true, 0, 100, false,
     SLOT(frame_colour_percent), nullptr, quads_held, nullptr},
    {"which_3d_selected_ready3", MenuMods::Any, "grid scale", MenuWheelStep::Add, 1, 3, true, true, 0, 200, false,
     SLOT(frame_scale_percent), nullptr, quads_held, nullptr},
    {"which_3d_selected_ready1", MenuMods::Any, "axes scale", MenuWheelStep::Add, 1, 3, true, true, 0, 100, false,
     SLOT(vector_scale_percent), nullptr, axes_held, nullptr},
    {"which_3d_selected_ready2", MenuMods::Any, "axes offset", MenuWheelStep::Add, 1, 3, true, true, 0, 100, false,
     SLOT(vector_offset_percent), nullptr, axes_held, nullptr},
    {"which_3d_selected_ready3", MenuMods::Any, "axes centre", MenuWheelStep::Add, 2, 3, true, true, 0, 100, false,
     SLOT(vector_centre_percent), nullptr, axes_held, nullptr},
    {"which_3d_selected_ready4", MenuMods::Any, "second vector switch", MenuWheelStep::Toggle, 0, 1, false, false, 0,
     1, false, SLOT(vector_flag_b), nullptr, axes_held, nullptr},

    {"which_3d_auto_wobble_ready", MenuMods::NoCtrl, "wobble speed", MenuWheelStep::Add, 1, 500, true, false, 0.002,
     wheel_inf, false, SLOT(auto_wobble_speed), nullptr, wobbling, nullptr},
    {"which_3d_auto_wobble_ready", MenuMods::Ctrl, "wobble step", MenuWheelStep::Add, 1, 1000, true, false, 0.002, wheel_inf,
     false, SLOT(auto_wobble_step), nullptr, wobbling, nullptr},
    {"which_3d_auto_rotate_ready", MenuMods::Any, "rotation speed", MenuWheelStep::Add, 1, 50, true, false, -wheel_inf, wheel_inf,
     false, SLOT(auto_rotate_speed), nullptr, rotating, nullptr},

    // The frame sphere's size and the axis labels.
    {"which_3d_sphere_ready", MenuMods::Any, "sphere size", MenuWheelStep::Add, 1, 300, false, false, 0, wheel_inf, false,
     SLOT(sphere_size), nullptr, sphere_frame_4, nullptr},
    {"which_3d_vector_ready", MenuMods::NoCtrl, "axis labels", MenuWheelStep::Toggle, 0, 1, false, false, 0, 1, false,
     SLOT(axes_labels_shown), nullptr, nullptr, nullptr},
    {"which_3d_dr_marked_events_ready", MenuMods::None, "marked-event value", MenuWheelStep::Add, 1, 3, false, true, 0,
     10, false, SLOT(marked_events_value), marked_events_rebuild, nullptr, nullptr},
};

#undef SLOT

// Cells whose wheel takes Shift for themselves: Shift over them leaves the pointer sensitivity.
constexpr std::string_view shift_cells[] = {
    "which_3d_dr_turning_points_ready", "which_3d_dr_gps_line_thickness_ready", "which_3d_bkgd_mag_corr_ready",
    "which_3d_dr_pressure_not_pitch_ready", "which_3d_sphere_ready", "which_3d_centripetal_velocity_adjust_ready",
    "which_3d_mag_compass_points_split_ready", "which_3d_bkgd_ready", "which_3d_bh_address_rings_ready",
    "which_3d_3d_plot_subtract_second_pitch_acc", "which_3d_all_mag_alignment_ready", "which_3d_dr_kml_export_ready",
    "which_3d_dr_long_lat_labels_ready", "which_3d_auto_rotate_ready", "which_3d_mouse_sense_auto_ready",
    "which_3d_auto_wobble_ready", "which_3d_reset_ready", "which_3d_3d_xyzy_perspectives_ready",
    "which_3d_kmeans_cluster_ready", "which_3d_menu_menu", "which_3d_convert_clusters_to_marked_events",
    "which_3d_1d2d_find_convex_hull_ready", "which_3d_parallel_coords_opacity_ready", "which_3d_2d_hist_nn_ready",
    "which_3d_1d_cut_2d_hist_ready", "which_3d_1d2d_hist_bins_x_selected_ready",
    "which_3d_1d2d_hist_bins_y_selected_ready", "which_3d_dr_graph_bearing_range_error_ready",
    "which_3d_dr_use_pitch_ready", "which_3d_dr_marked_events_ready", "which_3d_node_to_node_select_start_node",
    "which_3d_node_to_node_max_path_length", "which_3d_node_to_node_persistence_scale",
};

// Menu cells under which the wheel does not resize the slot (the cells that step a value, the
// value rows of a held cell, and the slot-wide cells that keep the pointer's turn for themselves).
constexpr std::string_view no_resize_cells[] = {
    "which_3d_all_mag_alignment_ready", "which_3d_toggle_divide_ready", "which_3d_1d2d_divide_x_ready",
    "which_3d_selected_ready1", "which_3d_selected_ready2", "which_3d_selected_ready3", "which_3d_selected_ready4",
    "which_3d_selected_ready5", "which_3d_sphere_ready", "which_3d_rotation_sphere_size_ready",
    "which_3d_dr_height_graph_ready", "which_3d_dr_pitch_offset_ready", "which_3d_gps_vert_scale_ready",
    "which_3d_gps_ground_grid_and_solid_ready", "which_3d_vis_height_selected_ready", "which_3d_dr_colour_by_alt_ready",
    "which_3d_vector_ready", "which_3d_centripetal_velocity_adjust_ready", "which_3d_dr_scale_bar_ready",
    "which_3d_dr_show_bookmark_categories_ready", "which_3d_dr_use_pitch_ready", "which_3d_reset_ready",
    "which_3d_copy_instance_ready", "which_3d_dr_pressure_not_pitch_ready", "which_3d_dr_backing_ready",
    "which_3d_dr_show_stack_ready", "which_3d_dr_cont_calc_and_export_to_split_ready", "which_3d_dr_ground_grid_ready",
    "which_3d_name_instance_ready", "which_3d_vis_link_ready", "which_3d_show_hide_label_ready",
    "which_3d_dr_dyn_colour_selected_ready", "which_3d_auto_rotate_ready", "which_3d_auto_wobble_ready",
    "which_3d_menu_menu", "which_3d_dr_vector_ring_cross_ready", "which_3d_dr_marked_events_ready",
    "which_3d_dr_gps_overlay_colour_ready", "which_3d_dr_compass_heading_correction_value_ready",
    "which_3d_dr_vedba_limit_ready", "which_3d_gps_long_lat_labels_ready", "which_3d_dr_gps_line_thickness_ready",
    "which_3d_dr_gps_stepping_ready", "which_3d_dr_turning_points_ready", "which_3d_dr_correction_hairs_ready",
    "which_3d_dr_kml_export_ready", "which_3d_dr_solid_grid_ready", "which_3d_dr_DEM_ready",
    "which_3d_dr_long_lat_labels_ready", "which_3d_glyph_ready", "which_3d_dr_gps_ground_truth_marked_events_ready",
    "which_3d_dr_gps_first_last_only_ready", "which_3d_dr_smooth_raw_vedba_ready", "which_3d_dr_wind_vector_ready",
    "which_3d_dr_graph_bearing_range_error_ready", "which_3d_dr_gps_vedba_gps_spd_ready", "which_3d_dr_gps_debug_ready",
    "which_3d_dr_vertical_scale_ready", "which_3d_dr_export_track_ready", "which_3d_bkgd_ready",
    "which_3d_bkgd2_ready", "which_3d_bkgd3_ready", "which_3d_bkgd4_ready", "which_3d_bkgd5_ready",
    "which_3d_bkgd6_ready", "which_3d_bkgd7_ready", "which_3d_bkgd_pie_chart_ready",
    "which_3d_parallel_coords_num_channels", "which_3d_parallel_coords_filter_by_mark_events_ready",
    "which_3d_parallel_coords_mark_events_ready", "which_3d_parallel_coords_opacity_ready",
    "which_3d_channel_x_selected_ready", "which_3d_channel_y_selected_ready", "which_3d_channel_z_selected_ready",
    "which_3d_orientation_device_ready", "which_3d_all_orientation_device_ready", "which_3d_all_orientation_animal_ready",
    "which_3d_node_to_node_select_start_node", "which_3d_node_to_node_max_path_length",
    "which_3d_node_to_node_persistence_scale", "which_3d_node_to_node_extend_scale",
    "which_3d_node_to_node_disc_thickness", "which_3d_node_to_node_tabulate",
    "which_3d_1d2d_find_convex_hull_ready", "which_3d_1d_cut_2d_hist_ready",
    "which_3d_3d_plot_subtract_second_smoothed_acc", "which_3d_3d_plot_subtract_second_mass_acc",
    "which_3d_3d_plot_subtract_second_pitch_acc",
};

// A null flag, meaning no cell under the pointer, is in no list. That is why over empty space
// Shift steps the sensitivity and a plain turn resizes the slot.
bool listed(std::span<const std::string_view> list, const char* flag) {
    // The null test has to come first, since a string_view must not be built from a null pointer.
    // The comparison is by text, so flags from different tables match.
    return flag != nullptr && std::find(list.begin(), list.end(), std::string_view(flag)) != list.end();
}

// The slot's size: by the sensitivity while it is below 5, else a fixed 0.15 per event (a turn of
// 0 counts as up); never below 0.001. With Ctrl, every other slot of a histogram or a
// dead-reckoned track takes the same size.
void resize(Workbench& wb, int v, const Modifiers& m, int s) {
    Visualisation& z = slot(wb, v);
    const double ms = pointer_sensitivity(wb);
    double size = z.size;
    // At sensitivity 2 with s = 3 the size grows by 2 * 3 / 250 = 0.024. From sensitivity 5 upward
    // the amount of s no longer counts, only its sign: s = 3 and s = 6 both add 0.15.
    size += ms < 5 ? ms * s / 250.0 : (s >= 0 ? 0.15 : -0.15);
    // The lower bound is applied before the value is stored, so repeated downward turns never
    // reach zero or a negative size.
    z.size = static_cast<float>(std::max(size, 0.001));
    // For other kinds Ctrl changes nothing here: the slot is resized alone.
    if (!m.ctrl || (z.kind != VisKind::Histogram && z.kind != VisKind::DeadReckoning)) return;
    // The size handed on is the one already bounded above, and it goes only to slots of the same
    // kind: a histogram resizes histograms, not tracks. The others are set to this size, not
    // stepped by the same amount, so earlier differences between them are lost.
    for (int i = 0; i < wb.vis.myVizCreated; ++i)
        if (i != v && slot(wb, i).kind == z.kind) slot(wb, i).size = z.size;
}

// Bounds every engaged slot keeps after a wheel event.
void keep_slot_bounds(Visualisation& z) {
    // These ranges repeat those of the rows above. Widening a range in the table alone has no
    // effect, because this clamp cuts the value back at the end of the same event. Values set
    // elsewhere are also pulled in: 5 cog teeth become 20 at the next wheel event, whichever cell
    // it was over.
    z.vector_line_width = std::clamp(z.vector_line_width, 1, 10);
    z.cog_depth_percent = std::clamp(z.cog_depth_percent, 1, 100);
    z.cog_teeth = std::clamp(z.cog_teeth, 20, 100);
    z.cog_radius_percent = std::clamp(z.cog_radius_percent, 1, 20);
    z.sphere_scale_percent = std::clamp(z.sphere_scale_percent, 1, 100);
    z.sphere_divisions = std::clamp(z.sphere_divisions, 1, 100);
    z.sphere_point_size = std::clamp(z.sphere_point_size, 1, 10);
    z.point_size = std::clamp(z.point_size, 1, 10);
    // The inner remainder can be negative in C++, hence the added 4: a mode of -1 gives -1 + 4 =
    // 3, and 5 gives 1.
    z.draw_mode = ((z.draw_mode % 4) + 4) % 4;
}

}  // namespace

// The spans only view the row tables, so a table must outlive the list. apply_menu_wheel_rows
// keeps the list for the rest of the program.
std::vector<std::span<const MenuWheelRow>> menu_wheel_row_groups() {
    // A kind's rows take part only if its table is named here. The order counts when a flag occurs
    // in several groups: earlier groups are applied first, and later rows see the values they
    // left.
    return {rows,
            gps_scene_wheel_rows(),
            dead_reckoning_wheel_rows(),
            cascade_wheel_rows(),
            centripetal_wheel_rows(),
            hist_1d2d_wheel_rows(),
            mag_scene_wheel_rows(),
            dot_plot_wheel_rows(),
            hist_3d_wheel_rows(),
            sphere_wheel_rows(),
            rose_node_wheel_rows(),
            pcoords_wheel_rows(),
            devori_wheel_rows(),
            full_mag_wheel_rows(),
            dot_subtract_wheel_rows()};
}

// Walks through all groups without stopping at a match, since one cell may drive several values in
// one notch.
int apply_menu_wheel_rows(Workbench& wb, int v, const char* flag, const Modifiers& m, int s) {
    // Must come before the loop, because strcmp below cannot take a null pointer.
    if (flag == nullptr) return 0;
    int applied = 0;
    // Built on the first call and reused, so the tables have to be constant: a row table that
    // changed its address or length later would not be noticed.
    static const std::vector<std::span<const MenuWheelRow>> groups = menu_wheel_row_groups();
    for (const std::span<const MenuWheelRow> group : groups) {
        for (const MenuWheelRow& r : group) {
            // A row without a condition needs only its flag and modifiers to match. Conditions are
            // tested as the loop reaches the row, so a change made by an earlier row can switch a
            // later one on or off.
            if (std::strcmp(r.flag, flag) != 0 || !menu_mods_match(r.mods, m) || (r.when != nullptr && !r.when(wb, v)))
                continue;
            // Counts matches, not changes: a value already at its limit still counts as one.
            ++applied;
            switch (r.step) {
                // Only the direction and size of the turn are handed over. The range, getter and
                // setter of such a row are not used, so the function has to keep its own limits.
                case MenuWheelStep::Custom: r.custom(wb, v, s); break;
                // The direction of the turn plays no part: any non-zero value becomes 0, and 0
                // becomes 1.
                case MenuWheelStep::Toggle: r.set(wb, v, r.get(wb, v) != 0 ? 0 : 1); break;
                case MenuWheelStep::Add: {
                    // The factor is a double even when the sensitivity is not used, so the
                    // division keeps its fraction. For the cog teeth at sensitivity 4 with s = 3
                    // the change is 1 * 3 * 4 / 3 = 4.
                    const double change = r.num * s * (r.by_sensitivity ? pointer_sensitivity(wb) : 1.0) / r.den;
                    const double x = r.get(wb, v) + change;
                    // The fraction is cut before the bounds are applied. Continuing the cog teeth,
                    // 98 + 4 = 102 is held to 100; the drawing mode, which wraps, goes from 3
                    // round to 0.
                    r.set(wb, v, wheel_bounded(r.whole ? std::trunc(x) : x, r.lo, r.hi, r.wrap));
                    break;
                }
            }
            // Has to follow the setter, as a rebuild reads the stored value. It also runs when the
            // value did not change, so turning further at a limit still rebuilds.
            if (r.then != nullptr) r.then(wb, v);
        }
    }
    // Zero means either no flag or no matching row; settings_menu_wheel ignores the count.
    return applied;
}

const char* settings_menu_wheel_flag(Workbench& wb, const PointerInput& in) {
    const SettingsMenuState& menu = wb.interaction().menu;
    const auto& cells = settings_menu_cells();
    // A negative index means nothing is hovered, and the upper test keeps an index beyond the
    // table from being used. A hovered press cell wins over a wheel-only cell at the same place.
    if (menu.hovered >= 0 && static_cast<std::size_t>(menu.hovered) < cells.size())
        return cells[static_cast<std::size_t>(menu.hovered)]->flag;
    if (wb.vis.which_3d_main_menu) return nullptr;  // the selector ring is open
    const MenuContext ctx = settings_menu_context(wb);
    // The wheel-only cells are found from the pointer position and the menu's anchor at the moment
    // of the event, unlike the press cells, whose stored hover index is used.
    const int k = settings_menu_wheel_cell_at(ctx, menu.anchor, in.W, in.H, in.px, in.py);
    return k >= 0 ? settings_menu_wheel_cells()[static_cast<std::size_t>(k)].flag : nullptr;
}

// The order of the steps matters: flag, sensitivity, rows, resize, bounds. The flag is needed by
// all three middle steps, and the bounds come last to cover whatever those changed.
bool settings_menu_wheel(Workbench& wb, const PointerInput& in, int s) {
    const std::int32_t e = wb.vis.which_3d_engaged;
    // The engaged number runs from 1 to the number of created slots, with 0 for none. Anything
    // outside, or an open selector ring, returns before a value is touched, so the caller can use
    // the wheel otherwise.
    if (e < 1 || e > wb.vis.myVizCreated || wb.vis.which_3d_main_menu) return false;
    const int v = e - 1;
    const Modifiers& m = in.mods;
    const char* flag = settings_menu_wheel_flag(wb, in);
    // The corner buttons keep the wheel for themselves as the menu's cells do.
    const int corner = wb.interaction().panels.hovered_corner;
    // A corner button counts only when no menu cell was found. Its flag then takes the same path
    // as a cell's, through both lists and the rows.
    if (flag == nullptr && corner >= 0 && static_cast<std::size_t>(corner) < corner_cells().size())
        flag = corner_cells()[static_cast<std::size_t>(corner)].flag;
    // Shift without Ctrl sets the pointer sensitivity, unless the cell under the pointer takes
    // Shift; the view shows the new value until the pointer moves.
    ViewStart& view = wb.base.view;
    // With Ctrl held as well, Shift is left to the rows, so a Ctrl + Shift turn never changes the
    // sensitivity.
    if (m.shift && !m.ctrl && !listed(shift_cells, flag)) {
        // Integer division: s = 3 adds 1 and s = -3 takes 1 away, while a turn smaller than 3
        // changes nothing.
        view.mouse_sensitivity += s / 3;
        view.which_3d_adjust_wheel_sensitivity = true;
    }
    // Stands outside the Shift branch, so every handled event restores the minimum: from 1, a
    // downward notch gives 0 and is put back to 1. There is no upper limit here.
    view.mouse_sensitivity = std::max(view.mouse_sensitivity, 1);
    // Runs after a sensitivity step too; whether a row answers while Shift is down depends on that
    // row's modifiers.
    apply_menu_wheel_rows(wb, v, flag, m, s);
    // Does not ask whether a row was applied. A new cell that steps a value must therefore be
    // added to no_resize_cells, or its notch resizes the slot as well. Ctrl is let through because
    // resize uses it to spread the size to other slots.
    if (!m.shift && !m.alt && !listed(no_resize_cells, flag)) resize(wb, v, m, s);
    keep_slot_bounds(slot(wb, v));
    // Set even when no value changed, since the sensitivity display or a custom row may have
    // altered what is drawn.
    wb.requests.opengl_state_change = true;
    // Tells the caller the wheel was taken, also when no row matched and nothing was resized.
    return true;
}

}  // namespace vekt
