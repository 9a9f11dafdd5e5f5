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

#include "app/channels/channel_settings.h"
#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/tracks/gps_display_actions.h"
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
#include "app/tracks/track_actions.h"
#include "app/kinds/turning_point_actions.h"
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

constexpr double inf = std::numeric_limits<double>::infinity();

Visualisation& slot(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
VisSlotBlocks& blocks(Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }

// The process-wide pointer sensitivity; never below 1.
double sensitivity(const Workbench& wb) { return std::max(wb.base.view.mouse_sensitivity, 1); }

// Accessors of a slot field, a field of its track settings, and of its GPS scene and centripetal
// track records, as the rows take them.
template <auto F>
double get_slot(Workbench& wb, int v) {
    return static_cast<double>(slot(wb, v).*F);
}
template <auto F>
void set_slot(Workbench& wb, int v, double x) {
    auto& f = slot(wb, v).*F;
    f = static_cast<std::remove_reference_t<decltype(f)>>(x);
}
template <auto F>
double get_track(Workbench& wb, int v) {
    return static_cast<double>(slot(wb, v).dr_settings.*F);
}
template <auto F>
void set_track(Workbench& wb, int v, double x) {
    auto& f = slot(wb, v).dr_settings.*F;
    f = static_cast<std::remove_reference_t<decltype(f)>>(x);
}

double gps_vert_scale(Workbench& wb, int v) { return blocks(wb, v).gps_scene.gps_vert_scale; }
void set_gps_vert_scale(Workbench& wb, int v, double x) { blocks(wb, v).gps_scene.gps_vert_scale = static_cast<std::int32_t>(x); }
double centripetal_velocity(Workbench& wb, int v) { return blocks(wb, v).centripetal.centripetal_velocity; }
void set_centripetal_velocity(Workbench& wb, int v, double x) {
    blocks(wb, v).centripetal.centripetal_velocity = static_cast<float>(x);
}

double font_size(Workbench& wb, int) { return wb.base.view.which_3d_font_size; }
void set_font_size(Workbench& wb, int, double x) { wb.base.view.which_3d_font_size = x; }
double horiz_scale(Workbench& wb, int) { return wb.base.view.all_data_histogram_horiz_scale; }
void set_horiz_scale(Workbench& wb, int, double x) { wb.base.view.all_data_histogram_horiz_scale = x; }
double aspect_ratio(Workbench& wb, int) { return wb.base.view.elevation_aspect_ratio; }
void set_aspect_ratio(Workbench& wb, int, double x) { wb.base.view.elevation_aspect_ratio = x; }
double sub_sample(Workbench& wb, int) { return wb.gps_display.elevation_sub_sample; }
void set_sub_sample(Workbench& wb, int, double x) { wb.gps_display.elevation_sub_sample = static_cast<std::int32_t>(x); }
double turn_threshold(Workbench& wb, int) { return wb.derived.turning.turning_point_angle_threshold; }
void set_turn_threshold(Workbench& wb, int, double x) { wb.derived.turning.turning_point_angle_threshold = x; }

// ---- Conditions --------------------------------------------------------------------------------

bool gps_present(Workbench& wb, int) { return wb.gps.gps && wb.gps.table.GPS_coords > 0; }
bool tracking(Workbench& wb, int v) { return slot(wb, v).tracking; }
bool height_mode_3(Workbench& wb, int v) { return slot(wb, v).dr_settings.dr_height_mode == 3; }
bool reset_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_reset_ready_hold; }
bool sphere_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_sphere_ready_hold; }
bool vector_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_vector_ready_hold; }
bool cogs_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_cogs_ready_hold; }
bool quads_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_quads_ready_hold; }
bool axes_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_xyz_ready_hold; }
// The sphere's size means something only with the surrounding sphere (frame style 4).
bool sphere_frame_4(Workbench& wb, int v) { return slot(wb, v).sphere_frame == 4; }
bool colour_by_channel(Workbench& wb, int v) { return slot(wb, v).colour_by_channel; }
bool one_colour(Workbench& wb, int v) { return !slot(wb, v).colour_by_channel; }
bool wobbling(Workbench& wb, int v) { return slot(wb, v).auto_wobble; }
bool rotating(Workbench& wb, int v) { return slot(wb, v).auto_rotate; }
bool reset_held_tracking(Workbench& wb, int v) { return reset_held(wb, v) && tracking(wb, v); }
bool is_histogram(Workbench& wb, int v) { return slot(wb, v).kind == VisKind::Histogram; }
bool is_pcoords_slot(Workbench& wb, int v) { return slot(wb, v).kind == VisKind::ParallelCoordinates; }
bool gps_and_track_white_line(Workbench& wb, int v) { return gps_present(wb, v) && slot(wb, v).dr_track_white_line; }

// ---- Follow-ups --------------------------------------------------------------------------------

void dr_rebuild(Workbench& wb, int v) { create_dead_reckoned_arrays_new_vis(wb, v); }
void gps_rebuild(Workbench& wb, int v) { create_gps_graph_arrays_new_vis(wb, v); }
void centripetal_rebuild(Workbench& wb, int v) { create_centripetal_vis(wb, v); }
// A histogram whose cascade filter follows the pointer counts the pointed node's samples (the XYZ
// plot is rebuilt where its pointer moves).
void cascade_pointer_rebuild(Workbench& wb, int v) {
    if (slot(wb, v).kind == VisKind::Histogram && slot(wb, v).cascade_filter) create_1d2d_hist_new_vis(wb, v);
}
// The marked-event value feeds the dead-reckoned track and the dot plots' filter.
void marked_events_rebuild(Workbench& wb, int v) {
    const VisKind k = slot(wb, v).kind;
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
    if (slot(wb, v).kind == VisKind::DotPlot3d) rebuild_one_slot(wb, v, kind_set({VisKind::DotPlot3d}));
}
// The terrain mesh follows its sub-sampling once an elevation grid is loaded.
void elevation_rebuild(Workbench& wb, int) {
    GpsDisplayState& d = wb.gps_display;
    if (d.elevation.elevation_data_loaded)
        create_elevation_matrix(d.elevation, d.elevation_sub_sample, d.elev_vertices, d.elev_vertices_col);
}
void turning_points_rebuild(Workbench& wb, int v) {
    if (!slot(wb, v).turning_points_shown) return;
    calculate_turning_point_data(wb);
    dr_rebuild(wb, v);
}

// ---- Rules of their own ------------------------------------------------------------------------


// The backing of the track: every event flips its second switch and takes the next of its five
// levels, whichever way the wheel turns.
void backing(Workbench& wb, int v, int) {
    Visualisation& z = slot(wb, v);
    z.dr_backing_2 = !z.dr_backing_2;
    z.dr_backing_level = (z.dr_backing_level + 1) % 5;
}
// The compass heading correction, degrees, kept in the orientation page's "Compass offset" box:
// by the sensitivity while that is below 10, else ten degrees an event; counted round 0 .. 360.
// The heading follows, and every dead-reckoned track is built again with it.
void compass_correction(Workbench& wb, int, int s) {
    const double ms = sensitivity(wb);
    // A box that holds no number counts as 1, as the wheel's other boxes do.
    const double old = parse_double_or(wb.controls.text(ctl::orientation_scene_QM_compass_offset_tb), 1.0);
    const double change = ms < 10 ? std::trunc(ms * s / 3.0) : (s >= 0 ? 10.0 : -10.0);
    double x = std::fmod(old + change, 360.0);
    if (x < 0) x += 360.0;
    wb.controls.set_text(ctl::orientation_scene_QM_compass_offset_tb, number_text(x));
    apply_heading_correction_change(wb);
    for (int i = 0; i < wb.vis.myVizCreated; ++i)
        if (slot(wb, i).kind == VisKind::DeadReckoning) dr_rebuild(wb, i);
}

// The menu title without modifiers: the perspective view on or off, never on while the in-view
// traces are shown (they are drawn flat).
void perspective(Workbench& wb, int, int) {
    wb.vis.GLpersp = !wb.vis.GLpersp;
    if (wb.traces.which_3d_show_2d_trace) wb.vis.GLpersp = false;
}
// The menu title with Ctrl: the field of view swaps between 53 and 80 degrees with its far plane.
void field_of_view(Workbench& wb, int, int) {
    ViewStart& view = wb.base.view;
    const bool wide = view.GLpersp_FOV == 53.0;
    view.GLpersp_FOV = wide ? 80.0 : 53.0;
    wb.base.window.perspective_far = wide ? 13.0 : 9.0;
}
// The split a whole-file run carries the track to: from the loaded split to the file's last.
void export_split(Workbench& wb, int v, int s) {
    Visualisation& z = slot(wb, v);
    const double lo = wb.split.split_loaded_tb_value;
    const double hi = std::max<double>(static_cast<double>(wb.split.number_of_splits_in_file), lo);
    const double x = std::trunc(z.dr_export_split + sensitivity(wb) * s / 3.0);
    z.dr_export_split = static_cast<std::int32_t>(std::clamp(x, lo, hi));
}

// Full magnetometry: the alignment angle from 1 - sub-spheres to 0, a third of a step a notch; the
// row is drawn again about the sub-sphere it brings to the centre.
void full_mag_alignment_angle(Workbench& wb, int v, int s) {
    Visualisation& z = slot(wb, v);
    const double lo = std::min(0.0, 1.0 - static_cast<double>(z.all_mag_selected));
    z.all_mag_alignment_angle = static_cast<float>(std::clamp(std::trunc(z.all_mag_alignment_angle + s / 3.0), lo, 0.0));
    full_mag_rebuild(wb, v);
}

#define SLOT(f) get_slot<&Visualisation::f>, set_slot<&Visualisation::f>
#define TRACK(f) get_track<&DrSettings::f>, set_track<&DrSettings::f>

constexpr MenuWheelRow rows[] = {
    // Common cells.
    {"which_3d_name_instance_ready", MenuMods::Any, "instance label offset", MenuWheelStep::Add, 1, 90, true, false,
     -inf, inf, false, SLOT(instance_label_offset), nullptr, nullptr, nullptr},
    {"which_3d_menu_menu", MenuMods::None, "perspective view", MenuWheelStep::Custom, 0, 1, false, false, 0, 1, false,
     nullptr, nullptr, nullptr, nullptr, perspective},
    {"which_3d_menu_menu", MenuMods::CtrlNoShift, "field of view", MenuWheelStep::Custom, 0, 1, false, false, 0, 1,
     false, nullptr, nullptr, nullptr, nullptr, field_of_view},
    {"which_3d_vis_link_ready", MenuMods::Any, "link group", MenuWheelStep::Add, 1, 3, false, true, 1, 10, false,
     SLOT(vis_link_group), nullptr, nullptr, nullptr},
    {"which_3d_reset_ready", MenuMods::None, "text size", MenuWheelStep::Add, 1, 300, false, false, 0.1, 0.4, false,
     font_size, set_font_size, nullptr, nullptr, nullptr},
    {"which_3d_reset_ready", MenuMods::CtrlNoShift, "whole-data histogram scale", MenuWheelStep::Add, 1, 30, true,
     false, -inf, inf, false, horiz_scale, set_horiz_scale, dot_plot_rebuild, nullptr, nullptr},
    // The reset cell's value rows while the cell is held: a list index steps against the wheel.
    {"which_3d_selected_ready1", MenuMods::Any, "view mode", MenuWheelStep::Add, -1, 3, false, true, 0, 8, false,
     SLOT(view_mode), nullptr, reset_held, nullptr},
    {"which_3d_selected_ready2", MenuMods::NoCtrl, "point size", MenuWheelStep::Add, 1, 3, false, true, 1, 10, false,
     SLOT(point_size), nullptr, reset_held, nullptr},
    // One mode per notch, counted round all four modes.
    {"which_3d_selected_ready3", MenuMods::Any, "drawing mode", MenuWheelStep::Add, 1, 3, false, true, 0, 3, true,
     SLOT(draw_mode), nullptr, reset_held, nullptr},
    {"which_3d_selected_ready4", MenuMods::Any, "second vector switch", MenuWheelStep::Toggle, 0, 1, false, false, 0,
     1, false, SLOT(vector_flag_b), nullptr, reset_held, nullptr},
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
     inf, false, SLOT(auto_wobble_speed), nullptr, wobbling, nullptr},
    {"which_3d_auto_wobble_ready", MenuMods::Ctrl, "wobble step", MenuWheelStep::Add, 1, 1000, true, false, 0.002, inf,
     false, SLOT(auto_wobble_step), nullptr, wobbling, nullptr},
    {"which_3d_auto_rotate_ready", MenuMods::Any, "rotation speed", MenuWheelStep::Add, 1, 50, true, false, -inf, inf,
     false, SLOT(auto_rotate_speed), nullptr, rotating, nullptr},

    // GPS.
    {"which_3d_sphere_ready", MenuMods::Any, "sphere size", MenuWheelStep::Add, 1, 300, false, false, 0, inf, false,
     SLOT(sphere_size), nullptr, sphere_frame_4, nullptr},
    {"which_3d_vector_ready", MenuMods::NoCtrl, "axis labels", MenuWheelStep::Toggle, 0, 1, false, false, 0, 1, false,
     SLOT(axes_labels_shown), nullptr, nullptr, nullptr},
    {"which_3d_gps_vert_scale_ready", MenuMods::Any, "GPS vertical scale", MenuWheelStep::Add, 1, 3, true, true, 0, 100,
     false, gps_vert_scale, set_gps_vert_scale, gps_rebuild, nullptr, nullptr},

    // Dead reckoning.
    {"which_3d_dr_pitch_offset_ready", MenuMods::Any, "pitch offset", MenuWheelStep::Add, 1, 3, true, false, -inf, inf,
     false, TRACK(dr_pitch_offset_degrees), dr_rebuild, tracking, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::None, "depth mode pitch threshold", MenuWheelStep::Add, 1, 3,
     false, false, 0, inf, false, TRACK(dr_mode3_pitch_threshold), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::ShiftNoCtrlAlt, "metres per bar", MenuWheelStep::Add, 1, 300,
     false, false, -inf, inf, false, TRACK(dr_metres_per_bar), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::ShiftAltNoCtrl, "metres per bar, ten times", MenuWheelStep::Add,
     10, 300, false, false, -inf, inf, false, TRACK(dr_metres_per_bar), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_pressure_not_pitch_ready", MenuMods::Ctrl, "depth mode look-ahead", MenuWheelStep::Add, 1, 3, false,
     true, 1, 100, false, TRACK(dr_mode3_lookahead), dr_rebuild, height_mode_3, nullptr},
    {"which_3d_dr_vedba_limit_ready", MenuMods::Any, "VeDBA limit", MenuWheelStep::Add, 1, 300, true, false, 0, 10,
     false, TRACK(dr_vedba_limit_value), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_marked_events_ready", MenuMods::CtrlNoShift, "cascade root of the pointer", MenuWheelStep::Custom, 0, 1,
     false, true, 0, 0, false, nullptr, nullptr, cascade_pointer_rebuild, is_cascade_source, step_cascade_root_index},
    {"which_3d_dr_marked_events_ready", MenuMods::ShiftNoCtrl, "cascade layer of the pointer", MenuWheelStep::Custom, 0,
     1, false, true, 0, 0, false, nullptr, nullptr, cascade_pointer_rebuild, is_cascade_source, step_cascade_layer},
    {"which_3d_dr_marked_events_ready", MenuMods::AltNoShift, "cascade cell of the pointer", MenuWheelStep::Custom, 0, 1,
     false, true, 0, 0, false, nullptr, nullptr, cascade_pointer_rebuild, is_cascade_source, step_cascade_cell},
    {"which_3d_dr_marked_events_ready", MenuMods::CtrlShift, "cluster pushed to the cascade", MenuWheelStep::Custom, 0,
     1, false, true, 0, 0, false, nullptr, nullptr, nullptr, is_cascade_source, step_cascade_cluster},
    {"which_3d_dr_marked_events_ready", MenuMods::None, "marked-event value", MenuWheelStep::Add, 1, 3, false, true, 0,
     10, false, SLOT(marked_events_value), marked_events_rebuild, nullptr, nullptr},
    {"which_3d_dr_cont_calc_and_export_to_split_ready", MenuMods::Any, "last split of the whole-file run",
     MenuWheelStep::Custom, 0, 1, true, true, 0, 0, false, nullptr, nullptr, nullptr, nullptr, export_split},
    {"which_3d_dr_gps_stepping_ready", MenuMods::Any, "GPS stepping", MenuWheelStep::Add, 1, 3, true, true, 1, 86400,
     false, TRACK(dr_gps_stepping), dr_rebuild, gps_present, nullptr},
    {"which_3d_dr_wind_vector_ready", MenuMods::Any, "wind factor", MenuWheelStep::Add, 1, 3, true, false, 1.0, inf,
     false, TRACK(dr_wind_factor), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_gps_ground_truth_marked_events_ready", MenuMods::Any, "ground-truth marked event",
     MenuWheelStep::Add, 1, 3, true, true, 1, 10, false, TRACK(dr_truth_marked_event), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_DEM_ready", MenuMods::Ctrl, "elevation aspect ratio", MenuWheelStep::Add, 1, 300, false, false, 0.1,
     9.0, false, aspect_ratio, set_aspect_ratio, elevation_rebuild, nullptr, nullptr},
    {"which_3d_dr_DEM_ready", MenuMods::NoCtrl, "elevation sub-sampling", MenuWheelStep::Add, 1, 3, true, true, 1, 200,
     false, sub_sample, set_sub_sample, elevation_rebuild, nullptr, nullptr},
    {"which_3d_dr_kml_export_ready", MenuMods::None, "KML pseudo altitude", MenuWheelStep::Add, 10, 3, false, true,
     -inf, inf, false, SLOT(dr_pseudo_altitude), nullptr, nullptr, nullptr},
    {"which_3d_dr_kml_export_ready", MenuMods::CtrlNoShift, "KML pseudo altitude, hundreds", MenuWheelStep::Add, 100, 3,
     false, true, -inf, inf, false, SLOT(dr_pseudo_altitude), nullptr, nullptr, nullptr},
    {"which_3d_dr_kml_export_ready", MenuMods::ShiftAny, "KML option", MenuWheelStep::Toggle, 0, 1, false, false, 0, 1,
     false, SLOT(dr_kml_export), nullptr, nullptr, nullptr},
    {"which_3d_dr_turning_points_ready", MenuMods::NoShift, "turning-point angle", MenuWheelStep::Add, 1, 3, false,
     true, 10, 80, false, turn_threshold, set_turn_threshold, turning_points_rebuild, nullptr, nullptr},

    {"which_3d_glyph_ready", MenuMods::Any, "glyph size", MenuWheelStep::Add, 1, 3, true, true, 1, 50, false,
     SLOT(glyph_size), nullptr, nullptr, nullptr},
    {"which_3d_dr_backing_ready", MenuMods::NoCtrl, "backing level", MenuWheelStep::Custom, 0, 1, false, true, 0, 4,
     true, nullptr, nullptr, nullptr, nullptr, backing},
    {"which_3d_dr_show_stack_ready", MenuMods::NoCtrl, "height is VeDBA", MenuWheelStep::Add, 1, 3, false, true, 0, 1,
     true, SLOT(dr_height_is_vedba), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_show_stack_ready", MenuMods::Ctrl, "stack step", MenuWheelStep::Add, -10, 1, true, true, 10, inf,
     false, SLOT(dr_stack_step), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_colour_by_alt_ready", MenuMods::Any, "colour by altitude", MenuWheelStep::Add, -1, 3, false, true, 0,
     6, true, SLOT(dr_colour_by_alt), dr_rebuild, colour_by_channel, nullptr},
    {"which_3d_dr_colour_by_alt_ready", MenuMods::Any, "one colour", MenuWheelStep::Add, 3, 1, true, true, 0, 999,
     false, SLOT(mono_colour), dr_rebuild, one_colour, nullptr},
    {"which_3d_dr_correction_hairs_ready", MenuMods::None, "correction hair length", MenuWheelStep::Add, 1, 300, false,
     false, -inf, inf, false, SLOT(dr_correction_hair_length), dr_correction_hairs_new_vis, nullptr, nullptr},
    {"which_3d_dr_correction_hairs_ready", MenuMods::AltNoShift, "correction hairs", MenuWheelStep::Toggle, 0, 1,
     false, false, 0, 1, false, SLOT(dr_correction_hairs_b), dr_rebuild, nullptr, nullptr},
    {"which_3d_dr_scale_bar_ready", MenuMods::Any, "scale bar length", MenuWheelStep::Add, 1, 30, false, false, 0.2, 4,
     false, SLOT(dr_scale_bar_length), nullptr, nullptr, nullptr},
    {"which_3d_dr_ground_grid_ready", MenuMods::Any, "ground grid intensity", MenuWheelStep::Add, 1, 90, true, false, 0,
     1, false, SLOT(dr_ground_grid_intensity), nullptr, nullptr, nullptr},
    {"which_3d_dr_gps_overlay_colour_ready", MenuMods::Any, "GPS overlay colour", MenuWheelStep::Add, 1, 90, true,
     false, 0, 1, false, SLOT(dr_gps_overlay_colour), dr_rebuild, gps_present, nullptr},
    {"which_3d_dr_gps_line_thickness_ready", MenuMods::None, "GPS overlay point size", MenuWheelStep::Add, 1, 3, false,
     true, 1, 10, false, SLOT(dr_gps_point_size), nullptr, gps_present, nullptr},
    {"which_3d_dr_gps_line_thickness_ready", MenuMods::Ctrl, "GPS overlay thick line", MenuWheelStep::Toggle, 0, 1,
     false, false, 0, 1, false, SLOT(dr_gps_line_thickness), nullptr, gps_and_track_white_line, nullptr},
    {"which_3d_dr_gps_line_thickness_ready", MenuMods::ShiftNoCtrl, "GPS overlay line width", MenuWheelStep::Add, 1,
     300, false, false, -0.5, 0.5, false, SLOT(dr_gps_line_width), dr_rebuild, gps_present, nullptr},
    {"which_3d_dr_compass_heading_correction_value_ready", MenuMods::Any, "compass heading correction",
     MenuWheelStep::Custom, 0, 1, true, false, 0, 360, true, nullptr, nullptr, nullptr, nullptr, compass_correction},
    {"which_3d_dr_vertical_scale_ready", MenuMods::Any, "vertical scale", MenuWheelStep::Add, 1, 3, true, true, 0, 100,
     false, SLOT(dr_vertical_scale), dr_rebuild, nullptr, nullptr},

    // Centripetal track.
    {"which_3d_centripetal_velocity_adjust_ready", MenuMods::ShiftNoCtrl, "assumed speed, coarse", MenuWheelStep::Add,
     1, 30, true, false, 0.01, 50, false, centripetal_velocity, set_centripetal_velocity, centripetal_rebuild, nullptr,
     nullptr},
    {"which_3d_centripetal_velocity_adjust_ready", MenuMods::NoCtrlShift, "assumed speed", MenuWheelStep::Add, 1, 300,
     true, false, 0.01, 50, false, centripetal_velocity, set_centripetal_velocity, centripetal_rebuild, nullptr,
     nullptr},
    // 1D/2D histogram: bins a notch while the reset cell is held.
    {"which_3d_1d2d_hist_bins_x_selected_ready", MenuMods::None, "bins x", MenuWheelStep::Add, 1, 3, false, true, 3, 400,
     false, hist_bins_x, set_hist_bins_x, hist_rebuild, reset_held_tracking, nullptr},
    {"which_3d_1d2d_hist_bins_x_selected_ready", MenuMods::CtrlNoShift, "bins x and y", MenuWheelStep::Custom, 0, 1, false,
     false, 3, 400, false, nullptr, nullptr, nullptr, reset_held_tracking, hist_square_bins},
    {"which_3d_1d2d_hist_bins_x_selected_ready", MenuMods::CtrlShift, "bins of every histogram", MenuWheelStep::Custom, 0, 1,
     false, false, 3, 400, false, nullptr, nullptr, nullptr, reset_held_tracking, hist_all_bins},
    // The water level over the hull (or the island division): its percent with the level curve
    // on, else the threshold chosen among the counts; the curve itself on or off.
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::None, "water level", MenuWheelStep::Custom, 0, 1, false, false, 0,
     100, false, nullptr, nullptr, nullptr, hist_water_level_shown, hist_water_level_step},
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::CtrlShiftNoAlt, "water level of every histogram",
     MenuWheelStep::Custom, 0, 1, false, false, 0, 100, false, nullptr, nullptr, nullptr, hist_water_level_shown,
     hist_water_level_all},
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::ShiftAltNoCtrl, "level curve", MenuWheelStep::Toggle, 0, 1, false,
     false, 0, 1, false, SLOT(hist_level_curve), hist_rebuild, is_histogram, nullptr},
    {"which_3d_1d2d_find_convex_hull_ready", MenuMods::CtrlShiftAlt, "water level threshold, coarse",
     MenuWheelStep::Custom, 0, 1, false, false, 0, 1, false, nullptr, nullptr, nullptr, hist_level_curve_off,
     hist_water_level_coarse},
    // The 1D cut: its row, shown flag, scale and transparency.
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::None, "1D cut row", MenuWheelStep::Custom, 0, 1, false, false, 0, 400,
     false, nullptr, nullptr, nullptr, is_histogram, hist_cut_row_step},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::ShiftNoAlt, "1D cut flag", MenuWheelStep::Toggle, 0, 1, false, false, 0, 1,
     false, SLOT(hist_1d_cut_b), nullptr, is_histogram, nullptr},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::AltAlone, "1D cut scale", MenuWheelStep::Add, 1, 300, false, false, -inf,
     inf, false, SLOT(hist_1d_cut_scale), nullptr, is_histogram, nullptr},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::CtrlAlone, "1D cut transparency", MenuWheelStep::Add, 1, 1, false, false, 0,
     100, false, SLOT(hist_1d_transparency), nullptr, is_histogram, nullptr},
    {"which_3d_1d_cut_2d_hist_ready", MenuMods::CtrlAlt, "1D cut scale of every histogram", MenuWheelStep::Add, 1, 300,
     false, false, -inf, inf, false, SLOT(hist_1d_cut_scale), hist_cut_scale_to_all, is_histogram, nullptr},
    {"which_3d_1d2d_hist_bins_y_selected_ready", MenuMods::None, "bins y", MenuWheelStep::Add, 1, 3, false, true, 3, 400,
     false, hist_bins_y, set_hist_bins_y, hist_rebuild, reset_held_tracking, nullptr},
    // The magnetometer sphere: the reference sphere's radius, 0.05 units a step.
    {"which_3d_mag_sphere_ready", MenuMods::Any, "reference sphere radius", MenuWheelStep::Add, 1, 60, false, false, 0.1, 5.0,
     false, reference_sphere_radius_of, set_reference_sphere_radius, mag_scenes_changed, nullptr, nullptr},
    // Dot plots and their clustering.
    {"which_3d_kmeans_cluster_ready", MenuMods::NoCtrl, "random node count", MenuWheelStep::Add, 1, 3, false, true, 2, 50,
     false, kmeans_node_count_of, set_kmeans_node_count, dot_plot_rebuild_slot, random_nodes_clustering, nullptr},
    {"which_3d_highlight_clusters", MenuMods::Any, "cluster shown", MenuWheelStep::Add, 1, 3, true, true, 1, 50, false,
     kmeans_cluster_shown, set_kmeans_cluster_shown, dot_plot_rebuild_slot, honing_on, nullptr},
    {"which_3d_convert_clusters_to_marked_events", MenuMods::None, "cluster to convert", MenuWheelStep::Add, 1, 3, false,
     true, 0, 50, false, kmeans_selected_node_of, set_kmeans_selected_node, nullptr, nullptr, nullptr},
    {"which_3d_convert_clusters_to_marked_events", MenuMods::Ctrl, "marked-event value of the cluster", MenuWheelStep::Add,
     1, 3, false, true, 1, 9, false, kmeans_convert_value_of, set_kmeans_convert_value, nullptr, nullptr, nullptr},
    {"which_3d_toggle_divide_ready", MenuMods::Any, "data selection kind", MenuWheelStep::Custom, 0, 1, false, false, 0,
     2, true, nullptr, nullptr, nullptr, is_histogram, hist_selection_kind_step},
    {"which_3d_1d2d_divide_x_ready", MenuMods::None, "line divider", MenuWheelStep::Custom, 0, 1, false, false, 0, 0, true,
     nullptr, nullptr, nullptr, hist_line_division, hist_divider_step},
    {"which_3d_1d2d_divide_x_ready", MenuMods::AltNoShift, "island pushed", MenuWheelStep::Custom, 0, 1, false, false, 1, 0,
     false, nullptr, nullptr, nullptr, hist_divider_shown, hist_island_step},
    {"which_3d_1d2d_divide_x_ready", MenuMods::CtrlAlone, "value of a push", MenuWheelStep::Custom, 0, 1, false, false, 1, 0,
     false, nullptr, nullptr, nullptr, hist_divider_shown, hist_push_value_step},
    // 3D histogram and the sphere family.
    {"which_3d_3d_hist_bins_selected_ready", MenuMods::Any, "3D histogram bins", MenuWheelStep::Add, 1, 3, false, true, 2,
     100, false, hist3d_bins_of, set_hist3d_bins, hist3d_rebuild, is_hist3d, nullptr},
    {"which_3d_ball_height_adjust_ready", MenuMods::Any, "ball height modulation", MenuWheelStep::Add, 5, 3, false, true, 0,
     1000, false, ball_height_adjust_of, set_ball_height_adjust, sphere_rebuild, nullptr, nullptr},
    {"which_3d_dubai_resolution_ready", MenuMods::Any, "tiling resolution", MenuWheelStep::Add, 5, 3, false, true, 8, 400,
     false, dubai_resolution_of, set_dubai_resolution, dubai_retile, nullptr, nullptr},
    {"which_3d_dubai_height_select_ready", MenuMods::Any, "patch height quantity", MenuWheelStep::Add, 1, 3, false, true, 0,
     12, true, dubai_height_select_of, set_dubai_height_select, sphere_rebuild, nullptr, nullptr},
    // Rose plot and node-to-node graph.
    {"which_3d_roseplot_interrogate_ready", MenuMods::NoCtrl, "rose interrogate option", MenuWheelStep::Add, 1, 3, false,
     true, 0, 9, false, SLOT(roseplot_interrogate), nullptr, is_rose, nullptr},
    {"which_3d_roseplot_line_thickness_ready", MenuMods::None, "rose line thickness", MenuWheelStep::Add, 1, 3, false, true,
     1, 4, false, SLOT(roseplot_line_thickness), nullptr, is_rose, nullptr},
    {"which_3d_roseplot_line_thickness_ready", MenuMods::ShiftNoCtrl, "rose outline thickness", MenuWheelStep::Add, 1, 3,
     false, true, 4, 90, false, SLOT(line_thickness), nullptr, is_rose, nullptr},
    {"which_3d_roseplot_line_thickness_ready", MenuMods::CtrlNoShift, "rose bins", MenuWheelStep::Add, 1, 3, false, true,
     rose_bins_min, rose_bins_max, false, rose_bins_of, set_rose_bins, rose_node_rebuild, is_rose, nullptr},
    {"which_3d_node_to_node_select_start_node", MenuMods::Any, "start node", MenuWheelStep::Add, 1, 3, false, true, 1,
     node_values, false, n2n_start_node_of, set_n2n_start_node, rose_node_rebuild, is_node_graph, nullptr},
    {"which_3d_node_to_node_max_path_length", MenuMods::Any, "longest path", MenuWheelStep::Add, 1, 3, false, true,
     node_max_path_min, node_max_path_max, false, n2n_max_nodes_of, set_n2n_max_nodes, rose_node_rebuild, is_node_graph,
     nullptr},
    // The node-to-node graph's drawing scales and table.
    {"which_3d_node_to_node_persistence_scale", MenuMods::NoShift, "persistence scale", MenuWheelStep::Add, 1, 5, true,
     false, 0.1, 1e9, false, SLOT(dubai_value_a), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_persistence_scale", MenuMods::ShiftAny, "persistence scale, fine", MenuWheelStep::Add, 1, 30,
     true, false, 0.1, 1e9, false, SLOT(dubai_value_a), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_extend_scale", MenuMods::NoCtrl, "extend scale", MenuWheelStep::Add, 1, 30, true, false,
     0.01, 5, false, SLOT(dubai_value_b), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_extend_scale", MenuMods::Ctrl, "extend scale, fine", MenuWheelStep::Add, 1, 3000, true,
     false, 0.0001, 0.5, false, SLOT(dubai_value_c), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_disc_thickness", MenuMods::None, "disc thickness", MenuWheelStep::Add, 1, 3, true, false,
     0.0001, 1e9, false, SLOT(dubai_value_d), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_disc_thickness", MenuMods::ShiftNoCtrl, "disc thickness, fine", MenuWheelStep::Add, 1, 30,
     true, false, 0.0001, 1e9, false, SLOT(dubai_value_d), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_disc_thickness", MenuMods::CtrlNoShift, "vertical stretch", MenuWheelStep::Add, 1, 300, true,
     false, 0.1, 2, false, SLOT(vertical_stretch), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::ShiftNoCtrlAlt, "table line spacing", MenuWheelStep::Toggle, 0, 1,
     false, false, 0, 1, false, SLOT(tabulate_spacing), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::CtrlShift, "table first row", MenuWheelStep::Add, 1, 3, true, true, 0,
     1e9, false, SLOT(view_setting_4), node_graph_redraw, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::AltAlone, "table option", MenuWheelStep::Toggle, 0, 1, false, false, 0,
     1, false, SLOT(n2n_tab_flag), nullptr, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::CtrlAlt, "table value a", MenuWheelStep::Add, 1, 300, false,
     false, -1e9, 1e9, false, SLOT(n2n_tab_value_a), nullptr, is_node_graph, nullptr},
    {"which_3d_node_to_node_tabulate", MenuMods::ShiftAltNoCtrl, "table value b", MenuWheelStep::Add, 1, 300, false,
     false, -1e9, 1e9, false, SLOT(n2n_tab_value_b), nullptr, is_node_graph, nullptr},
    // Parallel coordinates: the value the brushes mark, the event filtered and the value it
    // proposes, the number of axes while the reset cell is held.
    {"which_3d_parallel_coords_opacity_ready", MenuMods::Any, "line opacity", MenuWheelStep::Add, 1, 300, false, false,
     0.01, 1, false, SLOT(pcoords_opacity), pcoords_rebuild, is_pcoords_slot, nullptr},
    {"which_3d_parallel_coords_mark_events_ready", MenuMods::Any, "value of the brushed marks", MenuWheelStep::Add, 1, 3,
     true, true, 0, 9, false, SLOT(pcoords_mark_event_value), nullptr, pcoords_marking, nullptr},
    {"which_3d_parallel_coords_filter_by_mark_events_ready", MenuMods::NoCtrl, "marked event filtered",
     MenuWheelStep::Add, 1, 3, true, true, 0, 9, false, SLOT(pcoords_mark_event_filter), pcoords_rebuild,
     pcoords_filtering, nullptr},
    {"which_3d_parallel_coords_filter_by_mark_events_ready", MenuMods::Ctrl, "value of the proposed marks",
     MenuWheelStep::Add, 1, 3, true, true, 0, 9, false, SLOT(pcoords_filter_value), pcoords_rebuild, pcoords_filtering,
     nullptr},
    // Behavioural cascade: the root "Run cascade" replays, 1 .. R.
    {"which_3d_bh_run_selected_behav_cascade_ready", MenuMods::Any, "cascade root", MenuWheelStep::Custom, 0, 1, false,
     true, 0, 0, false, nullptr, nullptr, nullptr, is_cascade, step_cascade_root},
    {"which_3d_parallel_coords_num_channels", MenuMods::Any, "number of axes", MenuWheelStep::Add, 1, 3, false, true, 2,
     10, false, SLOT(pcoords_channel_count), pcoords_rebuild, pcoords_channels_row, nullptr},
    // Device orientation (reset cell held): the surge, heave and sway axes (then the axis check),
    // the housing, the orientation from the list, the animal shown (wrapping round the list).
    {"which_3d_channel_x_selected_ready", MenuMods::Any, "surge axis", MenuWheelStep::Add, -1, 3, false, true, 0, 5, false,
     SLOT(orientation_axis_1), devori_axes_changed, devori_reset_held, nullptr},
    {"which_3d_channel_y_selected_ready", MenuMods::Any, "heave axis", MenuWheelStep::Add, -1, 3, false, true, 0, 5, false,
     SLOT(orientation_axis_2), devori_axes_changed, devori_reset_held, nullptr},
    {"which_3d_channel_z_selected_ready", MenuMods::Any, "sway axis", MenuWheelStep::Add, -1, 3, false, true, 0, 5, false,
     SLOT(orientation_axis_3), devori_axes_changed, devori_reset_held, nullptr},
    {"which_3d_orientation_device_ready", MenuMods::Any, "housing model", MenuWheelStep::Add, -1, 3, false, true, 0, 4,
     false, SLOT(housing_model), devori_rebuild, devori_reset_held, nullptr},
    {"which_3d_all_orientation_device_ready", MenuMods::Any, "device orientation", MenuWheelStep::Add, -1, 3, false, true,
     0, 23, false, SLOT(device_orientation_index), devori_from_list, devori_reset_held, nullptr},
    {"which_3d_all_orientation_animal_ready", MenuMods::Any, "animal shown", MenuWheelStep::Add, -1, 3, false, true, 0,
     animal_mesh_count - 1, true, SLOT(animal_mesh_index), devori_rebuild, devori_reset_held, nullptr},
    // Full magnetometry: the spacing of the sub-spheres, the alignment angle, the alignment
    // option, the sample step of the whole-file load.
    {"which_3d_all_mag_alignment_ready", MenuMods::CtrlShift, "sub-sphere spacing", MenuWheelStep::Add, 1, 3, false, true,
     1, 10, false, SLOT(all_mag_spacing), full_mag_rebuild, full_mag_slot_engaged, nullptr},
    {"which_3d_all_mag_alignment_ready", MenuMods::CtrlNoShift, "alignment angle", MenuWheelStep::Custom, 0, 1, false,
     false, 0, 0, false, nullptr, nullptr, nullptr, full_mag_slot_engaged, full_mag_alignment_angle},
    {"which_3d_all_mag_alignment_ready", MenuMods::None, "alignment option", MenuWheelStep::Toggle, 0, 1, false, false, 0,
     1, false, SLOT(all_mag_alignment_on), full_mag_alignment_toggled, full_mag_slot_engaged, nullptr},
    {"which_3d_all_mag_alignment_ready", MenuMods::AltNoShift, "whole-file sample step", MenuWheelStep::Add, 1, 3, false,
     true, 1, 1e9, false, SLOT(option_count_10), nullptr, full_mag_slot_engaged, nullptr},
    // The XYZ plot's smoothed acceleration, the mass of its force columns and its depth-rate series.
    {"which_3d_3d_plot_subtract_second_smoothed_acc", MenuMods::Any, "smoothed acceleration window", MenuWheelStep::Add,
     1, 3, false, true, 5, inf, false, acc_smoothing_of, set_acc_smoothing, smoothed_acc_changed, subtracting_acc, nullptr},
    {"which_3d_3d_plot_subtract_second_mass_acc", MenuMods::Any, "mass of the force columns", MenuWheelStep::Add, 1, 30,
     false, false, 0.1, inf, false, force_mass_of, set_force_mass, force_mass_changed, force_columns_on, nullptr},
    {"which_3d_3d_plot_subtract_second_pitch_acc", MenuMods::CtrlAlone, "depth difference window", MenuWheelStep::Add, 1,
     3, false, true, 2, inf, false, depth_diff_window_of, set_depth_diff_window, depth_diff_changed, depth_weighting_on,
     nullptr},
    {"which_3d_3d_plot_subtract_second_pitch_acc", MenuMods::ShiftAny, "pitch smoothing window", MenuWheelStep::Add, 1, 3,
     true, true, 2, inf, false, pitch_smoothing_of, set_pitch_smoothing, pitch_smoothing_changed, depth_weighting_on,
     nullptr},
};

#undef SLOT
#undef TRACK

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

bool listed(std::span<const std::string_view> list, const char* flag) {
    return flag != nullptr && std::find(list.begin(), list.end(), std::string_view(flag)) != list.end();
}

// The slot's size: by the sensitivity while it is below 5, else a fixed 0.15 per event (a turn of
// 0 counts as up); never below 0.001. With Ctrl, every other slot of a histogram or a
// dead-reckoned track takes the same size.
void resize(Workbench& wb, int v, const Modifiers& m, int s) {
    Visualisation& z = slot(wb, v);
    const double ms = sensitivity(wb);
    double size = z.size;
    size += ms < 5 ? ms * s / 250.0 : (s >= 0 ? 0.15 : -0.15);
    z.size = static_cast<float>(std::max(size, 0.001));
    if (!m.ctrl || (z.kind != VisKind::Histogram && z.kind != VisKind::DeadReckoning)) return;
    for (int i = 0; i < wb.vis.myVizCreated; ++i)
        if (i != v && slot(wb, i).kind == z.kind) slot(wb, i).size = z.size;
}

// Bounds every engaged slot keeps after a wheel event.
void keep_slot_bounds(Visualisation& z) {
    z.vector_line_width = std::clamp(z.vector_line_width, 1, 10);
    z.cog_depth_percent = std::clamp(z.cog_depth_percent, 1, 100);
    z.cog_teeth = std::clamp(z.cog_teeth, 20, 100);
    z.cog_radius_percent = std::clamp(z.cog_radius_percent, 1, 20);
    z.sphere_scale_percent = std::clamp(z.sphere_scale_percent, 1, 100);
    z.sphere_divisions = std::clamp(z.sphere_divisions, 1, 100);
    z.sphere_point_size = std::clamp(z.sphere_point_size, 1, 10);
    z.point_size = std::clamp(z.point_size, 1, 10);
    z.draw_mode = ((z.draw_mode % 4) + 4) % 4;
}

}  // namespace

bool menu_mods_match(MenuMods rule, const Modifiers& m) {
    switch (rule) {
        case MenuMods::Any: return true;
        case MenuMods::None: return m.none();
        case MenuMods::NoCtrl: return !m.ctrl;
        case MenuMods::NoShift: return !m.shift;
        case MenuMods::Ctrl: return m.ctrl;
        case MenuMods::CtrlShift: return m.ctrl && m.shift;
        case MenuMods::CtrlNoShift: return m.ctrl && !m.shift;
        case MenuMods::ShiftAny: return m.shift;
        case MenuMods::ShiftNoCtrl: return m.shift && !m.ctrl;
        case MenuMods::ShiftNoCtrlAlt: return m.shift && !m.ctrl && !m.alt;
        case MenuMods::ShiftAltNoCtrl: return m.shift && m.alt && !m.ctrl;
        case MenuMods::NoCtrlShift: return !m.ctrl && !m.shift;
        case MenuMods::AltNoShift: return m.alt && !m.shift;
        case MenuMods::CtrlShiftNoAlt: return m.ctrl && m.shift && !m.alt;
        case MenuMods::CtrlShiftAlt: return m.ctrl && m.shift && m.alt;
        case MenuMods::ShiftNoAlt: return m.shift && !m.alt;
        case MenuMods::AltAlone: return m.alt && !m.ctrl && !m.shift;
        case MenuMods::CtrlAlone: return m.ctrl && !m.shift && !m.alt;
        case MenuMods::CtrlAlt: return m.ctrl && m.alt && !m.shift;
    }
    return false;
}

std::span<const MenuWheelRow> menu_wheel_rows() { return rows; }

int apply_menu_wheel_rows(Workbench& wb, int v, const char* flag, const Modifiers& m, int s) {
    if (flag == nullptr) return 0;
    int applied = 0;
    for (const MenuWheelRow& r : rows) {
        if (std::strcmp(r.flag, flag) != 0 || !menu_mods_match(r.mods, m) || (r.when != nullptr && !r.when(wb, v)))
            continue;
        ++applied;
        switch (r.step) {
            case MenuWheelStep::Custom: r.custom(wb, v, s); break;
            case MenuWheelStep::Toggle: r.set(wb, v, r.get(wb, v) != 0 ? 0 : 1); break;
            case MenuWheelStep::Add: {
                const double change = r.num * s * (r.by_sensitivity ? sensitivity(wb) : 1.0) / r.den;
                const double x = r.get(wb, v) + change;
                r.set(wb, v, wheel_bounded(r.whole ? std::trunc(x) : x, r.lo, r.hi, r.wrap));
                break;
            }
        }
        if (r.then != nullptr) r.then(wb, v);
    }
    return applied;
}

const char* settings_menu_wheel_flag(Workbench& wb, const PointerInput& in) {
    const SettingsMenuState& menu = wb.interaction().menu;
    const auto& cells = settings_menu_cells();
    if (menu.hovered >= 0 && static_cast<std::size_t>(menu.hovered) < cells.size())
        return cells[static_cast<std::size_t>(menu.hovered)]->flag;
    if (wb.vis.which_3d_main_menu) return nullptr;  // the selector ring is open
    const MenuContext ctx = settings_menu_context(wb);
    const int k = settings_menu_wheel_cell_at(ctx, menu.anchor, in.W, in.H, in.px, in.py);
    return k >= 0 ? settings_menu_wheel_cells()[static_cast<std::size_t>(k)].flag : nullptr;
}

bool settings_menu_wheel(Workbench& wb, const PointerInput& in, int s) {
    const std::int32_t e = wb.vis.which_3d_engaged;
    if (e < 1 || e > wb.vis.myVizCreated || wb.vis.which_3d_main_menu) return false;
    const int v = e - 1;
    const Modifiers& m = in.mods;
    const char* flag = settings_menu_wheel_flag(wb, in);
    // The corner buttons keep the wheel for themselves as the menu's cells do.
    const int corner = wb.interaction().panels.hovered_corner;
    if (flag == nullptr && corner >= 0 && static_cast<std::size_t>(corner) < corner_cells().size())
        flag = corner_cells()[static_cast<std::size_t>(corner)].flag;
    // Shift without Ctrl sets the pointer sensitivity, unless the cell under the pointer takes
    // Shift; the view shows the new value until the pointer moves.
    ViewStart& view = wb.base.view;
    if (m.shift && !m.ctrl && !listed(shift_cells, flag)) {
        view.mouse_sensitivity += s / 3;
        view.which_3d_adjust_wheel_sensitivity = true;
    }
    view.mouse_sensitivity = std::max(view.mouse_sensitivity, 1);
    apply_menu_wheel_rows(wb, v, flag, m, s);
    if (!m.shift && !m.alt && !listed(no_resize_cells, flag)) resize(wb, v, m, s);
    keep_slot_bounds(slot(wb, v));
    wb.requests.opengl_state_change = true;
    return true;
}

}  // namespace vekt
