/*
 * Holds the state of one visualisation slot as plain public data that other code fills and reads.
 * Feature groups are separate structs joined by inheritance, so a field name has to be unique
 * across the groups, or access through the record becomes ambiguous. Small tables live inside the
 * object from the start, while the large ones are empty until allocate_arrays() has run and must
 * not be indexed before that. Copying a record copies its allocated tables too; moving hands over
 * their memory but still copies the inline arrays. The slot renderer takes position, size and
 * rotation from here.
 */
#pragma once
// One visualisation slot: every field of the record, grouped by the kind or feature that uses it.
// Visualisation inherits the groups so that each field keeps its own name (`v.bins_x`, `v.dr_value_7`).
// Defaults below are those of a fresh record; creation (vis_slots.cpp) sets the kind-dependent ones.
// Tables of 1,000 elements or more are SlotArrays: they take no memory until the slot is created.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "channels/dead_reckoning.h"
#include "view/slot_array.h"

namespace vekt {

// Dead reckoning (kind 11).
struct VisDeadReckoning {
    DrSettings dr_settings;  // step table, height mode, wind, start, GPS correction
    DrTrack dr_track;        // the last track built for the slot
    // The correction and segment vectors start empty, and nothing in the record ties their lengths
    // to each other or to dr_correction_count. Code that changes one has to keep the others in
    // step itself.
    std::vector<std::int32_t> dr_correction_starts;
    std::vector<std::int32_t> dr_correction_stops;
    std::vector<std::int32_t> dr_correction_segment_ids;
    std::vector<float> dr_bearing_corrections;
    std::vector<float> dr_range_corrections;
    std::vector<float> dr_segment_lengths;
    std::vector<float> dr_segment_bearings;
    // A count held as a float: whole numbers are exact up to 16,777,216, and it needs a cast
    // before it can serve as an index.
    float dr_segment_count = 0.0f;
    std::vector<std::int32_t> dr_turning_point_indices;
    bool dr_flag_a = false;
    float dr_min_altitude = 0.0f;
    float dr_scale_bar_length = 1.0f;
    std::int32_t dr_first_fix_offset = 0;
    float dr_correction_scale_a = 0.0f;
    float dr_correction_scale_b = 0.0f;
    float dr_bookmark_label_size = 0.7f;
    float dr_value_a = 0.0f;
    float dr_vector_ring_cross = 0.0f;
    bool dr_use_pitch = true;
    bool dr_map_colour_on = false;
    float dr_map_colour_position = 0.0f;
    std::vector<std::int32_t> dr_turning_point_list;
    float dr_map_colour_red = 0.0f;
    bool dr_threshold_coeff_shown = false;
    float dr_map_colour_green = 0.0f;
    float dr_map_colour_blue = 0.0f;
    float dr_map_colour_alpha = 0.0f;
    // Fourteen floats, zeroed by the braces. dr_table_2 and dr_table_3 have the same length but
    // hold doubles, so the arrays cannot be assigned to each other as a whole.
    std::array<float, 14> dr_table{};
    bool dr_altitude_labels = false;
    // Zero in a fresh record, so it has to be checked or set before anything divides by it.
    std::int32_t dr_divisions = 0;
    bool dr_backing = true;
    bool dr_show_bookmark_categories = false;
    bool dr_dem = false;
    std::int32_t dr_stack_step = 10;
    std::int32_t dr_mode3_pitch_threshold = 10;
    std::int32_t dr_pseudo_altitude = 1000;
    bool dr_kml_export = false;
    // A float level, not a count or a switch. The long literal is 0.03 as a float stores it, so
    // 0.03f would give the same value; other float defaults in this record are spelled out in the
    // same way.
    float dr_turning_points = 0.029999999329447746f;
    std::int32_t dr_overlay_first_fix = 0;
    std::int32_t dr_overlay_last_fix = 0;  // set at creation
    bool dr_use_fixed_box = false;
    std::int32_t dr_overlay_fix_total = 0;
    std::int32_t dr_overlay_current_fix = 0;
    std::int32_t dr_backing_level = 0;
    bool dr_long_lat_labels = false;
    double dr_value = 0.0;
    double dr_value_2 = 0.0;
    double dr_value_3 = 0.0;
    double dr_value_4 = 0.0;
    double dr_value_5 = 0.0;
    bool dr_long_lat_labels_b = false;
    double dr_value_6 = 0.0;
    bool dr_flag = false;
    std::int32_t dr_setting = 0;
    bool dr_3d = true;
    bool dr_backing_2 = false;
    std::int32_t dr_colour_by_alt = 4;
    std::int32_t dr_gps_stepping = 1;
    bool dr_ground_grid = false;
    std::int32_t dr_height_is_vedba = 0;
    bool dr_solid_grid = false;
    bool dr_centralise = false;
    // Whole degrees only: a fractional value assigned here is cut off towards zero, so 2.7 becomes
    // 2 and -2.7 becomes -2.
    std::int32_t dr_pitch_offset_degrees = 0;
    bool dr_vedba_limit_on = false;
    // Kept apart from its switch, so the number survives while the limit is off. Read
    // dr_vedba_limit_on first, because the value alone does not tell whether a limit applies.
    double dr_vedba_limit_value = 1.5;
    std::int32_t dr_height_mode = 1;
    float dr_metres_per_bar = 10.2f;
    std::int32_t dr_mode3_lookahead = 10;
    float dr_gps_line_width = 0.0f;
    std::int32_t dr_vertical_scale = 60;
    bool dr_track_white_line = false;
    bool dr_scale_bar = true;
    std::int32_t dr_show_white_line_position = 1;
    bool dr_altitude_metres = false;
    double dr_value_7 = 0.0;
    bool dr_ground_truth = false;
    std::int32_t dr_truth_marked_event = 1;
    double dr_value_8 = 0.0;
    std::int32_t dr_first_truth_fix_offset = 0;
    double dr_value_9 = 0.0;
    double dr_value_10 = 0.0;
    double dr_value_11 = 0.0;
    double dr_value_12 = 0.0;
    double dr_value_13 = 0.0;
    bool dr_wind_vector = false;
    double dr_wind_direction = 0.0;
    double dr_wind_speed = 0.0;
    double dr_wind_factor = 1.0;
    double dr_value_14 = 0.0;
    double dr_value_15 = 0.0;
    float dr_ground_grid_intensity = 0.5f;
    double dr_value_16 = 0.0;
    double dr_value_17 = 0.0;
    double dr_value_18 = 0.0;
    double dr_value_19 = 0.0;
    bool dr_flag_2 = true;
    std::int32_t dr_export_split = 0;  // set at creation
    bool dr_inherit_last_gps = false;
    double dr_gps_overlay_colour = 0.75;
    std::int32_t dr_gps_point_size = 2;
    bool dr_vedba_gps_speed = false;
    std::int32_t dr_speed_plot_count = 0;
    bool dr_gps_correction = false;
    double dr_gps_debug = 1.0;
    bool dr_smooth_raw_vedba = true;
    bool dr_speed_plot_from_zero = true;
    std::int32_t dr_label_count = 12;
    bool dr_bearing_range_error_graph = false;
    std::int32_t dr_correction_count = 0;
    bool dr_step_threshold_on = true;
    bool dr_flag_3 = true;
    // Holds 22 zeros until creation fills it, so a record that is only constructed has no usable
    // step values yet.
    std::array<double, 22> dr_step_table{};  // set at creation
    std::int32_t dr_solid_grid_intensity = 4;
    std::int32_t dr_profile_mode = 0;
    double dr_value_20 = 0.0;
    // A double that carries the float nearest to 0.1. It differs from the double 0.1 in the ninth
    // decimal, so a comparison with 0.1 is false, and shortening the literal would change the
    // stored value slightly.
    double dr_correction_hair_length = 0.10000000149011612;
    bool dr_correction_hairs = false;
    bool dr_correction_hairs_b = false;
    double dr_value_21 = 0.0;
    float dr_height_graph_scale = 3.0f;
    bool dr_pressure_not_pitch = false;
    bool dr_flag_4 = false;
    bool dr_gps_first_last_only = false;
    bool dr_step_by_marked_events = false;
    double dr_handover_longitude = 0.0;
    double dr_handover_latitude = 0.0;
    double dr_handover_height = 0.0;
    bool dr_bookmark_categories_b = false;
    std::int32_t dr_setting_2 = 0;
    // A switch in spite of its name: assigning a width such as 2.5 would only store true. The
    // float is dr_gps_line_width.
    bool dr_gps_line_thickness = false;
    bool dr_export_track = false;
    double dr_define_long_lat_alt_box = 0.0;
    double dr_define_long_lat_alt_box_2 = 0.0;
    // Positions are doubles because a float is too coarse for them: between 64 and 128 degrees
    // neighbouring floats lie about 0.0000076 degrees apart, which is roughly 0.85 m along the
    // equator. Passing these values through a float on the way would lose that precision for good.
    double dr_start_longitude = 0.0;
    double dr_start_latitude = 0.0;
    double dr_start_height = 0.0;
    std::array<double, 14> dr_table_2{};
    std::array<double, 14> dr_table_3{};
    // Three similar switches exist: dr_long_lat_labels and dr_long_lat_labels_b start off, this
    // one starts on. They are independent, so check which of them a piece of code reads before
    // changing it.
    bool dr_long_lat_labels_2 = true;
    double dr_value_22 = 0.0;
    double dr_value_23 = 0.0;
    // Differs in type from its near namesake dr_vector_ring_cross, which is a float starting at 0.
    // This one is a plain switch that starts on.
    bool dr_vector_ring_cross_2 = true;
    bool dr_store_in_main_array = false;  // the dead-reckoned track also goes into the channel store
    bool dr_overlay_gps = false;          // GPS fixes drawn over the dead-reckoned track
};

// K-means, density clustering and distant loops.
struct VisClustering {
    std::vector<std::int32_t> dbc_core_flags;
    // One byte per entry rather than vector<bool>, which packs bits and hands out proxies: here
    // data() gives a plain pointer and each entry can be addressed on its own.
    std::vector<std::uint8_t> dbc_visited;
    // A list of lists whose inner lengths may differ, so each inner size has to be read before
    // indexing. Copying the record copies each inner list as well.
    std::vector<std::vector<std::int32_t>> dbc_neighbours;
    std::vector<std::int32_t> dbc_cluster_members;
    std::vector<std::string> cluster_names;
    // A negative switch: the default true means off. Tests have to read it inverted, unlike the
    // flags around it that enable something.
    bool dbc_disabled = true;
    bool kmeans_convert_flag = false;
    std::int32_t kmeans_selected_node = 0;
    std::int32_t kmeans_convert_value = 1;
    bool kmeans_send_to_2d = true;
    std::int32_t kmeans_clusters = 1;
    bool kmeans_honing = false;
    std::int32_t kmeans_nodes_added = 0;
    bool kmeans_realtime_honing = false;
    // Fixed arrays of 50, so valid indexes run from 0 to 49 here and in the matching arrays down
    // to kmeans_member_count. Operator [] does not check this, and kmeans_clusters is a plain
    // integer without a limit of its own, so the limit has to be kept where the number is set. The
    // coordinates sit in separate arrays: one point is read with the same index from x, y and z.
    std::array<float, 50> kmeans_centre_x{};
    std::array<float, 50> kmeans_centre_y{};
    std::array<float, 50> kmeans_centre_z{};
    // The same type as the kmeans_centre arrays, so a whole axis can be saved or compared in one
    // expression, without a loop over the 50 entries.
    std::array<float, 50> kmeans_prev_centre_x{};
    std::array<float, 50> kmeans_prev_centre_y{};
    std::array<float, 50> kmeans_prev_centre_z{};
    std::array<float, 50> kmeans_hand_x{};
    std::array<float, 50> kmeans_hand_y{};
    std::array<float, 50> kmeans_hand_z{};
    std::array<float, 50> kmeans_mean_distance{};
    std::array<float, 50> kmeans_mean_x{};
    std::array<float, 50> kmeans_mean_y{};
    std::array<float, 50> kmeans_mean_z{};
    std::array<float, 50> kmeans_sum_x{};
    std::array<float, 50> kmeans_sum_y{};
    std::array<float, 50> kmeans_sum_z{};
    std::array<float, 50> kmeans_max_distance{};
    std::array<float, 50> kmeans_min_distance{};
    std::array<std::int32_t, 50> kmeans_member_count{};
    std::int32_t loops_recorded = 0;
    float loops_max_sd = 0.0f;
    // From here to loop_peak_node the tables have 10,000 entries instead of 50 and no storage in a
    // fresh record: data() is null and size() is 0 until allocate_arrays() has run. With four
    // bytes per entry each of them takes 40,000 bytes.
    SlotArray<std::int32_t, 10000> loop_peak_sample;
    SlotArray<float, 10000> kmeans_sd_distance;
    SlotArray<float, 10000> kmeans_sd_x;
    SlotArray<float, 10000> kmeans_sd_y;
    SlotArray<float, 10000> kmeans_sd_z;
    SlotArray<float, 10000> loop_peak_x;
    SlotArray<float, 10000> loop_peak_y;
    SlotArray<float, 10000> loop_peak_z;
    SlotArray<float, 10000> loop_peak_vedba;
    SlotArray<float, 10000> loop_peak_vesba;
    SlotArray<float, 10000> kmeans_table_25;
    SlotArray<float, 10000> loop_peak_distance;
    SlotArray<float, 10000> loops_var_distance;
    SlotArray<float, 10000> loops_sd_distance;
    SlotArray<float, 10000> loops_var_vedba;
    SlotArray<float, 10000> loops_sd_vedba;
    SlotArray<float, 10000> loops_var_vesba;
    SlotArray<float, 10000> loops_sd_vesba;
    SlotArray<float, 10000> loops_mean_x;
    SlotArray<float, 10000> loops_mean_y;
    SlotArray<float, 10000> loops_mean_z;
    SlotArray<float, 10000> loops_mean_vesba;
    SlotArray<float, 10000> loops_mean_vedba;
    SlotArray<std::int32_t, 10000> loop_peak_node;
    std::int32_t loops_node_groups = 0;
    bool kmeans_flag_2 = false;
    bool kmeans_to_marked_events = false;
    bool kmeans_consecutive = false;  // set at creation
    bool kmeans_consecutive_exists = false;
    std::int32_t kmeans_node_count = 0;
    std::int32_t kmeans_nodes_with_members = 0;
    std::int32_t kmeans_nodes_without_members = 0;
    std::int32_t cluster_mode = 1;
    bool kmeans_honing_active = false;
    // The literal is 0.2f written out in full; as a float it compares equal to 0.2f but not to the
    // double 0.2.
    float dbc_epsilon = 0.20000000298023224f;
    bool kmeans_distant_loops = false;
    bool loops_from_sphere_centre = true;
    // Three independent switches, on by default. The record also permits the state with all three
    // off, which leaves no axis to measure along, so code that combines them has to be ready for
    // it.
    bool kmeans_use_x = true;
    bool kmeans_use_y = true;
    bool kmeans_use_z = true;
    SlotArray<float, 10000> kmeans_orbit_x;
    SlotArray<float, 10000> kmeans_orbit_y;
    SlotArray<float, 10000> kmeans_orbit_z;
    SlotArray<std::int32_t, 10000> loops_per_node;
    SlotArray<std::int32_t, 10000> kmeans_loop_count_b;
    SlotArray<float, 10000> kmeans_orbit_sd;
    std::int32_t kmeans_setting_5 = 0;
    std::int32_t kmeans_setting_6 = 0;
    float kmeans_node_radius = 0.10000000149011612f;
    bool kmeans_node_radius_on = false;
    bool kmeans_add_node = false;
    float kmeans_quads_size = 0.5f;
    bool kmeans_quads_on = false;
    bool kmeans_quads_xy = false;
    bool kmeans_quads_xz = false;
    bool kmeans_quads_yz = false;
};

// Glyph label tables of the axis selections.
struct VisLabels {
    // The one member of this group that is not a SlotArray: allocate_arrays() does not size it and
    // allocated_bytes() does not count it. It grows with whatever fills it.
    std::vector<std::vector<std::string>> centripetal_export_labels;
    // The table lengths in this group differ: 10,000, 7,500 or 5,000 entries. Loops should go by
    // size() or by the capacity constant of the table at hand, not by a number shared between
    // them.
    SlotArray<std::int32_t, 10000> hist1d2d_axis_labels;
    SlotArray<std::int32_t, 5000> dot_x_labels;
    SlotArray<std::int32_t, 5000> dot_y_labels;
    SlotArray<std::int32_t, 5000> pcoords_labels;
    SlotArray<std::int32_t, 5000> dot_z_labels;
    SlotArray<std::int32_t, 7500> hist3d_axis_labels;
    SlotArray<std::int32_t, 5000> dot_colour_labels;
    SlotArray<std::int32_t, 5000> dot1d2d_colour_labels;
    SlotArray<std::int32_t, 5000> ball_colour_labels;
    SlotArray<std::int32_t, 10000> orientation_axis_labels;
    SlotArray<std::int32_t, 5000> orientation_device_labels;
};

// 1D/2D and 3D histograms (kinds 4 and 8).
struct VisHistogram {
    // These vectors start empty and are sized by the code that fills them. They are separate from
    // the fixed cell tables further down and do not appear in allocated_bytes().
    std::vector<std::int32_t> hist_cells;
    std::vector<float> hist_distinct_heights;
    std::vector<float> hist_occupied_cols;
    std::vector<float> hist_occupied_rows;
    std::vector<float> hist_threshold_percent;
    std::vector<float> hist_hull_values;
    std::vector<std::int32_t> hist_hull_mask;
    std::vector<std::int32_t> hist_hull_points;
    std::vector<float> hist_hull_coords;
    std::vector<float> hist_hull_aux_a;
    std::vector<float> hist_hull_aux_b;
    std::array<std::int32_t, 50> hist_start_label{};
    std::array<std::int32_t, 50> hist_stop_label{};
    bool hist_tag_only = false;
    bool hist_flag_b = false;
    bool hist_flag_c = false;
    bool subtract_smoothed_acc = false;
    bool hist_surface_flag = true;
    bool hist_divide = false;
    // One signed byte per entry and 300 entries, while hist_cumulative and hist_int_table_b have
    // 400. An index that is valid there, such as 350, lies outside this array.
    std::array<std::int8_t, 300> hist_selected_bins{};
    float hist_hover_count = 0.0f;
    bool hist_diff_by_total = false;
    bool hist_hover_on = false;
    std::int32_t hist_total_count = 0;
    bool hist_log_amp = false;
    std::int32_t hist_mode = 0;
    bool hist_black_border = true;
    // With the defaults of 30 by 30 a grid has 900 cells. The cell tables with 90,000 entries
    // would hold 300 by 300 at one entry per cell, so a larger grid needs larger tables as well.
    std::int32_t bins_x = 30;
    std::array<std::int32_t, 400> hist_cumulative{};
    std::array<std::int32_t, 400> hist_int_table_b{};
    std::int32_t bins_y = 30;
    bool hist_user_range_initialised = false;
    double hist_user_bin_width_x = 0.2;
    // Starts at 0, unlike hist_user_bin_width_x with its 0.2. It has to be computed before it can
    // serve as a divisor; the same holds for hist_bin_width_y.
    double hist_bin_width_x = 0.0;
    bool hist_cumulative_frequency = false;
    std::int32_t hist_max_count = 0;
    bool hist_push_1d_bins_value = false;
    double hist_cumulative_total = 0.0;
    double hist_cumulative_95 = 0.0;
    double hist_cumulative_95_fraction = 0.0;
    double hist_cumulative_95_bin = 0.0;
    double hist_bin_width_y = 0.0;
    double hist_user_bin_width_y = 0.2;
    std::int32_t hist_push_marked_event_value = 1;
    bool hist_push_island = false;
    bool hist_push_all_islands = false;
    bool hist_push_selected_cells = false;
    bool hist_data_selection = false;
    bool hist_count_above_level = true;
    std::int32_t hist_selection_kind = 1;
    SlotArray<std::int32_t, 90000> hist_cells_xyz;
    bool hist2d_flag = false;
    bool hist2d_nn = false;
    std::int32_t hist2d_nn_value = 0;
    std::int32_t hist2d_nn_int = 1;
    SlotArray<float, 90000> hist2d_values;
    // A byte table of 90,000 bytes, a quarter of the size of the 32-bit tables with as many
    // entries. Values have to stay within -128 to 127.
    SlotArray<std::int8_t, 90000> hist_selected_cells;
    std::int32_t hist_int_c = 1;
    bool hist_paint_on = false;
    std::int32_t hist_paint_col = 0;
    std::int32_t hist_paint_row = 0;
    std::array<std::int8_t, 500> hist_bytes{};
    SlotArray<std::int32_t, 90000> hist_cell_counts;
    // This table has 80,000 entries where the neighbouring cell tables have 90,000. An index
    // checked against one of those is not automatically valid here; use this table's own size().
    SlotArray<std::int32_t, 80000> hist_kmeans_cell_nodes;
    bool hist_island_detection = false;
    std::int32_t hist_island = 1;
    bool hist_convex_hull = false;
    std::int32_t hist_water_level_fine = 0;
    float hist_height_sum = 0.0f;
    float hist_hull_cells = 0.0f;
    std::int32_t hist_distinct_count = 0;
    float hist_occupied_centre_col = 0.0f;
    float hist_occupied_centre_row = 0.0f;
    std::int32_t hist_water_level = 50;
    std::int32_t selection_divider_1 = 0;
    std::int32_t selection_divider_2 = 0;  // set at creation
    std::int32_t selection_divider_value = 0;
    bool hist_lock_ranges = false;
    bool hist_backing = false;
    bool hist3d_alt_view = false;
    bool hist_is_2d = false;  // set at creation
    bool hist_auto_below_user_x = false;
    bool hist_auto_beyond_user_y = false;
    double hist_max_height = 0.0;
    double hist_plot_height = 0.0;
    std::array<double, 100> hist_limits{};  // set at creation
    bool hist_log_amp_b = false;
    std::int32_t hist3d_bins = 25;
    std::int32_t hist3d_base_size = 150;
    // Maximum and minimum both start at 0. A search that takes these defaults as its starting
    // point would keep 0 as the minimum of data between 5 and 9, so seed both from the first value
    // instead.
    std::int32_t hist3d_max = 0;
    std::int32_t hist3d_min = 0;
    double hist3d_half_bin_x = 0.0;
    double hist3d_half_bin_y = 0.0;
    double hist3d_half_bin_z = 0.0;
    std::array<double, 6> hist3d_limits{};
    bool hist_1d_cut = false;
    bool hist_1d_cut_b = false;
    float hist_1d_cut_scale = 1.7999999523162842f;
    bool hist_subtract_on = false;
    bool hist_difference_unit = false;
    SlotArray<std::int8_t, 90000> hist_occupied_cells;
    // Partner, owner and difference are stored as ident numbers, not as pointers, so copying or
    // moving records leaves no dangling address behind. The default 0 is also what ident holds
    // before creation, so the number alone does not prove that a link exists.
    std::int32_t subtract_partner_ident = 0;
    bool subtract_select = false;
    std::int32_t subtract_owner_ident = 0;
    bool hist_diff_reversed = false;
    bool subtract_arranged = false;
    bool difference_exists = false;
    float hist_diff_min = 0.0f;
    float hist_diff_max = 0.0f;
    std::int32_t difference_ident = 0;
    bool is_hist_difference = false;
    bool hist_level_curve = true;
    std::int32_t hist_1d_cut_bin = 0;
    float hist_1d_transparency = 50.0f;
};

// Parallel coordinates (kind 16).
struct VisParallelCoords {
    bool pcoords_axis_dragging = false;
    std::int32_t pcoords_drag_axis = 0;
    bool pcoords_drag_active = false;
    float pcoords_drag_offset = 0.0f;
    // There is room for 50 entries, while pcoords_channel_count starts at 6. Readers have to go by
    // the count, and the count must not exceed 50.
    std::array<std::int32_t, 50> pcoords_channels{};  // set at creation
    std::int32_t pcoords_mark_event_filter = 1;
    bool pcoords_filter_by_mark_events = false;
    std::int32_t pcoords_mode = 0;
    float pcoords_opacity = 0.10000000149011612f;
    std::array<std::int32_t, 100> pcoords_axis_hist_peak{};
    std::array<std::int32_t, 100> pcoords_axis_max{};
    std::int32_t pcoords_filter_value = 1;
    bool pcoords_all_data = false;
    bool pcoords_histograms = false;
    std::int32_t pcoords_channel_count = 6;
    // With 1,200 elements these two tables pass the limit for heap storage, while the arrays of
    // 100 above stay inline. The values are floats and the ranges doubles, so they take 4,800 and
    // 9,600 bytes.
    SlotArray<float, 1200> pcoords_axis_values;
    SlotArray<double, 1200> pcoords_axis_range;
    bool pcoords_mark_events = false;
    std::int32_t pcoords_mark_event_value = 1;
    SlotArray<std::int32_t, 10000> pcoords_axis_hist;
    SlotArray<std::int32_t, 10000> pcoords_axis_hist_b;
};

// Rose plot (kind 7).
struct VisRose {
    std::int32_t roseplot_interrogate = 1;
    // Over a full circle 144 bins are 360 / 144 = 2.5 degrees wide. Counted from 0, a heading of
    // 91 degrees then falls into bin 36, which spans 90 to 92.5.
    std::int32_t rose_bins = 144;
    std::array<std::int32_t, 10> rose_hist_max{};
    std::array<std::int32_t, 10> rose_group_max{};
    bool roseplot_interrogate_b = false;
    std::int32_t roseplot_line_thickness = 1;
    std::array<std::int32_t, 10> rose_group_total{};
    bool rose_heading_unsmoothed = false;  // angles from heading channel 133, not the smoothed 69
    // Angles wrap around, so a plain average is wrong near north: 350 and 10 degrees have the
    // circular mean 0, not 180. The array holds ten groups, index 0 to 9, like the other group
    // arrays here.
    std::array<double, 10> rose_mean_angle{};  // per group, degrees 0..360
    // Lies between 0 and 1: 1 when the angles agree, near 0 when they cancel out. For 350 and 10
    // degrees it is cos 10, about 0.985. At 0 the mean angle of the group has no meaning.
    std::array<double, 10> rose_group_r{};     // per group, mean resultant length
    // An axial mean treats a direction and its opposite as one axis. Doubled, 10 and 190 degrees
    // become 20 and 380, which is 20 again, so the axial mean is 10 with length 1, although the
    // ordinary mean length of the pair is 0.
    double rose_bi_mean_angle = 0.0;           // axial mean angle of the filtered group, degrees
    double rose_bi_mean_value = 0.0;           // its mean resultant length
    bool roseplot_heading_mean_show = false;
};

// Behavioural cascade (kind 14).
struct VisCascade {
    bool cascade_address_rings = false;
    float cascade_ring_spacing = 0.06499999761581421f;
    float cascade_ring_scale = 0.8999999761581421f;
    float cascade_ring_offset = 0.0f;
    float cascade_ring_alpha = 1.0f;
    float cascade_ring_width = 0.05999999865889549f;
    std::int32_t cascade_angular_separation = 50;
    float cascade_range_separation = 0.8399999737739563f;
    bool cascade_filter = false;
    std::int32_t cascade_root_index = 0;
    std::int32_t cascade_root = 0;
    std::int32_t cascade_root_create_value = 1;
    std::int32_t cascade_linked = 0;
    std::int32_t cascade_source_slot = 0;
    float cascade_cell_size = 0.07500000298023224f;
    // The only 64-bit integer of this group. An address above 2,147,483,647 does not fit into 32
    // bits, so it must not pass through an int32 on its way here.
    std::int64_t cascade_filter_address = 1;
    std::int32_t cascade_push_cluster = 0;
    std::int32_t cascade_layer = 0;
    std::int32_t cascade_cell = 0;
};

// GPS (kind 9).
struct VisGps {
    // A slot without segments keeps these four vectors empty. They belong to the GPS group alone:
    // dr_segment_lengths and dr_segment_bearings are separate storage, and filling one set leaves
    // the other unchanged.
    std::vector<float> gps_segment_lengths;
    std::vector<float> gps_segment_bearings;
    std::vector<std::int32_t> gps_segment_start_fix;
    std::vector<std::int32_t> gps_segment_stop_fix;
    std::int32_t gps_coord_count = 0;  // set at creation
    bool gps_full = false;
    bool gps_flatten = false;
    bool gps_ground_grid = true;
    bool gps_ground_solid = true;
    bool gps_shadow = false;
    bool gps_centralise = false;
    bool gps_long_lat_labels = true;
    // Has the same default as dr_vertical_scale but is a field of its own, so changing one does
    // not move the other.
    std::int32_t gps_vert_scale = 60;
    bool gps_separate = false;
    bool gps_single_point = false;
    bool gps_vector_ring_cross = true;
};

// Full magnetometry (kind 15).
struct VisMagnetometry {
    bool all_mag_split_loaded = false;  // set at creation
    bool all_mag_loaded = false;
    bool all_mag_alignment_on = true;
    float all_mag_weight = 1.0f;
    std::int32_t all_mag_spacing = 5;
    std::int32_t all_mag_count = 0;
    std::int32_t all_mag_selected = 0;
    std::int32_t all_mag_spare = 0;
    float all_mag_alignment_angle = 0.0f;
    std::int32_t all_mag_index = 0;
    std::int32_t all_mag_int = 0;
};

// Node-to-node graph (kind 50).
struct VisNodeToNode {
    // Four nested lists with independent lengths, both outside and inside. Nothing in the record
    // forces them to match, so code that adds to one has to extend its counterparts too.
    std::vector<std::vector<std::int32_t>> n2n_node_lists;
    std::vector<std::vector<std::int32_t>> n2n_link_lists;
    std::vector<std::vector<float>> n2n_weight_lists;
    std::vector<std::vector<std::int32_t>> n2n_aux_lists;
    std::vector<std::int32_t> n2n_node_counts;
    std::vector<std::int32_t> n2n_node_order;
    std::vector<std::uint8_t> n2n_node_used;
    bool n2n_tab_flag = false;
    float n2n_tab_value_a = 0.20000000298023224f;
    float n2n_tab_value_b = 0.5f;
    bool n2n_flag = false;
    std::int32_t n2n_start_node = 1;
    std::int32_t n2n_max_nodes = 5;
    std::int32_t n2n_source_slot = 0;  // set at creation
    std::int32_t n2n_target_slot = 0;  // set at creation
    bool n2n_linked = false;  // set at creation
};

// Point compass (kind 10).
struct VisCompass {
    bool compass_points_split = false;
    std::int32_t compass_split_value = 0;
    float compass_split_scale = 0.6000000238418579f;
    std::array<float, 90> compass_values{};
    std::int32_t compass_split_x = 0;
    std::int32_t compass_split_y = 0;
    std::int32_t compass_split_z = 0;
    double compass_heading = 0.0;
    double compass_pitch = 0.0;
    double compass_roll = 0.0;
    double compass_heading_ref = 0.0;
    double compass_pitch_ref = 0.0;
    double compass_roll_ref = 0.0;
    bool compass_flat = false;
    bool compass_numerics = false;
    bool compass_orient_euler = false;
};

// Centripetal track (kind 17).
struct VisCentripetal {
    std::vector<float> centripetal_values;
    std::vector<std::int32_t> centripetal_indices;
    std::vector<std::string> centripetal_labels;
    // The third export table, centripetal_export_labels, is declared in VisLabels. Code that
    // clears or resizes the export has to reach there as well.
    std::vector<std::vector<float>> centripetal_export_values;
    std::vector<std::vector<std::int32_t>> centripetal_export_indices;
    float centripetal_velocity = 2.5f;
    bool centripetal_tri_fill = false;
};

// Dubai plot (kind 5).
struct VisDubai {
    float dubai_value_a = 50.0f;
    float dubai_value_b = 5.0f;
    float dubai_value_c = 0.02500000037252903f;
    float dubai_value_d = 50.0f;
    std::int32_t dubai_spike_blocks = 5;
    std::int32_t dubai_cal_scale = 100;
    double dubai_threshold = 0.0;
    std::int32_t dubai_tiling_resolution = 100;
    std::int32_t dubai_resolution = 100;
    bool dubai_threshold_on = true;
    std::int32_t dubai_intensity = 50;
    bool dubai_tiled = false;
    double dubai_assigned_share = 0.0;
    bool dubai_rebuild = false;
    std::int32_t dubai_marked_events_value = 0;
    bool dubai_marked_events_on = false;
};

// Orientation sphere and device orientation (kinds 6 and 13).
struct VisOrientationScene {
    bool osphere_flag = false;
    bool orientation_flag_a = false;
    bool orientation_flag_b = false;
    // The defaults 0, 2 and 4 are stored selections, not the positions 0 to 2. Used directly as an
    // index, the 4 would run past a table with three entries.
    std::int32_t orientation_axis_1 = 0;
    std::int32_t orientation_axis_2 = 2;
    std::int32_t orientation_axis_3 = 4;
    std::int32_t orientation_correction_index = 0;
    bool orientation_surge_match = true;
    bool orientation_heave_match = true;
    bool orientation_sway_match = true;
    std::int32_t orientation_match_index = 0;
    std::int32_t device_orientation_index = 0;  // set at creation
    bool osphere_ground_plane = false;
    bool osphere_pitch_arc_lines = false;
    std::int32_t osphere_pitch_arc_count = 0;
    bool osphere_10_degree_ring = false;
    std::int32_t housing_model = 0;  // set at creation
    std::int32_t animal_mesh_index = 0;  // set at creation
    bool osphere_zero_pitch = false;
    bool osphere_time_radius = false;
};

// Lidar plot.
struct VisLidar {
    bool lidar_hist_mode = false;
    std::int32_t lidar_chunk = 10;
    // Zero until creation, so a division by the number of bins is valid only after that.
    std::int32_t lidar_bins = 0;  // set at creation
    bool lidar_alt_view = false;
    bool lidar_flag = false;
    std::int32_t lidar_chunk_max = 0;
};

// Kind-specific values kept with their type and default.
struct VisKindSpares {
    // The names in this group tell little beyond the type, so look at the users of a field before
    // changing it. The numbering has gaps, for instance from view_flag_4 to view_flag_6 and from
    // view_setting_6 to view_setting_8, and does not show how many fields there are.
    std::array<float, 16> view_table{};
    float view_value = 0.0f;
    float view_value_2 = 0.0f;
    float view_value_3 = 0.0f;
    float view_value_4 = 0.0f;
    float view_value_5 = 0.0f;
    float view_value_6 = 0.0f;
    bool view_flag = true;
    bool view_flag_2 = false;
    bool view_flag_3 = false;
    bool view_flag_4 = false;
    std::array<float, 16> quat_table{};
    float view_value_7 = 0.0f;
    std::array<float, 16> quat_table_2{};
    float quat_value = 0.0f;
    float quat_value_2 = 0.0f;
    float quat_value_3 = 0.0f;
    float quat_value_4 = 0.0f;
    float view_value_8 = 0.0f;
    float view_value_9 = 0.0f;
    // Creation fills this table and view_table_3. The tables view_table_4 and view_table_5 have
    // the same shape but keep their zeros until something else writes them.
    std::array<float, 16> view_table_2{};  // set at creation
    std::array<float, 16> view_table_3{};  // set at creation
    std::array<float, 16> view_table_4{};
    std::array<float, 16> view_table_5{};
    float quat_value_5 = 0.0f;
    float quat_value_6 = 1.0f;
    float quat_value_7 = 0.0f;
    float quat_value_8 = 1.0f;
    bool render_flag_11 = false;
    bool render_flag_12 = false;
    bool render_flag_13 = false;
    std::int32_t render_setting = 0;
    std::vector<std::vector<float>> render_list;
    std::vector<float> render_list_2;
    bool render_flag = false;
    std::int32_t view_setting_3 = 0;
    std::int32_t view_setting_4 = 0;
    double view_value_10 = 0.0;
    double view_value_11 = 0.0;
    double view_value_12 = 0.0;
    bool view_flag_6 = false;
    float view_value_13 = -1.5f;
    float view_value_14 = 1.5f;
    bool view_flag_7 = false;
    bool render_flag_2 = false;
    std::int32_t view_setting_5 = 2;
    std::int32_t view_setting_6 = 1;
    bool render_flag_3 = false;
    double view_value_15 = 1.0;
    double view_value_16 = 1.0;
    std::int32_t view_setting_8 = 0;
    std::int32_t view_setting_9 = 1;
    bool render_flag_4 = false;
    bool render_flag_5 = false;
    std::int32_t view_setting_10 = 100;
    bool view_flag_12 = false;
    std::int32_t view_setting_15 = 0;
    bool view_flag_13 = false;
    std::int32_t view_setting_16 = 0;
    std::int32_t render_setting_2 = 50;
    bool render_flag_6 = true;
    bool render_flag_7 = false;
    bool render_flag_8 = false;
    float view_value_18 = 0.0f;
    float view_value_19 = 0.0f;
    bool view_flag_14 = true;
    bool render_flag_9 = false;
    float view_value_20 = 0.0f;
    float view_value_21 = 0.0f;
    bool render_flag_10 = false;
    std::int32_t view_setting_17 = 1;
    float view_value_22 = 0.0f;
    float view_value_23 = 1.0f;
    std::int32_t view_setting_18 = 1;
    std::int32_t view_setting_19 = 0;
    bool view_flag_15 = false;
    double view_value_24 = 1.0;
    double view_value_25 = 1.2;
    double view_value_26 = 0.5;
    float view_value_27 = 0.0f;
    float view_value_28 = 0.0f;
    float view_value_29 = 0.0f;
    std::int32_t view_setting_20 = 5;
    std::int32_t view_setting_21 = 0;
    double view_value_30 = 0.0;
    double view_value_31 = 0.0;
    double view_value_32 = 0.0;
    double view_value_33 = 0.0;
    double view_value_34 = 0.0;
    double view_value_35 = 0.0;
    double view_value_36 = 0.0;
    double view_value_37 = 0.0;
    double view_value_38 = 0.0;
    double view_value_39 = 0.0;
    double view_value_40 = 0.0;
    double view_value_41 = 0.0;
    bool view_flag_16 = false;
    float view_value_42 = 0.0f;
    double view_value_43 = 0.0;
};

// Orientation, drags and automatic rotation.
struct VisOrientation {
    bool rotation_sphere_shown = false;
    // 4x4 matrices are column-major (rotation in entries 0, 1, 2, 4, 5, 6, 8, 9, 10); identity at creation.
    std::array<float, 16> rotation{};
    // The element in row r and column c is entry 4 * c + r, so entry 4 is row 0 of column 1.
    // Before creation there are sixteen zeros, which is not the identity: a transform by such a
    // matrix would collapse the whole scene.
    std::array<float, 16> flywire1_rotation{};  // set at creation
    std::array<float, 16> flywire2_rotation{};  // set at creation
    std::array<float, 16> rotation_last{};
    // The same type as `rotation`, so one assignment saves the orientation and another brings it
    // back.
    std::array<float, 16> rotation_at_press{};  // set at creation
    float drag_vector_a = 0.0f;
    float drag_vector_b = 0.0f;
    float rotation_sphere_size = 0.0f;  // set at creation
    float ortho_scale = 3.0f;
    bool auto_wobble = false;  // set at creation
    double auto_wobble_speed = 0.196;
    double auto_wobble_step = 0.005;
    float auto_rotate_speed = 0.4000000059604645f;
    bool auto_rotate = false;  // set at creation
    std::array<double, 100> auto_limits{};  // set at creation
    std::int32_t rotation_correction_counter = 0;  // set at creation
    // The group number starts at 1 even though linking is off. Read this switch first, because the
    // number alone does not tell whether the slot is linked.
    bool vis_link = false;
    std::int32_t vis_link_group = 1;
    double drag_press_x = 0.0;
    double drag_press_y = 0.0;
    // The spin has a press position of its own in x and none in y, whereas the other drag uses
    // both coordinates.
    double drag_press_x_spin = 0.0;
    double drag_x = 0.0;
    double drag_y = 0.0;
    double drag_x_spin = 0.0;
    // Tilt, turn and spin each have a base and a current value. Creation sets both values for tilt
    // and turn, while the two for spin keep their default of 0.
    double tilt_base = 0.0;  // set at creation
    double turn_base = 0.0;  // set at creation
    double spin_base = 0.0;
    double tilt = 0.0;  // set at creation
    double turn = 0.0;  // set at creation
    double spin = 0.0;
    std::int32_t drag_mode = 0;
};

// Identity, data range, placement, menu, channels and colour.
struct VisCore {
    std::string name;
    std::string marked_events_label;
    // The raw data sits in four separate vectors that start empty. They are not part of
    // allocated_bytes(), so a slot with much raw data uses more memory than that sum says.
    std::vector<float> raw_x;
    std::vector<float> raw_y;
    std::vector<float> raw_z;
    std::vector<std::int32_t> raw_samples;
    // With exactly 1,000 elements these are the smallest tables that count as large, so they too
    // have no storage until allocate_arrays() has run. Four floats tables of this size add up to
    // 16,000 bytes.
    SlotArray<float, 1000> axis_hist_x;
    SlotArray<float, 1000> axis_hist_y;
    SlotArray<float, 1000> axis_hist_z;
    SlotArray<float, 1000> axis_hist_colour;
    float sphere_size = 1.0f;
    double ball_height_adjust = 100.0;  // ball height modulation, percent
    bool track_white_line = false;      // the slot keeps the index of its point at the left white line
    std::int32_t option_count_10 = 10;
    bool bearing_error_link = false;  // set at creation
    std::int32_t source_slot = 0;  // set at creation
    std::int32_t resolution = 100;
    double instance_label_offset = 0.0;  // set at creation
    std::int32_t board_order = 0;
    // The numbers are those given at the groups above, and menu cells are filtered by them. The
    // record contains the fields of each group whatever its kind, so changing the kind needs no
    // new storage but also clears nothing: values of the former kind stay in place.
    std::int32_t kind = 0;  // set at creation
    std::int32_t event_start = 0;  // set at creation
    std::int32_t event_end = 0;  // set at creation
    // The default 0, 0 can also be a real cell, so the pair counts only while hover_cell_valid is
    // true.
    std::int32_t hover_cell_x = 0;
    std::int32_t hover_cell_y = 0;
    bool hover_cell_valid = false;
    std::int32_t line_thickness = 8;
    std::int32_t sphere_resolution = 50;
    float sphere_scale = 1.0f;
    bool numeric_entry_flag = false;
    bool turning_points_flag_a = false;
    bool turning_points_flag_b = false;
    bool turning_points_on = false;
    std::int32_t turning_points_marker_size = 1;
    float point_alpha = 0.5f;
    bool hover_flag = false;
    std::int32_t hover_index = 0;
    std::int32_t hover_index_b = 0;
    float hover_value = 0.0f;
    bool hover_flag_b = false;
    bool hover_flag_c = false;
    float hover_value_b = 0.0f;
    double hover_long = 0.0;
    double hover_lat = 0.0;
    float hover_value_c = 0.0f;
    float hover_value_d = 0.0f;
    std::vector<std::string> hover_labels_a;
    std::vector<std::string> hover_labels_b;
    bool use_white_lines = false;
    // The limits start at 0 on both sides, which is not an empty range. For data from 5 to 9 a
    // running minimum begun at this default would stay 0, so a new fill has to start from a
    // sample.
    float axis_hist_min_x = 0.0f;
    float axis_hist_min_y = 0.0f;
    float axis_hist_min_z = 0.0f;
    float axis_hist_max_x = 0.0f;
    float axis_hist_max_y = 0.0f;
    float axis_hist_max_z = 0.0f;
    float colour_hist_min = 0.0f;
    float colour_hist_max = 0.0f;
    float z_correction = 0.0f;
    float y_correction = 0.0f;
    float x_correction = 0.0f;
    bool tabulate_spacing = true;
    float vertical_stretch = 0.5f;
    std::int32_t view_mode = 0;  // set at creation
    // Scales x, y and z alike in the slot's model transform, so the axes come out this long in
    // scene units. It is 0 until creation, and a scale of 0 shrinks the slot to a point.
    float size = 0.0f;  // set at creation
    std::int32_t mouse_sense_auto = 1;
    bool export_force_columns = false;
    bool depth_rate_weighting = false;
    std::int32_t pitch_smoothing = 5;
    std::int32_t depth_diff_window = 5;
    float depth_rate_factor = 0.10000000149011612f;
    std::int32_t acc_smoothing = 20;
    std::int32_t screen_x = 0;  // set at creation
    std::int32_t screen_y = 0;  // set at creation
    // The slot's centre in scene units. The renderer multiplies the translation first, then
    // rotation and scale, so turning or resizing does not move the centre. With an identity
    // rotation, a size of 0.5 and desk_x = 2, the slot's point (1, 0, 0) ends up at x = 2.5.
    double desk_x = 0.0;  // set at creation
    double desk_y = 0.0;  // set at creation
    std::int32_t draw_mode = 0;
    std::int32_t point_size = 2;
    std::int32_t point_size_b = 2;
    std::int32_t sphere_point_size = 1;
    std::int32_t sphere_divisions = 40;
    // Whole percent, like the other fields with this ending: 70 stands for a factor of 0.7. Divide
    // by 100.0, because 70 / 100 in integers is 0.
    std::int32_t sphere_scale_percent = 70;
    std::int32_t cog_radius_percent = 3;
    std::int32_t cog_teeth = 80;
    std::int32_t cog_depth_percent = 40;
    bool axes_flag = false;
    std::int32_t hover_bin_x = 0;
    std::int32_t hover_bin_y = 0;
    std::int32_t vector_line_width = 1;
    bool vector_flag = false;
    std::int32_t vector_offset_percent = 50;
    std::int32_t vector_centre_percent = 50;
    bool polar_radius_inverted = false;
    bool transition_pending = false;  // set at creation
    bool transition_started = false;
    std::int32_t vector_scale_percent = 30;
    bool glyph_on = false;
    std::int32_t glyph_size = 5;
    bool vector_flag_b = false;
    bool axes_3d = false;  // set at creation
    double data_zoom = 1.0;
    std::int32_t sphere_frame = 0;  // set at creation
    bool cogs_on = false;
    std::int32_t grid_intensity = 0;
    bool axes_shown = false;  // set at creation
    bool axes_labels_shown = true;
    std::int32_t frame_scale_percent = 100;
    std::int32_t frame_colour_percent = 70;
    std::int32_t frame_alpha_percent = 35;
    std::int32_t height_value = 0;
    bool menu_open = true;
    bool menu_flag = true;
    float time_scale_a = 1.0f;
    float time_scale_b = 1.0f;
    // Channels are kept by number, with 0 until creation. The fourth of the five is called
    // colour_channel, so there is no channel_4, and the fields cannot be walked like an array.
    std::int32_t channel_1 = 0;  // set at creation
    std::int32_t channel_2 = 0;  // set at creation
    std::int32_t channel_3 = 0;  // set at creation
    std::int32_t colour_channel = 0;  // set at creation
    std::int32_t channel_5 = 0;  // set at creation
    bool colour_by_channel = true;
    std::int32_t mono_colour = 1;
    bool two_d = true;
    bool full_colour = false;
    bool polar_radius = false;
    bool dynamic_colour = false;
    std::int32_t colour_map = 0;
    std::int32_t frame_counter = 0;
    std::int32_t opacity = 100;
    std::int32_t ident = 0;  // set at creation
    bool turning_points_shown = false;
    // By far the largest table: 8,000,000 doubles are 64,000,000 bytes for each created slot.
    // Pages that are never written cost address space only, but copying a record writes the entire
    // table in the copy and so makes those pages real. Move records or pass them by reference
    // where possible.
    SlotArray<double, 8000000> point_coords;
    bool centroid_pending = false;
    std::int32_t xyzy_perspectives = 0;  // set at creation
    bool origin_cleared = false;
    bool sphere_on = false;
    bool sphere_centre_on_mean = false;
    bool sphere_percentage_on = false;
    float persp_x = 1.8300000429153442f;
    float persp_y = 1.0800000429153442f;
    float persp_xy_offset = 0.0f;
    float persp_xz_offset = 0.0f;
    float persp_zy_offset = 0.0f;
    float xyzy_perspectives_value = 0.0f;
    double sphere_diameter = 0.25;
    float sphere_percentage = 0.0f;
    double centroid_half = 0.0;
    double dot_value = 0.0;
    double dot_value_2 = 0.0;
    double centroid = 0.0;
    double sphere_centre_y = 0.0;
    double sphere_centre_z = 0.0;
    double cursor_point_x = 0.0;
    double cursor_point_y = 0.0;
    double cursor_point_z = 0.0;
    bool clustering_on = false;
    float bin_visual_size = 0.6000000238418579f;
    bool sphere_share_on = false;
    double transition_progress = 0.0;  // set at creation
    float xyzy_perspectives_scale = 0.33000001311302185f;
    std::int32_t split_origin = 0;  // set at creation
    bool jump_to_data = false;
    bool pitch_correct = false;
    bool data_current = true;
    std::int32_t scale_mode = 0;
    bool colour_range_locked = false;
    bool height_selected = false;
    bool vector_shown = false;
    bool show_colourmap = false;
    bool label_hidden = false;
    bool tracking = true;
    std::int32_t white_line_point = 0;
    // Both limits are doubles that carry the float nearest to 0.8. They are slightly larger in
    // size than the double 0.8, so an equality test against 0.8 fails.
    double view_range_min = -0.800000011920929;
    double view_range_max = 0.800000011920929;
    // The number to go by for the points in use: point_coords keeps its full length however little
    // of it is filled, so its size() does not tell.
    std::int32_t point_count = 0;
    std::int32_t marked_events_value = 0;  // set at creation
    std::int32_t cogs_count = 6;
    std::int32_t cogs_size_a = 50;
    std::int32_t cogs_size_b = 40;
    bool instance_labels = false;
};

// A function that needs one feature can take just that group, for example a VisGps&, and be handed
// the whole record. Pass it by reference, since by value only the group would be copied. The
// groups have no virtual destructor, so a record must not be deleted through a pointer to one of
// them.
struct Visualisation : VisDeadReckoning, VisClustering, VisLabels, VisHistogram, VisParallelCoords, VisRose, VisCascade, VisGps, VisMagnetometry, VisNodeToNode, VisCompass, VisCentripetal, VisDubai, VisOrientationScene, VisLidar, VisKindSpares, VisOrientation, VisCore {
    // Allocates (zeroed) every table of 1,000 elements or more; called when the slot is created.
    void allocate_arrays() {
        // Each SlotArray of the groups has a line here and a term in allocated_bytes(). A new
        // table needs both: without the first it stays empty and cannot be indexed, without the
        // second it is missing from the sum. Running this again on an allocated record keeps the
        // memory but zeroes the contents, which also touches pages that had cost nothing so far.
        // The 30 clustering tables that come first take 1,200,000 bytes.
        loop_peak_sample.allocate();
        kmeans_sd_distance.allocate();
        kmeans_sd_x.allocate();
        kmeans_sd_y.allocate();
        kmeans_sd_z.allocate();
        loop_peak_x.allocate();
        loop_peak_y.allocate();
        loop_peak_z.allocate();
        loop_peak_vedba.allocate();
        loop_peak_vesba.allocate();
        kmeans_table_25.allocate();
        loop_peak_distance.allocate();
        loops_var_distance.allocate();
        loops_sd_distance.allocate();
        loops_var_vedba.allocate();
        loops_sd_vedba.allocate();
        loops_var_vesba.allocate();
        loops_sd_vesba.allocate();
        loops_mean_x.allocate();
        loops_mean_y.allocate();
        loops_mean_z.allocate();
        loops_mean_vesba.allocate();
        loops_mean_vedba.allocate();
        loop_peak_node.allocate();
        kmeans_orbit_x.allocate();
        kmeans_orbit_y.allocate();
        kmeans_orbit_z.allocate();
        loops_per_node.allocate();
        kmeans_loop_count_b.allocate();
        kmeans_orbit_sd.allocate();
        // The eleven label tables hold 67,500 entries together, which is 270,000 bytes.
        hist1d2d_axis_labels.allocate();
        dot_x_labels.allocate();
        dot_y_labels.allocate();
        pcoords_labels.allocate();
        dot_z_labels.allocate();
        hist3d_axis_labels.allocate();
        dot_colour_labels.allocate();
        dot1d2d_colour_labels.allocate();
        ball_colour_labels.allocate();
        orientation_axis_labels.allocate();
        orientation_device_labels.allocate();
        // The six histogram tables take 1,580,000 bytes: three of 360,000, one of 320,000 and two
        // byte tables of 90,000.
        hist_cells_xyz.allocate();
        hist2d_values.allocate();
        hist_selected_cells.allocate();
        hist_cell_counts.allocate();
        hist_kmeans_cell_nodes.allocate();
        hist_occupied_cells.allocate();
        pcoords_axis_values.allocate();
        pcoords_axis_range.allocate();
        pcoords_axis_hist.allocate();
        pcoords_axis_hist_b.allocate();
        axis_hist_x.allocate();
        axis_hist_y.allocate();
        axis_hist_z.allocate();
        axis_hist_colour.allocate();
        // The largest request comes last. A failed calloc throws std::bad_alloc and leaves the
        // tables before it allocated; there is no rollback, but the record can still be destroyed
        // normally, because each table frees its own memory.
        point_coords.allocate();
    }
    // Bytes held by the allocated tables (for the memory budget of empty slots).
    std::size_t allocated_bytes() const {
        // Gives 0 before allocation and 67,160,400 after it, of which point_coords accounts for
        // 64,000,000. The sum is what was requested, not what is resident, and it leaves out
        // vectors, strings and the inline arrays.
        return loop_peak_sample.bytes() + kmeans_sd_distance.bytes() + kmeans_sd_x.bytes() + kmeans_sd_y.bytes() + kmeans_sd_z.bytes() + loop_peak_x.bytes() + loop_peak_y.bytes() + loop_peak_z.bytes() + loop_peak_vedba.bytes() + loop_peak_vesba.bytes() + kmeans_table_25.bytes() + loop_peak_distance.bytes() + loops_var_distance.bytes() + loops_sd_distance.bytes() + loops_var_vedba.bytes() + loops_sd_vedba.bytes() + loops_var_vesba.bytes() + loops_sd_vesba.bytes() + loops_mean_x.bytes() + loops_mean_y.bytes() + loops_mean_z.bytes() + loops_mean_vesba.bytes() + loops_mean_vedba.bytes() + loop_peak_node.bytes() + kmeans_orbit_x.bytes() + kmeans_orbit_y.bytes() + kmeans_orbit_z.bytes() + loops_per_node.bytes() + kmeans_loop_count_b.bytes() + kmeans_orbit_sd.bytes() + hist1d2d_axis_labels.bytes() + dot_x_labels.bytes() + dot_y_labels.bytes() + pcoords_labels.bytes() + dot_z_labels.bytes() + hist3d_axis_labels.bytes() + dot_colour_labels.bytes() + dot1d2d_colour_labels.bytes() + ball_colour_labels.bytes() + orientation_axis_labels.bytes() + orientation_device_labels.bytes() + hist_cells_xyz.bytes() + hist2d_values.bytes() + hist_selected_cells.bytes() + hist_cell_counts.bytes() + hist_kmeans_cell_nodes.bytes() + hist_occupied_cells.bytes() + pcoords_axis_values.bytes() + pcoords_axis_range.bytes() + pcoords_axis_hist.bytes() + pcoords_axis_hist_b.bytes() + axis_hist_x.bytes() + axis_hist_y.bytes() + axis_hist_z.bytes() + axis_hist_colour.bytes() + point_coords.bytes();
    }
};

}  // namespace vekt
