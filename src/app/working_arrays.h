/*
 * Describes the storage that one load of a file works in. `VEKT_WORKING_ARRAYS` is a list macro:
 * each use hands it another macro, and in this way one table declares the members of
 * `WorkingArrays`, sums their bytes, visits them, plans them and allocates them. `LoadSizes`
 * carries in the numbers for the file, `allocate_memory_to_arrays` turns them into `ArrayCounts`,
 * and an array's size is the count named by its `ArrayBasis` times its factor. An array has to be
 * planned before its owner calls `get()`, since until then its size is 0 and the span is empty.
 */
#pragma once
// The per-file working arrays: element type, logical size and start content of every array the
// load allocates once the split size is known. The table below is the one place that lists them;
// sizes are `factor` times the count named by the basis.
//
// Storage policy: split-length work arrays (one element per sample), the per-value, per-channel,
// per-split and differential-channel tables and fixed tables of up to 100,000 elements are
// allocated by `allocate_memory_to_arrays`. Everything larger or owned by one feature (multi-plane
// split work space, whole-file arrays, per-visualisation-slot data, GPS tables, the bookmark table,
// the big fixed tables) is allocated by its owner on first use through `get()`, with the same
// logical size and the same failure message.
#include <cstdint>
#include <string>

#include "app/work_array.h"

namespace vekt {

// A declaration is enough because only references to `Workbench` appear below; the functions that
// use its members are defined in a source that includes the full type.
struct Workbench;

// Names the count that an array's size grows with. Adding a value means a case in
// `ArrayCounts::basis`, which would otherwise give 0 and so an empty array, and a decision in
// `allocated_with_the_load`, whose default leaves the array to its first use. The table gives
// these names without the `ArrayBasis::` prefix, which the planning and allocating macros put in
// front.
enum class ArrayBasis {
    // With 1,000,000 events per split, `cos_heading` (float, factor 1) takes 4,000,000 bytes with
    // the load, while `pass_data` (float, factor 27) has 27,000,000 elements, 108,000,000 bytes,
    // that are taken only when something calls `get()`. The factor decides: 1 is taken at once, 2
    // and above wait.
    Split,         // events_per_file
    // Used by `burst_data` alone. A file without burst channels gives 0, so the array is empty; 3
    // channels and 1,000,000 events give 3,000,000 floats. It is not taken with the load even
    // though its factor is 1.
    Burst,         // num_burst_chans * events_per_file
    // Independent of the split size, so these do not shrink when fewer events are loaded per
    // split. The four arrays of this basis take 4, 4, 2 and 1 bytes per sample: 100,000,000
    // samples need 1,100,000,000 bytes once all four are in use. Each is planned to start at zero.
    WholeFile,     // total_events
    // A product of two counts, so lowering either one shrinks these arrays in proportion.
    // `new_3d_data_array` with 8 slots, 1,000,000 events and factor 3 has 24,000,000 doubles,
    // 192,000,000 bytes.
    SlotSplit,     // maxNumberOfVisualisations * events_per_file
    // The factor is the room for one slot, whatever the split length. Factor 1,000,000 with 8
    // slots makes 8,000,000 elements, and factor 13 makes 104. All of them wait for first use,
    // including the small ones.
    Slot,          // maxNumberOfVisualisations
    // Without GPS rows the count is 0 and the arrays of this basis are empty, so code has to check
    // for rows before it indexes them. 5,000 rows, 8 slots and factor 3 make 120,000 doubles for
    // `new_3d_data_array_gps`.
    GpsSlot,       // GPS_coords * maxNumberOfVisualisations
    // The factor 2 in the table is only a first plan: `allocate_memory_to_arrays` plans those four
    // arrays again with `bookmark_fields`. With 25,000,000 bookmarks and 2 fields one of them has
    // 50,000,000 integers, 200,000,000 bytes. Nothing of this basis is taken with the load.
    Bookmarks,     // number_of_bookmarks
    // One entry per channel for factor 1; larger factors hold several values per channel. With a
    // count of 63, factor 3 gives 189 elements and factor 4 gives 252. These are taken with the
    // load whatever the factor.
    Differential,  // differential_channels_how_many_val_def
    // Taken with the load at any factor: with a count of 101, `values_highlight` has factor 3 and
    // so 303 elements, the other two tables 101 each.
    Values,        // number_of_values
    // `main_array` is the only array of this basis, one double per channel. A different count at
    // the next load releases its old storage, so a span obtained from `get()` must not be kept
    // across loads.
    Channels,      // number_of_channels
    // Sizes `split_list`, one flag per split. The load raises the count to at least 1, so element
    // 0 exists once the array has been taken.
    Splits,        // number_of_splits_in_file
    // Sizes `averaging_multiplier` and `histogram_array`. Both keep the width of the last plan
    // until the next load, so a width changed in between does not yet apply to them.
    ImageWidth,    // image_width
    // The factor is the room per channel: 8 channels times 1,000 make 8,000 integers in
    // `time_series_markers`, which is planned to start at zero.
    TsMarkers,     // time_series_markers_num_of_channels
    // The basis counts as 1, so the factor is the whole element count and no load changes it;
    // planning again keeps storage already taken. Factors up to 100,000 are taken with the load,
    // while `pixels`, at 75,000,000 bytes, waits for first use.
    Fixed,         // a constant count
};

using flag8 = std::uint8_t;  // one bool per element, addressable

// X(name, element type, basis, factor)
#define VEKT_WORKING_ARRAYS(X)                                                                \
    /* turning points and smoothing work space */                                             \
    X(opengl_3d_graph_array_new_vis_second_depth_diff, float, Split, 1)                       \
    X(turning_points, float, Split, 1)                                                        \
    X(turning_points_detected, flag8, Split, 1)                                               \
    X(turning_points_detected_angle, float, Split, 1)                                         \
    X(turning_points_export, float, Split, 1)                                                 \
    X(turning_points_detected_export, flag8, Split, 1)                                        \
    X(turning_points_detected_angle_export, float, Split, 1)                                  \
    X(temporary_integer_channel, std::int32_t, Split, 1)                                      \
    X(parallel_coordinates_temp_marked_events, std::int32_t, Split, 1)                        \
    X(opengl_3d_graph_array_new_vis_second_pitch_smoothed, float, Split, 1)                   \
    X(temporary_array, std::int32_t, Split, 1)                                                \
    X(turning_point_array, std::int32_t, Split, 1)                                            \
    X(cos_heading, float, Split, 1)                                                           \
    X(sin_heading, float, Split, 1)                                                           \
    X(kmeans_dist, float, Split, 1)                                                           \
    X(kmeans_dist_x, float, Split, 1)                                                         \
    X(kmeans_dist_y, float, Split, 1)                                                         \
    X(kmeans_dist_z, float, Split, 1)                                                         \
    X(kmeans_prev_node_tag, std::int32_t, Split, 1)                                           \
    X(differential_channels_array_smoothing_temp, float, Split, 1)                            \
    X(bookmark_mark_bookmarked_data, flag8, Split, 1)                                         \
    X(opengl_3d_dotplot_array_radius, float, Split, 1)                                        \
    X(f_graph_data_temp_for_smoothing, float, Split, 2)                                       \
    X(tort_sweep_calc_array, float, Split, 2)                                                 \
    X(graph_data_temp_for_smoothing, std::int32_t, Split, 3)                                  \
    X(opengl_3d_graph_array_new_vis_second_smoothed_acc, float, Split, 3)                     \
    X(aav_temp_array, float, Split, 3)                                                        \
    X(pass_data_angle_dots, float, Split, 3)                                                  \
    X(new_3d_dr_array_export, double, Split, 4)                                               \
    X(colour_data_angle_dots, float, Split, 4)                                                \
    X(pass_fly_data, double, Split, 12)                                                       \
    X(fly_colour_data, double, Split, 24)                                                     \
    X(pass_data, float, Split, 27)                                                            \
    /* burst channels */                                                                      \
    X(burst_data, float, Burst, 1)                                                            \
    /* whole-file arrays, one element per sample of the file */                               \
    X(behavioural_cascade_array, std::int32_t, WholeFile, 1)                                  \
    X(global_rotation_matrix, float, WholeFile, 1)                                            \
    X(global_bitwise_matrix, std::uint16_t, WholeFile, 1)                                     \
    X(global_rotation_matrix_marked_event_value, std::uint8_t, WholeFile, 1)                  \
    /* per-slot drawing data */                                                               \
    X(kmeans_node_tag, std::int32_t, SlotSplit, 1)                                            \
    X(new_3d_data_array_info, std::int32_t, SlotSplit, 1)                                     \
    X(new_3d_data_array_reference, std::int32_t, SlotSplit, 1)                                \
    X(new_3d_data_array_dr_alternate_height, float, SlotSplit, 1)                             \
    X(vedba_gps_spd_plot_data, float, SlotSplit, 2)                                           \
    X(new_3d_temp_data_array_origin, float, SlotSplit, 3)                                     \
    X(new_3d_temp_data_array, float, SlotSplit, 3)                                            \
    X(new_3d_data_array, double, SlotSplit, 3)                                                \
    X(new_3d_data_colour_array, float, SlotSplit, 4)                                          \
    X(vedba_gps_spd_plot_data_colour, float, SlotSplit, 4)                                    \
    X(new_3d_data_array_dr_height_map, double, SlotSplit, 4)                                  \
    X(dr_correction_hairs_3d, float, SlotSplit, 6)                                            \
    X(new_3d_data_array_dr_height_map_colour, float, SlotSplit, 6)                            \
    X(new_3d_data_array_dr_stack, double, SlotSplit, 6)                                       \
    X(new_3d_dr_timing_array, float, SlotSplit, 7)                                            \
    X(dr_correction_hairs_3d_colour, float, SlotSplit, 8)                                     \
    X(new_3d_data_array_dr_stack_colour, float, SlotSplit, 8)                                 \
    X(opengl_3d_graph_array_new_vis_temp_origin, float, Slot, 1'000'000)                      \
    X(opengl_3d_graph_array_new_vis_temp, float, Slot, 1'000'000)                             \
    X(opengl_3d_graph_array_new_vis, std::int32_t, Slot, 1'000'000)                           \
    X(sky_sphere_new_vis, float, Slot, 715'000)                                               \
    X(sky_sphere_log_new_vis, float, Slot, 715'000)                                           \
    X(sky_sphere_selected_new_vis, flag8, Slot, 715'000)                                      \
    X(sky_sphere_log_bool_new_vis, flag8, Slot, 660'000)                                      \
    X(dubai_max_array_new_vis, double, Slot, 13)                                              \
    X(dubai_min_array_new_vis, double, Slot, 13)                                              \
    X(which_3d_delta_to_clear_board, double, Slot, 3)                                         \
    X(new_3d_data_array_gps, double, GpsSlot, 3)                                              \
    X(new_3d_data_array_shadow_gps, double, GpsSlot, 3)                                       \
    X(dr_bearing_range_error_data, float, GpsSlot, 4)                                         \
    X(new_3d_data_array_gps_colour, float, GpsSlot, 4)                                        \
    X(dr_bearing_range_error_data_colour, float, GpsSlot, 8)                                  \
    /* colour-map and bookmark tables */                                                      \
    X(bookmarked_values, std::int32_t, Bookmarks, 2)                                          \
    X(bookmarked_values_temp, std::int32_t, Bookmarks, 2)                                     \
    X(bookmarked_values_sorted, std::int32_t, Bookmarks, 2)                                   \
    X(bookmarked_values_spare, std::int32_t, Bookmarks, 2)                                    \
    X(bookmark_colour, double, Bookmarks, 4)                                                  \
    X(bookmark_colour_sorted, double, Bookmarks, 4)                                           \
    X(bookmark_selected_mag_correction, flag8, Bookmarks, 1)                                  \
    X(bookmark_export_all_raw_done, flag8, Bookmarks, 1)                                      \
    X(bookmarked_values_order, std::int32_t, Bookmarks, 1)                                    \
    X(bookmarked_values_order_sorted, std::int32_t, Bookmarks, 1)                             \
    X(bookmark_enabled_yesno, std::int32_t, Bookmarks, 1)                                     \
    X(bookmark_category, std::int32_t, Bookmarks, 1)                                          \
    X(bookmark_enabled_yesno_sorted, std::int32_t, Bookmarks, 1)                              \
    X(bookmark_category_sorted, std::int32_t, Bookmarks, 1)                                   \
    /* differential channels */                                                               \
    X(differential_channels_array_offset_slider, std::int32_t, Differential, 1)               \
    X(differential_channels_array_channels, std::int32_t, Differential, 1)                    \
    X(differential_channels_array_divisor, std::int32_t, Differential, 1)                     \
    X(differential_channels_array_amplitude_slider, std::int32_t, Differential, 1)            \
    X(differential_channels_array_smoothing_slider, std::int32_t, Differential, 1)            \
    X(differential_channels_array_absolute, flag8, Differential, 1)                           \
    X(differential_channels_coeffs, double, Differential, 1)                                  \
    X(differential_channels_coeffs_viewed, double, Differential, 1)                           \
    X(differential_channels_coeffs_viewed_temp, double, Differential, 1)                      \
    X(differential_channels_array_channels_colours, std::int32_t, Differential, 3)            \
    X(differential_channels_left_right_whitelines_values, double, Differential, 4)            \
    /* tables sized by other counts */                                                        \
    X(values_font_size, double, Values, 1)                                                    \
    X(values_selected, std::int32_t, Values, 1)                                               \
    X(values_highlight, std::int32_t, Values, 3)                                              \
    X(main_array, double, Channels, 1)                                                        \
    X(split_list, flag8, Splits, 1)                                                           \
    X(averaging_multiplier, std::int32_t, ImageWidth, 1)                                      \
    X(histogram_array, std::int32_t, ImageWidth, 1)                                           \
    X(time_series_markers, std::int32_t, TsMarkers, 1000)                                     \
    VEKT_FIXED_WORKING_ARRAYS(X)

// Tables of a fixed element count (the view's tables, behaviour-builder stacks, colour maps).
#define VEKT_FIXED_WORKING_ARRAYS(X)                                                          \
    X(strip_counter, std::int32_t, Fixed, 1)                                                  \
    X(opengl_3d_graph_array_size_full_max_min, double, Fixed, 2)                              \
    X(opengl_3d_graph_array_size_max_min, double, Fixed, 2)                                   \
    X(opengl_3d_graph_array_colour_full_max_min, double, Fixed, 2)                            \
    X(opengl_3d_graph_array_colour_max_min, double, Fixed, 2)                                 \
    X(opengl_1d2d_hist_min_max, double, Fixed, 4)                                             \
    X(opengl_1d2d_hist_min_max_full_norm, double, Fixed, 4)                                   \
    X(opengl_1d2d_dotplot_array_max_min, double, Fixed, 4)                                    \
    X(opengl_1d2d_dotplot_array_max_min_full_norm, double, Fixed, 4)                          \
    X(mag_heading_array, double, Fixed, 6)                                                    \
    X(opengl_3d_dotplot_graph_array_max_min, double, Fixed, 6)                                \
    X(opengl_3d_dotplot_graph_array_max_min_full_norm, double, Fixed, 6)                      \
    X(opengl_3d_graph_array_max_min, double, Fixed, 6)                                        \
    X(opengl_3d_graph_array_hist_max_min, double, Fixed, 6)                                   \
    X(shs_orientation_array, std::int32_t, Fixed, 7)                                          \
    X(_2d_graphs_acc_mag_corrections_acc_offset_scale_ready, flag8, Fixed, 9)                 \
    X(_2d_graphs_acc_mag_corrections_acc_offset_scale_vals, float, Fixed, 9)                  \
    X(xrot_mat, double, Fixed, 9)                                                             \
    X(yrot_mat, double, Fixed, 9)                                                             \
    X(zrot_mat, double, Fixed, 9)                                                             \
    X(behaviour_selected, std::int32_t, Fixed, 10)                                            \
    X(radius_range_channels, std::int32_t, Fixed, 10)                                         \
    X(radius_range_div, std::int32_t, Fixed, 10)                                              \
    X(two_vec_array, double, Fixed, 12)                                                       \
    X(wlvector_data, double, Fixed, 12)                                                       \
    X(bookmark_categ_2d_enabled, flag8, Fixed, 14)                                            \
    X(bookmark_category_enable, flag8, Fixed, 14)                                             \
    X(ellipsoid_panel, double, Fixed, 15)                                                     \
    X(wlcolour, double, Fixed, 16)                                                            \
    X(timer_average_curve, std::int32_t, Fixed, 20)                                           \
    X(maxminarray, double, Fixed, 20)                                                         \
    X(which_3d_colourmap_buttons_value_0_255, std::int32_t, Fixed, 21)                        \
    X(facet_array, std::int32_t, Fixed, 27)                                                   \
    X(timer_average, std::int32_t, Fixed, 30)                                                 \
    X(bookmark_categ_colour_array, std::int32_t, Fixed, 42)                                   \
    X(differential_process_selected_store, flag8, Fixed, 50)                                  \
    X(differential_process_selected_store_temp, flag8, Fixed, 50)                             \
    X(min_array, std::int32_t, Fixed, 50)                                                     \
    X(max_array, std::int32_t, Fixed, 50)                                                     \
    X(min_array_d, double, Fixed, 50)                                                         \
    X(max_array_d, double, Fixed, 50)                                                         \
    X(array_range, double, Fixed, 50)                                                         \
    /* one start index per stroke-font glyph: 89 glyphs */                                    \
    X(font_jump, std::int32_t, Fixed, 89)                                                     \
    X(pitch_heading_temp, double, Fixed, 100)                                                 \
    X(osphere_array, double, Fixed, 100)                                                      \
    X(osphere_array_colour, double, Fixed, 100)                                               \
    X(osphere_array_colour_full, double, Fixed, 100)                                          \
    X(ball_data, double, Fixed, 100)                                                          \
    X(ball_data_full_norm, double, Fixed, 100)                                                \
    X(ball_colour_data, double, Fixed, 100)                                                   \
    X(ball_colour_data_full_norm, double, Fixed, 100)                                         \
    X(opengl_3d_dotplot_array, double, Fixed, 100)                                            \
    X(opengl_3d_dotplot_array_col, double, Fixed, 100)                                        \
    X(opengl_3d_dotplot_array_full_norm, double, Fixed, 100)                                  \
    X(opengl_3d_dotplot_array_col_full_norm, double, Fixed, 100)                              \
    X(opengl_1d2d_dotplot_array, double, Fixed, 100)                                          \
    X(opengl_1d2d_dotplot_array_col, double, Fixed, 100)                                      \
    X(opengl_1d2d_dotplot_array_full_norm, double, Fixed, 100)                                \
    X(opengl_1d2d_dotplot_array_col_full_norm, double, Fixed, 100)                            \
    X(time_histogram, std::int32_t, Fixed, 100)                                               \
    X(differential_selected_list_diff_values, std::int32_t, Fixed, 100)                       \
    X(differential_actual_diff_values, std::int32_t, Fixed, 100)                              \
    X(differential_selected_list_items, std::int32_t, Fixed, 100)                             \
    X(median_array, std::int32_t, Fixed, 100)                                                 \
    X(font_2dhist_axis_font_jump_list, std::int32_t, Fixed, 100)                              \
    X(opengl_new_3d_mouse_and_buttons_array, float, Fixed, 100)                               \
    X(opengl_new_3d_mouse_and_buttons_array_left, float, Fixed, 100)                          \
    X(opengl_new_3d_mouse_and_buttons_array_middle, float, Fixed, 100)                        \
    X(opengl_new_3d_mouse_and_buttons_array_right, float, Fixed, 100)                         \
    X(differential_new_channel, flag8, Fixed, 100)                                            \
    X(differential_selected_list_used, flag8, Fixed, 100)                                     \
    X(vis_xy_loc_coords_en, flag8, Fixed, 100)                                                \
    X(qm_3d_drawing_array_colour, float, Fixed, 152)                                          \
    X(differential_channels_remember_selected, flag8, Fixed, 200)                             \
    X(opengl_2d_hist_max, std::int32_t, Fixed, 200)                                           \
    X(opengl_2d_hist_max2, std::int32_t, Fixed, 200)                                          \
    X(opengl_2d_hist_max3, std::int32_t, Fixed, 200)                                          \
    X(vis_xy_loc_coords, std::int32_t, Fixed, 200)                                            \
    X(vis_xy_loc_coords_d, double, Fixed, 200)                                                \
    X(opengl_3d_graph_array_full_max_min, double, Fixed, 200)                                 \
    X(sky_sphere_ring_count, std::int32_t, Fixed, 400)                                        \
    X(qm_3d_drawing_array, float, Fixed, 456)                                                 \
    X(qm_3d_drawing_array_rot, float, Fixed, 456)                                             \
    X(centroids_array, double, Fixed, 600)                                                    \
    X(tortuosity_histogram_array, std::int32_t, Fixed, 600)                                   \
    X(centroids_time_and_pressure_array, double, Fixed, 800)                                  \
    X(centroids_array_col, double, Fixed, 800)                                                \
    X(vis_xy_rot_coords, double, Fixed, 900)                                                  \
    X(turning_point_hist_array, std::int32_t, Fixed, 1000)                                    \
    X(horiz_lines, std::int32_t, Fixed, 1000)                                                 \
    X(which_3d_colourname_name_chars, std::int32_t, Fixed, 1000)                              \
    X(which_3d_colourname_name_chars_ascii, std::int32_t, Fixed, 1000)                        \
    X(which_3d_name_instance_chars, std::int32_t, Fixed, 1000)                                \
    X(which_3d_name_instance_chars_ascii, std::int32_t, Fixed, 1000)                          \
    X(time_series_edge_eqns_forward, std::int32_t, Fixed, 1000)                               \
    X(time_series_edge_eqns_forward_range, std::int32_t, Fixed, 1000)                         \
    X(expression_build_expression_values_backtrack, std::int32_t, Fixed, 1000)                \
    X(expression_build_expression_string_backtrack, std::int32_t, Fixed, 1000)                \
    X(expression_build_conditional_stack, std::int32_t, Fixed, 1000)                          \
    X(expression_build_opcode_stack, std::int32_t, Fixed, 1000)                               \
    X(expression_build_opcode_stack_precedence, std::int32_t, Fixed, 1000)                    \
    X(vedba_smooth_hist_array, std::int32_t, Fixed, 1000)                                     \
    X(acc_onion, std::int32_t, Fixed, 1000)                                                   \
    X(cumulative_heading, flag8, Fixed, 1000)                                                 \
    X(time_series_edge_eqns_forward_end_stop, flag8, Fixed, 1000)                             \
    X(expression_build_condition_stack, flag8, Fixed, 1000)                                   \
    X(expression_build_bookmark_or_marked_events_in_store, flag8, Fixed, 1000)                \
    X(which_3d_colourmap_buttons_locations, float, Fixed, 1000)                               \
    X(expression_build_expression_values, double, Fixed, 1000)                                \
    X(expression_build_start_codes, double, Fixed, 1000)                                      \
    X(expression_build_original_start_codes, double, Fixed, 1000)                             \
    X(expression_build_stop_codes, double, Fixed, 1000)                                       \
    X(expression_build_original_stop_codes, double, Fixed, 1000)                              \
    X(expression_build_stack, double, Fixed, 1000)                                            \
    X(opengl_3d_graph_array_size, double, Fixed, 1000)                                        \
    X(opengl_3d_graph_array_colour, double, Fixed, 1000)                                      \
    X(opengl_3d_graph_array_size_full_norm, double, Fixed, 1000)                              \
    X(opengl_3d_graph_array_colour_full_norm, double, Fixed, 1000)                            \
    X(colourmap_gen_values, std::int32_t, Fixed, 1300)                                        \
    X(parallel_coordinates_hist, std::int32_t, Fixed, 2000)                                   \
    X(bookmark_header_parameters, double, Fixed, 2000)                                        \
    X(opengl_hist, std::int32_t, Fixed, 3000)                                                 \
    X(opengl_hist2, std::int32_t, Fixed, 3000)                                                \
    X(opengl_hist3, std::int32_t, Fixed, 3000)                                                \
    X(colourmap_bank, double, Fixed, 3000)                                                    \
    X(jet_array, double, Fixed, 3000)                                                         \
    X(opengl_3d_graph_array_col, double, Fixed, 4000)                                         \
    X(opengl_3d_graph_array_col_full_norm, double, Fixed, 4000)                               \
    X(_3d_2d_smoothing_channels, std::int32_t, Fixed, 5000)                                   \
    X(colourscheme_2d_array, std::int32_t, Fixed, 5000)                                       \
    X(colourscheme_2d_array_defaults, std::int32_t, Fixed, 5000)                              \
    X(font_array_data, std::int32_t, Fixed, 5000)                                             \
    X(font_2dhist_axis_font_list, std::int32_t, Fixed, 5000)                                  \
    X(_3d_2d_channels_enabled, flag8, Fixed, 5000)                                            \
    X(global_rotation_matrix_xyz, float, Fixed, 10'000)                                       \
    X(marked_events_colours_array, std::int32_t, Fixed, 10'000)                               \
    X(wlzcb_list, std::int32_t, Fixed, 10'000)                                                \
    X(loops_length_list, double, Fixed, 10'000)                                               \
    X(new_3d_cog_array_colour, double, Fixed, 15'000)                                         \
    X(new_3d_cog_array, double, Fixed, 15'000)                                                \
    X(opengl_3d_graph_array_store, double, Fixed, 17'000)                                     \
    X(opengl_3d_graph_array_store_full_norm, double, Fixed, 17'000)                           \
    X(sky_sphere_selected, flag8, Fixed, 55'000)                                              \
    X(opengl_hist_colour, double, Fixed, 80'000)                                              \
    X(time_series_store, double, Fixed, 100'000)                                              \
    X(fft_integral, double, Fixed, 100'000)                                                   \
    X(fft_integral_normalised, double, Fixed, 100'000)                                        \
    X(time_series_etne_stop, std::int32_t, Fixed, 100'000)                                    \
    X(time_series_etne_tb_val, std::int32_t, Fixed, 100'000)                                  \
    X(time_series_etne_stop_store, std::int32_t, Fixed, 100'000)                              \
    X(time_series_etne_tb_val_store, std::int32_t, Fixed, 100'000)                            \
    X(time_series_etne_en_store, flag8, Fixed, 100'000)                                       \
    X(time_series_etne_en, flag8, Fixed, 100'000)                                             \
    X(colourmap_bank_array, double, Fixed, 150'000)                                           \
    X(opengl_1d2d_hist_graph_array, std::int32_t, Fixed, 160'000)                             \
    X(opengl_1d2d_hist_graph_array_full_norm, std::int32_t, Fixed, 160'000)                   \
    X(opengl_1d2d_hist_graph_array_log, double, Fixed, 160'000)                               \
    X(opengl_1d2d_hist_graph_array_log_full_norm, double, Fixed, 160'000)                     \
    X(dubai_vectors, float, Fixed, 165'000)                                                   \
    X(file_recovery_pair, std::int32_t, Fixed, 250'000)                                       \
    X(expression_build_bookmark_store, double, Fixed, 400'000)                                \
    X(expression_build_original_bookmark_store, double, Fixed, 400'000)                       \
    X(opengl_box3_XY_sliding_time_graph_array, double, Fixed, 400'000)                        \
    X(opengl_box3_XY_sliding_time_graph_array_full_norm, double, Fixed, 400'000)              \
    X(sky_sphere, float, Fixed, 660'000)                                                      \
    X(sky_sphere_log, float, Fixed, 660'000)                                                  \
    X(sky_sphere_log_bool, flag8, Fixed, 660'000)                                             \
    X(mag_sphere_synth, float, Fixed, 1'000'000)                                              \
    X(alpha_numeric_draw_list, float, Fixed, 1'000'000)                                       \
    X(alpha_numeric_draw_list_strips, std::int32_t, Fixed, 1'000'000)                         \
    X(tort_2d_array, float, Fixed, 4'000'000)                                                 \
    X(tort_2d_array_average, float, Fixed, 4'000'000)                                         \
    X(vicon_data, float, Fixed, 55'500'000)                                                   \
    X(pixels, std::uint8_t, Fixed, 75'000'000)

// Counts the array sizes are taken from, as they stand when the load allocates.
struct ArrayCounts {
    // After a load this holds the longest day's count when loading by days and the requested split
    // size otherwise, with negative input taken as 0. It feeds three bases, `Split`, `Burst` and
    // `SlotSplit`, so one change here resizes the arrays of all three.
    std::int64_t events_per_file = 0;
    // Used by `WholeFile` alone, so splitting the same file differently leaves those arrays at
    // their size. Negative input is taken as 0.
    std::int64_t total_events = 0;
    // A load replaces the initial value by the result of `visualisation_slot_count`, which lies
    // between 1 and 18. It multiplies into the `Slot`, `SlotSplit` and `GpsSlot` sizes, so going
    // from 8 slots to 16 doubles all of these.
    std::int64_t maxNumberOfVisualisations = 18;
    // Rows of GPS data. Negative input is taken as 0, and the product with the slot count is then
    // 0 as well.
    std::int64_t GPS_coords = 0;
    // Copied from the bookmark state at each load. A large value costs no storage by itself, since
    // planning only records the size and the arrays of this basis are allocated at first use.
    std::int64_t number_of_bookmarks = 25'000'000;
    // Values held per bookmark in `bookmarked_values` and its three companions of the same size.
    // `basis` does not include it, so it is multiplied in by hand where those four are planned.
    std::int64_t bookmark_fields = 2;
    // Copied from the store at each load. If it changes, the value tables get new storage and
    // their start content is that of fresh, zeroed memory.
    std::int64_t number_of_values = 101;
    // Copied from the store without a lower bound; a negative value would still be planned as 0,
    // since `WorkArray::plan` clamps it.
    std::int64_t number_of_channels = 179;
    // Shared by the slider, coefficient and colour tables of the differential channels, so they
    // all have entries for the same channel indices, 0 to 62 with the initial value.
    std::int64_t differential_channels_how_many_val_def = 63;
    // A thousand elements are planned for each; 0 makes `time_series_markers` empty.
    std::int64_t time_series_markers_num_of_channels = 8;
    // Taken from the store's image width at load time, not from the view size that places the
    // slots.
    std::int64_t image_width = 1600;
    // A file needing 3 split lengths gives 2 * 3 - 1 = 5, one needing 1 gives 1, and 0 gives -1,
    // which is raised to 1.
    std::int64_t number_of_splits_in_file = 1;
    // Multiplied by the split length to size `burst_data`. 0 or less leaves that array empty; its
    // `get()` then returns an empty span without charging the budget.
    std::int64_t num_burst_chans = 0;

    // Reads only the fields of this object, so they have to be set for the load first. The result
    // leaves the factor out: for `Split` and 1,000,000 events it is 1,000,000, also for an array
    // of factor 27.
    std::int64_t basis(ArrayBasis b) const;
};

// True for the arrays `allocate_memory_to_arrays` allocates at once (see the policy above).
bool allocated_with_the_load(ArrayBasis basis, std::int64_t factor);

// Owns the storage of the arrays in the table. A planned array points to `budget`, and arrays
// cannot be copied, so a `WorkingArrays` can be neither copied nor moved and has to be passed by
// reference. Adding an array means one row in the table; it then takes part in planning, summing
// and visiting without further code. Start content other than the default needs an entry in
// `plan_start_contents` too.
struct WorkingArrays {
// Makes a member whose stored name is its own identifier, through the `#` operator. That text
// appears in the failure message and is compared when its wording is chosen, so renaming an array
// also means checking the names listed in `fixed_size_message`. Basis and factor are not used
// here: they matter once the array is planned.
#define VEKT_DECLARE_ARRAY(name, type, basis, factor) WorkArray<type> name{#name};
    // Members stand in table order, the order in which the load plans and takes them, so earlier
    // arrays get their share of the budget first. The fixed tables come last, because the main
    // table ends by expanding `VEKT_FIXED_WORKING_ARRAYS`.
    VEKT_WORKING_ARRAYS(VEKT_DECLARE_ARRAY)
#undef VEKT_DECLARE_ARRAY

    AllocationBudget budget{physical_memory_bytes(), 0};
    // Refilled field by field in `allocate_memory_to_arrays`. Changing a count here resizes
    // nothing until the arrays are planned again.
    ArrayCounts counts;  // the counts of the last allocation
    // 512 minus the largest multiple of the record length that fits: 12 for 20-byte records, 0 for
    // 64-byte ones. The load sets it after its allocations have succeeded, so a failed load leaves
    // the earlier value.
    std::int32_t skip_length = 0;  // bytes left over at the end of a 512-byte sector

    // Total bytes of storage currently held.
    std::uint64_t allocated_bytes() const;
    // Calls f(name, logical size, allocated) for every array, in allocation order.
    template <class F>
    void for_each(F&& f) const {
// Reads size and state without calling `get()`, so visiting allocates nothing. The size is in
// elements, not bytes, and the flag is also false for an array of size 0.
#define VEKT_VISIT_ARRAY(name, type, basis, factor) f(#name, name.size(), name.allocated());
        // `f` is called once per array as a plain lvalue and not forwarded, since it is used many
        // times and a forwarded call could leave it moved from.
        VEKT_WORKING_ARRAYS(VEKT_VISIT_ARRAY)
#undef VEKT_VISIT_ARRAY
    }
};

// The counts taken from the workbench's state for the coming load.
struct LoadSizes {
    // Requested split length. Ignored when `load_and_split_by_day_max_events` is set, where
    // `max_events_in_one_day` takes its place; negative values count as 0.
    std::int64_t events_per_file = 0;
    // Length of the whole file in samples; it sizes the four whole-file arrays and is not compared
    // with `events_per_file`.
    std::int64_t total_events = 0;
    // The default gives one split. With 4 the file offers 7 splits, because a further one lies
    // halfway between each two neighbours.
    std::int64_t xfiles = 1;  // split lengths the file needs
    // The GPS arrays reserve this many rows for each slot, so 1,000 rows and 8 slots reserve
    // 8,000.
    std::int64_t GPS_coords = 0;
    // Left at 0, no room is planned for burst samples; a negative value is taken as 0.
    std::int64_t num_burst_chans = 0;
    // Chooses which field sets the split length, so that the longest day fits in one split.
    bool load_and_split_by_day_max_events = false;  // "load/export by days"
    // Read only when the flag above is set. Days of 80,000, 86,400 and 50,000 samples need 86,400
    // here; a smaller value would make the split arrays shorter than the longest day.
    std::int64_t max_events_in_one_day = 0;
};

// Plans every working array for the load and allocates those taken at once, each with its
// start content. On failure shows the allocation message naming the array, asks the window to end
// the program and returns false.
bool allocate_memory_to_arrays(Workbench& wb, const LoadSizes& sizes);

// Message and clean end for an array that could not be allocated on first use. `loading` picks
// the text that asks to lower the number of events.
void report_allocation_failure(Workbench& wb, const std::string& array_name, bool loading);

// Number of visualisation slots from the hidden "numvisualisations" box: an unparsable text gives
// 8, anything outside 1..18 is clamped into it (the slot table holds 18).
int visualisation_slot_count(const std::string& text);
// Upper clamp for the slot count. Each step up enlarges the per-slot arrays: at 18 slots, a float
// array of factor 1,000,000 holds 18,000,000 elements, 72,000,000 bytes. The initial
// `maxNumberOfVisualisations` in `ArrayCounts` is the same value written as a number, so the two
// have to be changed together.
inline constexpr int max_visualisation_slots = 18;

}  // namespace vekt
