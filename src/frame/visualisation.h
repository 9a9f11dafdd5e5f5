#pragma once
// One visualisation slot: a common record (identity, data range, placement, channels, colour and
// orientation) and one record per visualisation kind. Visualisation inherits them so that each
// field keeps its own name (`v.hist_limits`, `v.dr_start_longitude`). A kind's record holds the fields
// code reads today; its further fields arrive with the kind's builder.
// Defaults below are those of a fresh record; creation (vis_slots.cpp) sets the kind-dependent ones.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "channels/dead_reckoning.h"
#include "frame/slot_array.h"
#include "frame/vis_kind.h"

namespace vekt {

// Dead reckoning (kind 11).
struct VisDeadReckoning {
    DrSettings dr_settings;  // step table, height mode, wind, start, GPS correction
    DrTrack dr_track;        // the last track built for the slot
    std::int32_t dr_first_fix_offset = 0;  // samples from the track start to its first fix
    bool dr_kml_export = false;
    std::int32_t dr_export_split = 0;  // set at creation
    bool dr_inherit_last_gps = false;
    std::array<double, 22> dr_step_table{};  // set at creation
    std::int32_t dr_profile_mode = 0;
    double dr_handover_longitude = 0.0;
    double dr_handover_latitude = 0.0;
    double dr_handover_height = 0.0;
    double dr_start_longitude = 0.0;
    double dr_start_latitude = 0.0;
    double dr_start_height = 0.0;
    // Heading turning points shown on the track (the scene's turning-point cell), thinned to one
    // per clock second (flag a), written into the marked events (on) with this value.
    bool turning_points_shown = false;
    bool turning_points_flag_a = false;
    bool turning_points_flag_b = false;
    bool turning_points_on = false;
    std::int32_t turning_points_marker_size = 1;
    // Bookmark-category labels on the track, also written as placemarks into its KML.
    bool dr_show_bookmark_categories = false;
    // With `dr_kml_export` set, the KML takes at most one coordinate line every this many points.
    std::int32_t dr_kml_thinning = 1000;
    // Metres added to every altitude of the track's KML, so that map tools draw it above the ground.
    std::int32_t dr_pseudo_altitude = 1000;
    // Switches of the scene's settings menu.
    bool dr_solid_grid = false;
    std::int32_t dr_show_white_line_position = 0;  // 0 off, 1 point, 2 stack
    bool dr_long_lat_labels_2 = false;  // longitude, latitude and height labels along the scene's edges
    // The scene is mapped from the fixed box (entries 6 .. 9 of `dr_table_3`: longitude min, max,
    // latitude min, max, degrees) instead of the track's own extremes.
    bool dr_use_fixed_box = false;
    std::array<double, 14> dr_table_3{};
    // The scene is shifted so that the middle of the track's own extent lies at the slot's centre.
    bool dr_centralise = false;
    bool dr_vector_ring_cross_2 = false;
    bool dr_ground_grid = false;
    bool dr_overlay_gps = false;
    bool dr_backing = false;
    bool dr_vedba_gps_speed = false;
    bool dr_scale_bar = false;
    bool dr_bearing_range_error_graph = false;
    bool dr_dem = false;
    bool dr_correction_hairs_b = false;
    // Values the scene's menu cells step with the wheel.
    bool dr_backing_2 = false;
    std::int32_t dr_backing_level = 0;          // 0 .. 4, counted round
    std::int32_t dr_stack_step = 10;            // samples between the stack's lines, at least 10
    std::int32_t dr_height_is_vedba = 0;        // 1: the plotted height is the smoothed VeDBA
    std::int32_t dr_colour_by_alt = 4;          // 0 .. 6, counted round
    double dr_correction_hair_length = double{0.1f};
    float dr_scale_bar_length = 1.0f;           // 0.2 .. 4
    float dr_ground_grid_intensity = 0.5f;      // 0 .. 1
    double dr_gps_overlay_colour = 0.75;        // 0 .. 1
    std::int32_t dr_gps_point_size = 2;         // 1 .. 10
    float dr_gps_line_width = 0.0f;             // -0.5 .. 0.5
    bool dr_gps_line_thickness = false;
    std::int32_t dr_vertical_scale = 60;        // percent, 0 .. 100
    // The track's positions go to the per-sample columns the text export writes ("DR Long",
    // "DR Lat", "DR Alt") at every build of the track while this is set.
    bool dr_store_in_main_array = false;
};

// K-means clustering.
struct VisClustering {
    std::vector<std::string> cluster_names;
    bool kmeans_consecutive = false;  // set at creation
    bool kmeans_consecutive_exists = false;
    bool clustering_on = false;
    std::int32_t cluster_mode = 1;        // 0 random nodes, 1 nodes placed by hand, 2 density clustering
    std::int32_t kmeans_node_count = 4;   // random mode, 1 .. 50
    std::int32_t kmeans_nodes_added = 0;  // hand-placed nodes
    std::array<float, 50> kmeans_hand_x{}, kmeans_hand_y{}, kmeans_hand_z{};
    std::array<float, 50> kmeans_centre_x{}, kmeans_centre_y{}, kmeans_centre_z{};
    std::uint32_t kmeans_seed = 1;        // random nodes are drawn from this
    bool kmeans_honing = false;           // show only cluster `kmeans_clusters`
    std::int32_t kmeans_clusters = 1;
    bool kmeans_node_radius_on = false;
    float kmeans_node_radius = 0.1f;
    double sphere_diameter = 0.25;
    bool kmeans_to_marked_events = false;
    std::int32_t kmeans_selected_node = 0;  // 0 every cluster
    std::int32_t kmeans_convert_value = 1;
    bool kmeans_convert_flag = false;
    std::int32_t kmeans_flag_layer = 1;     // the flag layer of cluster 1 (cluster c: layer + c - 1, up to 16)
    float dbc_epsilon = 0.2f;
    bool dbc_disabled = false;
    bool kmeans_add_node = false;         // presses in the plot place nodes
    bool kmeans_realtime_honing = false;
    bool kmeans_distant_loops = false;
    bool loops_from_sphere_centre = false;
    bool kmeans_use_x = true, kmeans_use_y = true, kmeans_use_z = true;
    bool kmeans_quads_xy = false, kmeans_quads_xz = false, kmeans_quads_yz = false;
};

// Dot plots (kinds 1, 2 and 12).
struct VisDotPlot {
    float point_alpha = 0.5f;
    double data_zoom = 1.0;
    bool polar_radius = false, polar_radius_inverted = false;
    bool pitch_correct = false;
    bool depth_rate_weighting = false;
    float depth_rate_factor = 0.1f;
    bool export_force_columns = false;  // the points' export adds the force columns (x mass x 9.81)
    bool cascade_filter = false;
    std::int64_t cascade_filter_address = 0;
    bool colour_range_locked = false;
    bool two_d = true;              // kind 1: two-dimensional
    std::int32_t colour_map = 0;    // the slot's map in the bank
    bool origin_cleared = false;
    std::int32_t white_line_point = 0;
    std::array<double, 3> centroid{}, centroid_half{};
};

// The 1D/2D histogram's grid is drawn in the middle 12/17 of the slot (half width 0.70588 of the
// slot's size), where the pointer finds its cells; the cells that can be selected by hand.
inline constexpr double hist_grid_half = 0.70588;
inline constexpr int hist_selection_cells = 90000;

// 1D/2D and 3D histograms (kinds 4 and 8).
struct VisHistogram {
    double hist_max_height = 0.0;
    std::array<double, 100> hist_limits{};  // set at creation
    std::int32_t hist3d_max = 0;
    std::int32_t hist3d_min = 0;
    bool hist_subtract_on = false;
    std::int32_t subtract_partner_ident = 0;
    std::int32_t subtract_owner_ident = 0;
    std::int32_t difference_ident = 0;
    bool is_hist_difference = false;
    bool difference_exists = false;
    // The 1D/2D histogram (kind 4). `hist_limits` 0..3 automatic x min, x max, y min, y max;
    // 4..7 the full x and y ranges; 8..11 the user's x min, x max, y min, y max.
    std::int32_t bins_x = 30;
    std::int32_t bins_y = 30;
    bool hist_is_2d = false;
    bool hist_log_amp = false;
    bool hist_lock_ranges = false;  // count inside the user range
    bool hist_user_range_initialised = false;
    double hist_user_bin_width_x = 0.0, hist_user_bin_width_y = 0.0;
    double hist_bin_width_x = 1.0, hist_bin_width_y = 1.0;
    bool hist_auto_below_user_x = false, hist_auto_beyond_user_y = false;
    std::int32_t hist_total_count = 0;
    double hist_plot_height = 0.0;
    // Data selection: 0 island division (with island detection), 1 line division, 2 cell selection.
    bool hist_data_selection = false;
    std::int32_t hist_selection_kind = 1;
    bool hist_island_detection = false;
    std::int32_t hist_water_level = 50;  // percent of the largest height
    std::int32_t selection_divider_value = 0;  // number of islands
    std::int32_t hist_island = 1;              // chosen island, 1 .. number of islands
    // Divide mode of a 1D histogram (its data-selection cell), and the two dividers of line
    // division, each 0 .. 2 (bins_x + bins_y) - 1.
    bool hist_divide = false;
    std::int32_t selection_divider_1 = 0;
    std::int32_t selection_divider_2 = 0;
    std::int32_t hist_push_marked_event_value = 1;  // the value a push gives its samples, at least 1
    // Cell selection of a 2D histogram with the pointer (Alt held): the cell under it (column, row
    // from the bottom) and its height; the cells painted, one byte a cell at row-from-the-top x
    // bins_x + column (empty until a cell is painted, at most `hist_selection_cells`); the cell
    // painted last (row from the top).
    bool hist_hover_on = false;
    float hist_hover_count = 0.0f;
    std::int32_t hover_bin_x = 0, hover_bin_y = 0;
    std::vector<std::uint8_t> hist_selected_cells;
    bool hist_paint_on = false;
    std::int32_t hist_paint_col = 0, hist_paint_row = 0;
    // Difference mode: the first histogram minus the second (reversed: the second minus the first),
    // normalised to 0..1 in unit mode, else each side divided by its total when `hist_diff_by_total`.
    bool hist_diff_reversed = false;
    bool hist_diff_by_total = false;
    bool hist_difference_unit = false;
    double hist_diff_min = 0.0, hist_diff_max = 0.0;
    // The 3D histogram (kind 8): bins per axis (n^3 cells at most 1,000,000), half a bin width per
    // axis and the limits in use (x min, x max, y min, y max, z min, z max). `auto_limits` 0..5 hold
    // the data's limits of the last build, 8..13 the user's.
    std::int32_t hist3d_bins = 25;
    double hist3d_half_bin_x = 0.0, hist3d_half_bin_y = 0.0, hist3d_half_bin_z = 0.0;
    std::array<double, 6> hist3d_limits{};
    bool hist3d_alt_view = false;
    // The 1D/2D histogram's curves: the cumulative frequency (1D), the convex hull (2D) and the
    // "% data above level" curve; the cumulative table's total, its 95 % and the bin passing it.
    bool hist_cumulative_frequency = false;
    bool hist_convex_hull = false;
    bool hist_level_curve = true;
    double hist_cumulative_total = 0.0, hist_cumulative_95 = 0.0, hist_cumulative_95_fraction = 0.0;
    std::int32_t hist_cumulative_95_bin = 0;
    // The data above a water level (level curve off): the chosen threshold, an index into the
    // thresholds from the largest count down to 0, and the largest count.
    std::int32_t hist_water_level_fine = 0;
    std::int32_t hist_max_count = 0;
    // The 1D cut of a 2D histogram: one row (`hist_1d_cut_bin`, counted from the bottom) drawn
    // on its own and written to its own file.
    bool hist_1d_cut = false;
    bool hist_1d_cut_b = false;
    float hist_1d_cut_scale = 1.8f;
    std::int32_t hist_1d_cut_bin = 0;
    float hist_1d_transparency = 50.0f;
};

// The sphere family: ball (kind 3), Dubai plot (kind 5) and orientation sphere (kind 6).
struct VisSphereFamily {
    double ball_height_adjust = 100.0;  // kind 3: height modulation, percent
    bool height_selected = false;       // kind 3: height range from the user limits
    bool osphere_flag = false;          // kind 6: direction from the orientation quaternion
    bool osphere_zero_pitch = false;    // kind 6: pitch ignored
    bool osphere_time_radius = false;   // kind 6: radius grows with time (spiral)
    std::int32_t dubai_tiling_resolution = 100;  // kind 5: tiling resolution R
    bool dubai_marked_events_on = false;         // kind 5: only samples with a marked event
    std::int32_t dubai_marked_events_value = 0;  // the event (0 any)
    bool dubai_tiled = false;
    double dubai_assigned_share = 0.0;  // share of the range's samples assigned to a patch
    std::int32_t dubai_height_select = 0;  // the quantity that raises a patch, plane 0 .. 12
    bool hist_log_amp_b = false;           // kind 5: patches raised by the logarithm of their count
    std::int32_t dubai_spike_blocks = 1;   // 1 .. 5
    bool dubai_threshold_on = false;
};

// GPS (kind 9).
struct VisGps {
    std::int32_t gps_coord_count = 0;  // set at creation
    // Switches of the scene's settings menu (the scene's own options are its block's `gps_scene`).
    bool gps_ground_solid = false;
    bool gps_long_lat_labels = false;
    bool gps_shadow = false;
    bool spare_flag_9 = false;  // the scene held
    bool gps_vector_ring_cross = false;
};

// Centripetal track (kind 17).
struct VisCentripetal {
    bool centripetal_tri_fill = false;
};

// Node-to-node graph (kind 50).
struct VisNodeToNode {
    std::int32_t n2n_source_slot = 0;  // set at creation
    std::int32_t n2n_target_slot = 0;  // set at creation
    bool n2n_linked = false;  // set at creation
    bool n2n_flag = false;           // the start node has been chosen (by the first build or the wheel)
    std::int32_t n2n_start_node = 1;  // marked-event value 1 .. 20 the sequences start at
    std::int32_t n2n_max_nodes = 5;   // most visits per sequence, 2 .. 20
    // Drawing scales of the graph, stepped by the wheel: the persistence scale (how far a node's
    // disc grows with the samples spent in it), the extend scale and its fine part (the spacing of
    // the sequences along the path), the disc thickness, and the table's settings.
    float dubai_value_a = 50.0f;
    float dubai_value_b = 5.0f;
    float dubai_value_c = 0.025f;
    float dubai_value_d = 50.0f;
    float vertical_stretch = 0.5f;  // 0.1 .. 2
    bool tabulate_spacing = true;
    bool n2n_tab_flag = false;
    float n2n_tab_value_a = 0.2f;
    float n2n_tab_value_b = 0.5f;
};

// Rose plot (kind 7). The bins and means are those of the last build.
struct VisRose {
    std::int32_t rose_bins = 144;            // merged bins, each 360 / bins degrees
    bool rose_heading_unsmoothed = false;    // angles from the heading channel 133, not the smoothed 69
    bool roseplot_heading_mean_show = false;  // the mean directions are written beside the rose
    bool roseplot_interrogate_b = false;
    std::int32_t roseplot_interrogate = 1;
    std::int32_t roseplot_line_thickness = 1;  // 1 .. 4
    bool compass_points_split = false;
    std::array<std::int32_t, 10> rose_group_max{};    // largest merged bin of each group before normalising
    std::array<std::int32_t, 10> rose_hist_max{};     // copy of those
    std::array<std::int32_t, 10> rose_group_total{};  // total count of each group
    std::array<double, 10> rose_mean_angle{};         // degrees, 0 .. 360
    std::array<double, 10> rose_group_r{};            // mean resultant length
    double rose_bi_mean_angle = 0.0;                  // axial mean of the filtered group, degrees
    double rose_bi_mean_value = 0.0;                  // its r
    std::int32_t rose_opening = 0;  // the opening animation: 0 closed .. 100 fully open
};

// Parallel coordinates (kind 16): up to 50 axes, each one channel selection.
struct VisParallelCoords {
    std::int32_t pcoords_channel_count = 6;
    std::array<std::int32_t, 50> pcoords_channels = {4, 6, 8, 10, 12, 14};
    // The brushes: upper and lower bound of each axis, normalised -1 .. 1 (open: 1 and -1).
    std::array<float, 100> pcoords_axis_values = [] {
        std::array<float, 100> a{};
        for (std::size_t k = 0; k < a.size(); k += 2) {
            a[k] = 1;
            a[k + 1] = -1;
        }
        return a;
    }();
    std::array<double, 100> pcoords_axis_range{};  // minimum and maximum of each axis, last build
    bool pcoords_filter_by_mark_events = false;
    std::int32_t pcoords_mark_event_filter = 1;
    bool pcoords_all_data = false;
    float pcoords_opacity = 0.1f;
    std::int32_t pcoords_mode = 0;  // vertices drawn
    bool pcoords_histograms = false;          // each axis's histogram drawn beside it
    bool pcoords_mark_events = false;         // the samples passing the brushes become marked events
    std::int32_t pcoords_mark_event_value = 1;  // ... with this value
    std::int32_t pcoords_filter_value = 1;      // value of the proposed marks while filtering
    // Brushing by dragging along an axis: the axis pressed and where along it (-1 .. 1) the drag
    // began; cleared on the release.
    bool pcoords_axis_dragging = false;
    bool pcoords_drag_active = false;
    std::int32_t pcoords_drag_axis = 0;
    float pcoords_drag_offset = 0.0f;
};

// Behavioural cascade: the pointer of a source slot (kinds 2 and 4) into the tree, and the link,
// root and rings of the cascade slot (kind 14).
struct VisCascade {
    std::int32_t cascade_root_index = 0;  // 0-based
    std::int32_t cascade_layer = 0;       // 0-based
    std::int32_t cascade_cell = 0;        // within the layer
    std::int32_t cascade_push_cluster = 0;  // 0 every cluster, else cluster + 1
    std::int32_t cascade_source_slot = 0;   // kind 14: the linked source slot (0-based)
    bool cascade_linked = false;
    std::int32_t cascade_root = 0;          // kind 14: root "Run cascade" replays, 1 .. R
    bool cascade_address_rings = false;
};

// Device orientation (kind 13): the housing, its orientation (one of 24) and the animal shown.
struct VisDeviceOrientation {
    std::int32_t orientation_axis_1 = 0;  // surge, heave and sway axis codes ("X", "- X", .. "- Z")
    std::int32_t orientation_axis_2 = 2;
    std::int32_t orientation_axis_3 = 4;
    std::int32_t housing_model = 0;             // 0 .. 4
    std::int32_t device_orientation_index = 0;  // 0 .. 23
    std::int32_t orientation_match_index = 0;   // the entry that matched the three axes
    bool orientation_surge_match = false;
    bool orientation_heave_match = false;
    bool orientation_sway_match = false;
    std::int32_t animal_mesh_index = 0;  // also read by the point compass (kind 10)
};

// Full magnetometry (kind 15): the row of whole-file sub-spheres.
struct VisFullMag {
    bool all_mag_split_loaded = false;   // a split was loaded when the slot was made
    bool all_mag_loaded = false;         // the whole file's magnetometer is loaded
    bool all_mag_alignment_on = true;    // the alignment option
    float all_mag_weight = 1.0f;
    std::int32_t all_mag_spacing = 5;    // field units between sub-spheres, 1 .. 10
    std::int32_t all_mag_count = 0;      // points gathered
    std::int32_t all_mag_selected = 0;   // sub-spheres gathered
    std::int32_t all_mag_spare = 0;
    float all_mag_alignment_angle = 0.0f;  // 1 - sub-spheres .. 0: sub-sphere -angle at the centre
    std::int32_t all_mag_index = 0;
    std::int32_t all_mag_int = 0;
    std::int32_t option_count_10 = 1;    // sample step of the whole-file load, at least 1
};

// Lidar plot.
struct VisLidar {
    std::int32_t lidar_bins = 0;  // set at creation
};

// Common: orientation, drags and automatic rotation.
struct VisOrientation {
    // 4x4 matrices are column-major (rotation in entries 0, 1, 2, 4, 5, 6, 8, 9, 10); identity at creation.
    std::array<float, 16> rotation{};
    std::array<float, 16> flywire1_rotation{};  // set at creation
    std::array<float, 16> flywire2_rotation{};  // set at creation
    std::array<float, 16> flywire1_rotation_at_press{};  // set at creation
    std::array<float, 16> flywire2_rotation_at_press{};  // set at creation
    std::array<float, 16> rotation_last{};
    std::array<float, 16> rotation_at_press{};  // set at creation
    float rotation_sphere_size = 0.0f;  // set at creation
    bool auto_wobble = false;  // set at creation
    bool auto_rotate = false;  // set at creation
    std::array<double, 100> auto_limits{};  // set at creation
    double tilt_base = 0.0;  // set at creation
    double turn_base = 0.0;  // set at creation
    double spin_base = 0.0;
    double tilt = 0.0;  // set at creation
    double turn = 0.0;  // set at creation
    double spin = 0.0;
    // The drag of the slot: press and current pointer positions (pixels from the slot's centre,
    // y up) and what the drag turns: 0 none, 1 tilt and turn, 2 spin.
    double drag_press_x = 0.0;
    double drag_press_y = 0.0;
    double drag_press_x_spin = 0.0;
    double drag_x = 0.0;
    double drag_y = 0.0;
    double drag_x_spin = 0.0;
    std::int32_t drag_mode = 0;
    // Further view matrices of the slot, identity at creation.
    std::array<float, 16> view_table_2{};
    std::array<float, 16> view_table_3{};
    // The reset's animation: the orientation it starts from and the frames still to draw.
    std::array<float, 16> reset_start_rotation{};
    std::int32_t reset_steps_left = 0;
};

// Axis labels the view draws, as stroke-font glyph records: the label's length, then one glyph
// index per character. Records are filled for every slot by the label rebuilds; a store is
// allocated when it is first filled.
struct VisAxisLabels {
    SlotArray<std::int32_t, 10000> hist1d2d_axis_labels;  // 40-int records per (axis x 100 + selection)
    SlotArray<std::int32_t, 5000> dot_x_labels;           // 35-int records per selection
    SlotArray<std::int32_t, 5000> dot_y_labels;
    SlotArray<std::int32_t, 5000> pcoords_labels;
    SlotArray<std::int32_t, 5000> dot_z_labels;
    SlotArray<std::int32_t, 7500> hist3d_axis_labels;     // 25-int records per (axis x 100 + selection)
    SlotArray<std::int32_t, 5000> dot_colour_labels;
    SlotArray<std::int32_t, 5000> dot1d2d_colour_labels;
    SlotArray<std::int32_t, 5000> ball_colour_labels;
    SlotArray<std::int32_t, 10000> orientation_axis_labels;   // 25-int records per (axis x 100 + entry)
    SlotArray<std::int32_t, 5000> orientation_device_labels;  // 25-int records per (axis x 100 + entry)
    std::array<std::int32_t, 50> hist_start_label{};  // 1D/2D histogram range start time
    std::array<std::int32_t, 50> hist_stop_label{};
};

// Common: the slot-wide switches of the settings menu.
struct VisMenuOptions {
    bool which_3d_col_1_en = false;  // the three colour switches; at most one is on
    bool which_3d_col_3_en = false;
    bool which_3d_col_4_en = false;
    bool whole_data_hist = false;        // the slot's whole-file histogram is shown
    bool instance_labels_shown = false;  // the instance labels
    bool name_label_shown = true;        // the name label under the slot
    bool vis_link = false;               // linked slots of one group follow the engaged one
    std::int32_t vis_link_group = 0;
    bool hidden = false;
    std::int32_t slot_mouse_sensitivity = 1;  // 1, 10, ... 100000; copied to the process-wide value
    bool resetting = false;                   // the view returns to its home orientation
    double auto_wobble_speed = 0.196;         // at least 0.002
    double auto_wobble_step = 0.005;          // at least 0.002
    float auto_rotate_speed = 0.4f;
};

// Common: identity, data range, placement, menu, channels and colour.
struct VisCore {
    bool jump_to_data = false;
    std::string name;
    bool bearing_error_link = false;  // set at creation
    std::int32_t source_slot = 0;  // set at creation
    std::int32_t resolution = 100;
    double instance_label_offset = 0.0;  // set at creation
    std::int32_t board_order = 0;
    VisKind kind = VisKind::General;  // set at creation
    std::int32_t event_start = 0;  // set at creation
    std::int32_t event_end = 0;  // set at creation
    std::int32_t line_thickness = 8;
    std::int32_t view_mode = 0;  // set at creation
    float size = 0.0f;  // set at creation
    std::int32_t pitch_smoothing = 5;
    std::int32_t depth_diff_window = 5;
    std::int32_t acc_smoothing = 20;
    std::int32_t screen_x = 0;  // set at creation
    std::int32_t screen_y = 0;  // set at creation
    double desk_x = 0.0;  // set at creation
    double desk_y = 0.0;  // set at creation
    std::int32_t draw_mode = 0;
    std::int32_t point_size = 2;
    std::int32_t sphere_point_size = 1;
    std::int32_t sphere_divisions = 40;
    std::int32_t sphere_scale_percent = 70;
    std::int32_t cog_radius_percent = 3;
    std::int32_t cog_teeth = 80;
    std::int32_t cog_depth_percent = 40;
    std::int32_t vector_line_width = 1;
    bool vector_flag = false;
    std::int32_t vector_offset_percent = 50;
    std::int32_t vector_centre_percent = 50;
    bool transition_pending = false;  // set at creation
    bool transition_started = false;
    std::int32_t vector_scale_percent = 30;
    bool vector_flag_b = false;
    std::int32_t sphere_frame = 0;  // set at creation
    bool cogs_on = false;
    std::int32_t grid_intensity = 0;
    bool axes_shown = false;  // set at creation
    bool axes_labels_shown = true;
    std::int32_t frame_scale_percent = 100;
    std::int32_t frame_colour_percent = 70;
    std::int32_t frame_alpha_percent = 35;
    bool menu_open = true;
    std::int32_t channel_1 = 0;  // set at creation
    std::int32_t channel_2 = 0;  // set at creation
    std::int32_t channel_3 = 0;  // set at creation
    std::int32_t colour_channel = 0;  // set at creation
    std::int32_t opacity = 100;
    std::int32_t ident = 0;  // set at creation
    double transition_progress = 0.0;  // set at creation
    std::int32_t split_origin = 0;  // set at creation
    bool data_current = true;
    bool tracking = true;
    bool use_white_lines = false;      // the range follows the two white lines, not the visible window
    bool dynamic_colour = false;       // colours from the designer's current map instead of a bank map
    bool track_white_line = false;     // the slot marks its point at the left white line
    bool dr_track_white_line = false;  // the same for a dead-reckoned track
    bool sphere_on = false;            // dot plot: reference sphere active
    bool sphere_share_on = false;      // dot plot: compute the share of points inside the sphere
    bool centroid_pending = false;     // compute the centroid on the next build
    double compass_heading = 0.0;      // point compass: orientation at the left white line, degrees
    double compass_pitch = 0.0;
    double compass_roll = 0.0;
    std::int32_t scale_mode = 0;       // 0 fixed half scale, 1 data min/max (`auto_limits`), 2 `user_limits`
    bool subtract_smoothed_acc = false;
    std::array<double, 6> user_limits{};  // x min, x max, y min, y max, z min, z max
    std::int32_t point_count = 0;
    std::int32_t marked_events_value = 0;  // set at creation
    float sphere_size = 1.0f;        // the surrounding sphere of frame style 4
    std::int32_t glyph_size = 5;     // 1 .. 50
    bool colour_by_channel = true;   // colours from a channel, else the one `mono_colour`
    std::int32_t mono_colour = 1;    // 0 .. 999, a colour-map step
    float view_value_42 = 0.0f;      // 0 .. 1, the sphere cell's fourth value row
    std::int32_t view_setting_10 = 100;  // 0 .. 200, the vector cell's third value row
    std::int32_t view_setting_3 = 0;     // kind-specific values (node-to-node: the table's rows)
    std::int32_t view_setting_4 = 0;
    bool render_flag = false;            // kind-specific switch (node-to-node: the table shown)
};

// A whole slot: every kind's record beside the common ones.
struct Visualisation : VisDeadReckoning, VisClustering, VisDotPlot, VisHistogram, VisSphereFamily, VisGps, VisCentripetal, VisNodeToNode, VisRose, VisParallelCoords, VisCascade, VisDeviceOrientation, VisFullMag, VisLidar, VisOrientation, VisAxisLabels, VisMenuOptions, VisCore {};

}  // namespace vekt
