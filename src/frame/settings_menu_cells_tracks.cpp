/*
 * Lays out the cells of the GPS scene, the dead-reckoned track and the centripetal track as one
 * constant table and returns it as a span. A row is chosen first by its kind set, then by a
 * predicate over the menu context: the open page, the slot's tracking, or whether GPS fixes are
 * loaded. The predicates only read the context, so the same context gives the same set of cells.
 * One row, the marked-event cell, also serves the dot plots and several other kinds, so a change
 * to it reaches beyond the tracks.
 */
#include "frame/settings_menu_cells_tracks.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
// GPS and dead reckoning number their rows from (2, 0) independently, and only these separate sets
// keep them apart: at (2, 0) one has all fixes and the other the 3D track. The marked-event cell
// at (2, 14) leaves GPS out of its wider set, as the GPS scene has its single-point cell there.
constexpr KindSet gps = kinds_of({VisKind::GpsScene}), dr = kinds_of({VisKind::DeadReckoning}),
                  centripetal = kinds_of({VisKind::CentripetalTrack});
// The marked-event cell also steps the filter of the rose plot and the node-to-node graph.
constexpr KindSet dr_and_dots =
    kinds_of({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Histogram, VisKind::Rose, VisKind::Histogram3d, VisKind::DeadReckoning,
              VisKind::RotationCorrection, VisKind::FullMagnetometry, VisKind::NodeToNode});

// The null test has to precede the read of the slot. On its own this serves the fill cell of the
// centripetal track, which lies in column 0 and does not depend on the options page.
bool tracking(const MenuContext& c) { return c.slot != nullptr && c.slot->tracking; }
// Looks at the page alone and never at the slot, so a cell with this condition is offered whether
// or not the slot tracks. The track exports and the stored-position cells use it.
bool options(const MenuContext& c) { return c.options_page; }
// With the options page open and no slot, tracking gives false: the 3D track cell at (2, 0) is
// hidden, while the solid grid cell at (2, 3), which asks only for the page, still shows.
bool options_tracking(const MenuContext& c) { return c.options_page && tracking(c); }
// Cells that act on the GPS fixes are offered only while fixes are loaded.
bool options_gps(const MenuContext& c) { return c.options_page && c.gps_loaded; }

// Cells whose left press does nothing (the wheel sets their values) are left out: a press there
// would have nothing to fire.
constexpr MenuCell track_cells[] = {
    // GPS: the scene's options page (its frame, axes, cogs and grid are the frame cells).
    {"which_3d_gps_toggle_full_gps_ready", 2, 0, h, h, gps, options_tracking, "Fu", "All fixes, not only the GPS window"},
    {"which_3d_gps_flatten_ready", 2, 1, h, h, gps, options_tracking, "Fl", "Flatten the track (no heights)"},
    {"which_3d_gps_ground_grid_and_solid_ready", 2, 2, h, h, gps, options, "Gr", "Solid ground"},
    {"which_3d_gps_long_lat_labels_ready", 2, 3, h, h, gps, options, "LL", "Longitude and latitude labels"},
    {"which_3d_gps_shadow_ready", 2, 4, h, h, gps, options_tracking, "Sh", "Shadow of the track"},
    {"which_3d_gps_centralise_ready", 2, 5, h, h, gps, options_tracking, "Ce", "Centre the GPS window's fixes"},
    {"which_3d_gps_hold_ready", 2, 6, h, h, gps, options_tracking, "Ho", "Hold the scene"},
    {"which_3d_gps_auto_scale_ready", 2, 13, h, h, gps, options_tracking, "Se", "Scale the GPS window's fixes on their own"},
    {"which_3d_gps_single_point_ready", 2, 14, h, h, gps, options_tracking, "1P", "Centre the current fix"},
    {"which_3d_gps_vector_ring_cross_ready", 2, 15, h, h, gps, options, "RC", "Ring and cross at the current fix"},

    // Dead reckoning.
    {"which_3d_dr_use_pitch_ready", 2, 0, h, h, dr, options_tracking, "3D", "Heights on (3D track) or a flat track"},
    {"which_3d_dr_colour_by_alt_ready", 2, 1, h, h, dr, options_tracking, "CA",
     "Colour by altitude or in one colour (wheel: the altitude scheme or the colour)"},
    {"which_3d_dr_dyn_colour_selected_ready", 2, 2, h, h, dr, options_tracking, "Dy", "Dynamic colour map"},
    {"which_3d_dr_solid_grid_ready", 2, 3, h, h, dr, options, "SG", "Solid grid"},
    {"which_3d_dr_centralise_ready", 2, 4, h, h, dr, options_tracking, "Ce", "Centre the track"},
    {"which_3d_dr_pressure_not_pitch_ready", 2, 5, h, h, dr, options_tracking, "Hm",
     "Height from pressure, from pitch, or depth with the pressure change"},
    {"which_3d_dr_show_white_line_position_ready", 2, 8, h, h, dr, options, "WL", "Mark the left white line on the track"},
    {"which_3d_dr_export_track_ready", 2, 9, h, h, dr, options, "CSV", "Export the track as a comma file"},
    {"which_3d_dr_show_stack_ready", 2, 10, h, h, dr, options, "St", "White-line position: off, point, stack"},
    {"which_3d_dr_vedba_limit_ready", 2, 11, h, h, dr, options_tracking, "VL", "Limit the VeDBA of a step"},
    {"which_3d_dr_vedba_threshold_coeff_ready", 2, 12, h, h, dr, options_tracking, "TC", "Step thresholds and coefficients"},
    {"which_3d_dr_height_graph_ready", 2, 13, h, h, dr, options_tracking, "Pr", "Height profile: off, beside, below"},
    // Shared with the dot plots: there the wheel steps the marked-event filter.
    {"which_3d_dr_marked_events_ready", 2, 14, h, h, dr_and_dots, options, "ME",
     "Step only at marked events, by their value; dot plots: the marked-event filter (wheel)"},
    {"which_3d_dr_define_long_lat_alt_ready", 2, 16, h, h, dr, options, "LLA", "Start longitude, latitude and altitude"},
    {"which_3d_dr_long_lat_labels_ready", 2, 17, h, h, dr, options, "LL", "Longitude and latitude labels in a fixed box"},
    {"which_3d_dr_vector_ring_cross_ready", 2, 18, h, h, dr, options, "RC", "Ring and cross at the white line"},
    {"which_3d_dr_smooth_raw_vedba_ready", 2, 19, h, h, dr, options, "Sm", "Steps from smoothed or raw VeDBA"},
    {"which_3d_dr_show_bookmark_categories_ready", 2, 20, h, h, dr, options, "BC", "Bookmark categories along the track"},
    {"which_3d_dr_ground_grid_ready", 2, 21, h, h, dr, options, "GG", "Ground grid"},
    {"which_3d_dr_store_in_main_array_ready", 3, 0, h, h, dr, options, "SM",
     "Store the track's positions for the export (this split's track only)"},
    {"which_3d_dr_clear_main_array_ready", 3, 1, h, h, dr, options, "CM", "Clear the stored positions"},
    {"which_3d_dr_overlay_gps_ready", 3, 2, h, h, dr, options_gps, "GO", "GPS overlay (starts at the first fix)"},
    {"which_3d_dr_cont_calc_and_export_to_split_ready", 3, 3, h, h, dr, options, "Ex",
     "Carry the track through every split and export it"},
    {"which_3d_dr_altitude_metres_ready", 3, 5, h, h, dr, options, "m", "Altitude in metres"},
    {"which_3d_dr_gps_correction_ready", 3, 10, h, h, dr, options_gps, "GC", "Correct the track with the GPS fixes"},
    {"which_3d_dr_backing_ready", 3, 11, h, h, dr, options, "Bk", "Backing"},
    {"which_3d_dr_gps_vedba_gps_spd_ready", 3, 12, h, h, dr, options_gps, "VS", "VeDBA against GPS speed"},
    {"which_3d_dr_scale_bar_ready", 3, 13, h, h, dr, options, "SB", "Scale bar"},
    {"which_3d_dr_graph_bearing_range_error_ready", 3, 14, h, h, dr, options_gps, "BR", "Bearing and range error graph"},
    {"which_3d_dr_wind_vector_ready", 3, 15, h, h, dr, options, "Wi", "Wind or current drift"},
    {"which_3d_dr_gps_first_last_only_ready", 3, 16, h, h, dr, options, "FL", "Correct with the first and last fix only"},
    {"which_3d_dr_gps_ground_truth_marked_events_ready", 3, 17, h, h, dr, options, "GT",
     "Only fixes at marked events correct the track"},
    {"which_3d_dr_DEM_ready", 3, 18, h, h, dr, options, "DEM", "Elevation model"},
    {"which_3d_dr_kml_export_ready", 3, 19, h, h, dr, options, "KML", "Export the track as KML"},
    {"which_3d_dr_correction_hairs_ready", 3, 20, h, h, dr, options, "CH",
     "Correction hairs (Ctrl: export the bearing and range corrections)"},
    {"which_3d_dr_turning_points_ready", 3, 21, h, h, dr, options, "TP",
     "Turning points (Ctrl: one per second; Ctrl + Shift: mark them; Shift or Alt: export the summaries)"},

    // Centripetal track.
    {"which_3d_centripetal_tri_fill_ready", 0, 1, h, h, centripetal, tracking, "Fi", "Fill the turn"},
    {"which_3d_centripetal_export_ready", 0, 2, h, h, centripetal, nullptr, "Ex", "Export the centripetal track"},
    {"which_3d_centripetal_add_to_buffer_ready", 0, 3, h, h, centripetal, nullptr, "Bu",
     "Add the track to the export's buffer"},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed, but it does need
// a free position. For dead reckoning, the wheel table already holds rows 6 and 7 of column 2 and
// rows 4, 7, 8 and 9 of column 3; for GPS it holds (2, 10), and for the centripetal track (0, 5).
std::span<const MenuCell> settings_menu_track_cells() { return track_cells; }

}  // namespace vekt
