/*
 * Holds the start values of the program's state as plain records without methods, grouped by
 * subject and gathered in `BaseState`. Constructing a record is all it takes to obtain its start
 * values, and replacing one group leaves the others untouched. Array sizes come from the named
 * constants placed just before the records that use them. Scalars carry an explicit initialiser,
 * and a new one needs it too: in a default-initialised record it would otherwise hold an
 * indeterminate value. Many on/off settings are 32-bit integers holding 0 or 1, not `bool`.
 */
#pragma once
// Start values of the process-wide state. Every field carries its start value as a default member
// initialiser, so `reset_base_variables` restores a whole record by assigning a fresh one. Fields
// that start at 0 or false are listed where the reset is the only writer besides their owner.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

// Store, split and picture sizes.
struct StoreStart {
    std::int32_t number_of_channels = 179;
    std::int32_t byte_length = 5;  // record length of a record-layout file, bytes
    std::int32_t suffix = 1;
    std::int32_t image_width = 1600;   // 2D picture, pixels
    std::int32_t image_height = 1000;
    std::int32_t line_spacing = 12;
    std::int32_t number_of_values = 101;
    std::int32_t number_of_values_to_display = 100;
    std::int32_t undersample_load_ratio = 1;
    std::int32_t first_run = 1;
    std::int32_t select_data_file_selection = 2;

    // Load progress: all start at 0 (the visible window lives with the traces).
    std::int64_t target_range = 0;
    bool analysing_data = false;
    bool first_split_loaded = false;
    std::int32_t myVizCreated = 0;
};

// Sizes `Category_names` only. The display mirrors a to n are separate fields and do not follow
// it. Raising it to 15 compiles but leaves the fifteenth name empty; lowering it stops the build,
// because the list then has too many names.
inline constexpr int bookmark_category_count = 14;

struct BookmarkStart {
    // This is room, not the number of bookmarks present. With two fields per bookmark, a full
    // table holds 50,000,000 sample numbers.
    std::int64_t number_of_bookmarks = 25'000'000;  // logical capacity of the bookmark table
    std::int32_t bookmark_fields = 2;               // start and stop sample per bookmark
    // Category display mirrors of "Category A" ... "Category N".
    std::int32_t bookmark_categ_2d_cb_a_val = 1;
    // The letters run in step with `Category_names`: a matches index 0, b index 1, and so on to n
    // at index 13. A reordering has to be made in both places.
    std::int32_t bookmark_categ_2d_cb_b_val = 1;
    std::int32_t bookmark_categ_2d_cb_c_val = 1;
    std::int32_t bookmark_categ_2d_cb_d_val = 1;
    std::int32_t bookmark_categ_2d_cb_e_val = 1;
    std::int32_t bookmark_categ_2d_cb_f_val = 1;
    std::int32_t bookmark_categ_2d_cb_g_val = 1;
    std::int32_t bookmark_categ_2d_cb_h_val = 1;
    std::int32_t bookmark_categ_2d_cb_i_val = 1;
    std::int32_t bookmark_categ_2d_cb_j_val = 1;
    std::int32_t bookmark_categ_2d_cb_k_val = 1;
    std::int32_t bookmark_categ_2d_cb_l_val = 1;
    std::int32_t bookmark_categ_2d_cb_m_val = 1;
    std::int32_t bookmark_categ_2d_cb_n_val = 1;
    std::int32_t show_bm_multisession_notifications = 1;

    // Strings rather than fixed text, so a category can be renamed at run time; a fresh record
    // brings these names back.
    std::array<std::string, bookmark_category_count> Category_names = {
        "Category A", "Category B", "Category C", "Category D", "Category E", "Category F", "Category G",
        "Category H", "Category I", "Category J", "Category K", "Category L", "Category M", "Category N"};
    // Captions of the in-view bookmark action lists.
    std::vector<std::string> delete_bookmark_actions = {
        "Delete Bookmarks < size (datapoints)", "Delete Bookmarks in range and selected category",
        "Delete Bookmarks in range", "Delete ALL Bookmarks", "Delete current selected Bookmark"};
    // The vector takes its length from this list, so there is no separate count to update; the
    // four captions sit at indices 0 to 3.
    std::vector<std::string> load_save_bookmark_actions = {
        "Load Bookmarks (*.bmk) / Behaviour Ethogram (*.csv)", "Save Bookmarks (*.bmk)",
        "Export Bookmarked in range (*.raw format)", "Export Bookmarked data in range + category (*.raw format)"};
};

// Trace display mirrors that start ticked; every other trace display mirror starts at 0.
struct TraceDisplayStart {
    std::int32_t disp_accel_val = 1;
    std::int32_t disp_accel_sm_val = 1;
    std::int32_t disp_marked_events_val = 1;
    std::int32_t disp_mag_val = 1;
    std::int32_t disp_mag_norm_val = 1;
    std::int32_t disp_mag_smooth_val = 1;
    std::int32_t disp_temp_val = 1;
    std::int32_t disp_behav_cascade_val = 1;
    std::int32_t disp_acc_sm_amp_val = 1;
    std::int32_t disp_press_val = 1;
    std::int32_t disp_anlg_val = 1;
    std::int32_t disp_aav_val = 1;
    std::int32_t disp_anlg_sm_val = 1;
    std::int32_t disp_activity_val = 1;
    std::int32_t disp_vedba_val = 1;
    std::int32_t disp_vesba_val = 1;
    std::int32_t disp_anim_val = 1;
    std::int32_t disp_odba_val = 1;
    std::int32_t disp_acc_dyn_val = 1;
    std::int32_t disp_fft_val = 1;
    std::int32_t disp_fft_search_val = 1;
    std::int32_t disp_battery_val = 1;
    std::int32_t disp_light_val = 1;
    std::int32_t display_percentage_visuals_new_2d = 1;
    std::int32_t acc_vec_sum_disp_mean_min_max_cb_val = 1;
    std::int32_t vedba_disp_mean_min_max_cb_val = 1;
    std::int32_t vesba_disp_mean_min_max_cb_val = 1;
    std::int32_t pitchroll_disp_mean_min_max_cb_val = 1;
};

struct DerivedStart {
    std::int32_t vedba_smooth_value = 7;  // samples
    std::int32_t odba_smooth_value = 7;
    std::int32_t accxinv = 1;
    std::int32_t accyinv = 1;
    std::int32_t acczinv = 1;
    std::int32_t heading_invert_values = 1;
    std::int32_t keller_sensor_range = 30;  // bar
    std::int32_t combined_analogue = 16;
    // A factor of 1.0 leaves what it multiplies unchanged, whereas a start of 0 would wipe it out.
    double scale_acc_to_use = 1.0;
    // Not linked to the "Time width" box of the "Differential channels" page, which starts from
    // its own literal text "10".
    std::int32_t turning_point_window_width = 26;
    std::int32_t turning_point_angle_threshold = 30;  // degrees
    std::int32_t alt_press_delta_step_tb_val = 40;
    // This and the next field start equal but each has its own literal, so a new default has to be
    // entered twice.
    std::int32_t differential_channels_how_many_val_def = 63;
    std::int32_t differential_channels_how_many_val = 63;
    std::int32_t differential_channels_smoothing_slider_val = 1;
    std::int32_t calc_differentials = 1;
    std::int32_t heading_or_magnetometry_present = 1;
    double g_range_coeff = 0.012;
    double vecsum_force_power_velocity = 1.0;
    double vecsum_force_power_mass = 1.0;
    std::int32_t vecsum_force_power_post_smooth = 2;
    std::int32_t pam_amplitude_scale_tb_val = 100;
    std::int32_t ellipse_cor_speed = 2;
    double ellipsoid_squash_ratio = 1.0;
    double magnetic_vec_sum_mean = 0.5;
    double mag_sphere_radius = 0.3;
    std::int32_t all_mag_sphere_data_size = 200'000;
    // The five start values differ in sign: the first three are -1 and the last two 1. They cannot
    // be replaced by one common start value.
    std::int32_t compass_1_neg_val = -1;
    std::int32_t compass_2_neg_val = -1;
    std::int32_t compass_3_neg_val = -1;
    std::int32_t compass_4_neg_val = 1;
    std::int32_t compass_5_neg_val = 1;
    // The same neutral position as in `FlyWireStart`, where 25 stands for no offset. Starting at 0
    // would mean an offset of -0.25 g on that scale.
    std::int32_t fly_accx_offset_slider_val = 25;
    std::int32_t fly_accy_offset_slider_val = 25;
    std::int32_t fly_accz_offset_slider_val = 25;
};

// `tdo_time_adjust_mode` and `time_date_offsets_applied` start in the time base (TimeState).
struct TimeGpsStart {
    std::int32_t interpolate_incoming_data = 1;
    std::int32_t best_guess_frequency_possible = 1;
    std::int32_t dr_gps_fix = 1;
    std::int32_t gps_mag = 10;
    std::int32_t gps_ptp_slider_val = 1;
    std::int32_t gps_ptp_slider_window_val = 1000;
    std::int32_t gps_save_increment_suffix = 1;
    // The only negative start value in this record, which keeps the initial state distinct from a
    // type numbered 0.
    std::int32_t expression_build_adjust_values_type = -1;
    std::int32_t time_series_markers_num_of_channels = 8;
    std::int32_t time_series_vertical_position = 200;
};

struct ViewStart {
    std::int32_t number_of_visualisation_types = 17;
    double GLpersp_FOV = 80.0;  // degrees
    double opengl_size_val = 10.0;
    double opengl_size_double = 50.0;
    std::int32_t opengl_horiz_val = 50;
    std::int32_t opengl_vert_val = 50;
    std::int32_t opengl_pixel_size_val = 1;
    std::int32_t opengl_sphere_trans_val = 5;
    std::int32_t opengl_offset_x_val = 10;
    std::int32_t opengl_offset_y_val = 10;
    std::int32_t opengl_offset_z_val = 10;
    std::int32_t opengl_initial_rotate_val = 84;
    std::int32_t opengl_gsphere_hist_width = 350;
    std::int32_t opengl_gsphere_hist_height = 300;
    std::int32_t opengl_gsphere_hist_right_val = 199;
    std::int32_t opengl_onion_hist_right_val = 990;
    // Together with the y bins this gives 40 x 40 = 1600 cells for a two-dimensional histogram.
    std::int32_t opengl_1d2d_histplot_x_bins = 40;
    std::int32_t opengl_1d2d_histplot_y_bins = 40;
    double opengl_2dhist_opacity_val = 1.0;
    double opengl_1d2d3d_sphere_radius_val = 1.0;
    double opengl_gs_angle_val = 11.5;
    double opengl_gs_angle2_val = 7.25;
    std::int32_t opengl_gps_rotate_control_scale_val = 1000;
    double opengl_gps_lighting_const_tb_val = 0.5;
    double second_sphere_radius = 1.0;
    double elevation_aspect_ratio = 1.0;
    std::int32_t elevation_sub_sample = 5;
    double centripetal_scale = 0.1;
    double which_3d_font_size = 0.25;
    double font_coeff = 0.5;
    std::int32_t text_thickness = 1;
    double which_3d_bkgd_intensity = 0.3;
    double which_3d_bkgd_grad = 0.2;
    // All three at 0 make black.
    double which_3d_bkgd_col1 = 0.0;  // the background gradient's red, green and blue, 0 .. 1
    double which_3d_bkgd_col2 = 0.0;
    double which_3d_bkgd_col3 = 0.0;
    std::int32_t which_3d_text_colour_switch = 2;
    std::int32_t which_3d_menu_menu_fixed = 1;
    double which_3d_menu_menu_x = -2.5;
    double which_3d_menu_menu_y = 0.8;
    // Axis-label table indices.
    std::int32_t opengl_1d2d_hist_x_labels = 52;
    std::int32_t opengl_1d2d_hist_y_labels = 50;
    std::int32_t opengl_3d_dot_x_labels = 51;
    std::int32_t opengl_3d_dot_y_labels = 51;
    std::int32_t opengl_3d_dot_z_labels = 50;
    std::int32_t opengl_3d_hist_xyz_labels = 48;
    std::int32_t opengl_3d_dotplot_colour_labels = 51;
    std::int32_t opengl_3d_ball_colour_labels = 49;
    std::int32_t opengl_1d2d_dotplot_colour_labels = 50;
    double which_3d_mag_corr_bm_scale = 1.0;
    double which_3d_mag_synth_scale = 1.0;
    double all_mag_synth_sphere_scale = 1.0;
    double mag_synth_scale = 1.0;
    double which_3d_mag_synth_intensity = 0.5;
    double show_3d_cursor_size = 0.025;
    double all_data_histogram_horiz_scale = 1.0;
    std::int32_t which_3d_kmeans_quads_XY_ready = 1;
    std::int32_t which_3d_kmeans_quads_XZ_ready = 1;
    std::int32_t which_3d_kmeans_quads_YZ_ready = 1;
    std::int32_t initial_opengl_auto_stretch = 1;
    std::int32_t mouse_sensitivity = 1;
    // Set when the wheel changed `mouse_sensitivity`: the view shows the value until the pointer
    // moves again.
    bool which_3d_adjust_wheel_sensitivity = false;
    std::int32_t max_triple = 1;
    std::int32_t tort_view_2d_int_val = 1;
    std::int32_t tort_surface_smoothing_tb_val = 4;
    double tort_3d_amplitude_actual_val = 0.01;
    double fft_scrape_vertical_multiplier_actual_val = 1.0;
    double fft_scrape_mesh_alpha_val = 1.0;
    std::int32_t fft_scrape_step_val = 20;
    // For both urchins start and stop begin at the same value, so the initial difference between
    // them is 0.
    std::int32_t urchin1_start_val = 1;
    std::int32_t urchin2_start_val = 1;
    std::int32_t urchin1_stop_val = 1;
    std::int32_t urchin2_stop_val = 1;
    // Colour values in this record do not share one scale. This start lies far outside the 0 .. 1
    // range of the background colours above, so a value cannot be copied between them without
    // conversion.
    double sky_scraper_gradient_below_blue_val = 255.0;
    std::int32_t colourscheme_2d_array_limit = 113;
};

// Placement of the traces drawn inside the view (scene units unless stated).
struct TraceLayoutStart {
    // The leading underscore is there because an identifier cannot begin with a digit. Names of
    // this form are reserved only in the global namespace, so they are allowed as members.
    std::int32_t _3d_2d_display_overlay_enabled = 1;
    double _3d_2d_display_overlay_x = -1.5;
    double _3d_2d_display_overlay_y = 0.8;
    // Read together with the left edge below: 0.34 + 1.202 puts the right edge at 1.542. Changing
    // either number alone moves that edge.
    double _3d_2d_trace_width = 1.202;
    double _3d_2d_trace_left = 0.34;
    std::int32_t _3d_2d_display_overlay_line_thickness = 2;
    double which_3d_2d_overlay_display_scale = 0.9;
    std::int32_t which_3d_2d_overlay_display_select_move_required = 1;
    std::int32_t which_3d_2d_graphs_subsample_enabled = 1;
    std::int32_t which_3d_2d_graphs_controls_total = 35;
    std::int32_t _3d_2d_graphs_white_lines_fill_strength = 40;
    std::int32_t _3d_2d_amp_offs_sliders_fields = 32;
    // The two ends span 0.2 - (-1.411) = 1.611 scene units.
    double _3d_white_lines_end1 = 0.2;
    double _3d_white_lines_end2 = -1.411;
    // Bookmarks cover 0.25 to 0.35, a height of 0.1. That leaves 0.05 between them and the white
    // lines' end at 0.2, so at the start values the two ranges do not overlap.
    double _3d_bookmarks_end1 = 0.25;
    double _3d_bookmarks_end2 = 0.35;
    double _3d_marked_events_end1 = 0.2;
    // Both lines start at the same position, so there is no stretch between them until one is
    // moved.
    double horiz_white_line1_f = 1.5;
    double horiz_white_line2_f = 1.5;
    std::int32_t horiz_lines_moved_away = 1;
    std::int32_t clear_me_white_lines_proximity_button_lt = 1;
    std::int32_t clear_me_whole_file_proximity_button_lt = 1;
    std::int32_t _2d_graphs_controllable_ready = 1;
    std::int32_t lq = 1;
    std::int32_t white_bg = 1;
    // Pixels, unlike the scene-unit doubles above; the two cannot be added or compared without
    // converting through the view.
    std::int32_t overlay_x = 500;  // pixels
    std::int32_t overlay_y = 140;
    std::int32_t compass_overlay_x = 200;
    std::int32_t compass_overlay_y = 200;
    std::int32_t accel_label_height = -30;
    std::int32_t accel_label_height2 = 30;
    std::int32_t mouse_y = 500;
};

inline constexpr int what_to_save_switches = 124;
// Must not exceed `what_to_save_switches`: the loop that fills the switches indexes the array
// without a bounds check. With 61 of 124, indices 0 to 60 start on and the remaining 63 stay off.
inline constexpr int what_to_save_switches_on_at_start = 61;
inline constexpr int in_view_button_count = 19;

// State of the in-view panels that the reset restores.
struct InViewStart {
    // WHAT_TO_SAVE_SELECTION: export column switches; the first 61 start on.
    std::array<bool, what_to_save_switches> what_to_save_selection = [] {
        // The braces set every switch to false first. Without them the elements the loop does not
        // reach would be indeterminate.
        std::array<bool, what_to_save_switches> a{};
        for (int i = 0; i < what_to_save_switches_on_at_start; ++i) a[static_cast<std::size_t>(i)] = true;
        return a;
    }();
    std::array<bool, in_view_button_count> buttons{};  // BUTTONS: all off
    // Empty without an initialiser, because `std::string` constructs itself that way.
    std::string typed_input;                            // keys typed over the view
    std::string expression_build_command_string_text = "Command string";
    std::string expression_build_special_chars_text = "Special chars";
};

struct WindowStart {
    // Assigning a fresh record sets the size back to 0, so the size at a reset has to be written
    // after that assignment, not before it.
    std::int32_t form_size_width = 0;  // window size at the last reset, pixels
    std::int32_t form_size_height = 0;
    // A fresh record has an empty path here. A folder that must outlive a reset has to be kept
    // aside and put back.
    std::string ini_newDir;            // settings folder
    // A perspective projection needs a near distance above 0 and a far distance beyond it. The
    // pair 1 and 13 keeps the ratio small, which helps depth precision; bringing the near plane
    // closer costs far more precision than pushing the far plane out.
    double perspective_near = 1;
    double perspective_far = 13;
    std::int32_t debug_console_available = 1;
    std::int32_t split_loaded_arrays_created = 0;
};

// The fly-wire offsets of the loaded file per sensor (0, 1) and axis: slider positions (25 = no
// offset, one step 0.01 g) and the same offsets in counts of g x 4096, which the time/date/offsets
// file keeps.
struct FlyWireStart {
    // Indexed by sensor, then axis. Position 50 is 25 steps above neutral: 0.25 g, or 0.25 x 4096
    // = 1024 counts; position 0 gives -1024. One step is 40.96 counts, so most positions have no
    // exact whole count and need rounding to fit the integer field below.
    std::int32_t sliders[2][3] = {{25, 25, 25}, {25, 25, 25}};
    // The same offsets laid flat: sensor s, axis a sits at index 3 * s + a, so sensor 1, axis 2 is
    // index 5. All zeros agrees with all sliders at 25, and a change to one form has to be carried
    // into the other.
    std::array<std::int32_t, 6> tdo_fly{};  // tdo_fly1_accx .. tdo_fly2_accz
};

// Holds its parts by value, so copying it copies the strings and vectors too, and the copy shares
// nothing with the source.
struct BaseState {
    StoreStart store;
    BookmarkStart bookmarks;
    TraceDisplayStart display;
    DerivedStart derived;
    TimeGpsStart time_gps;
    ViewStart view;
    TraceLayoutStart layout;
    InViewStart in_view;
    WindowStart window;
    FlyWireStart fly_wire;
};

}  // namespace vekt
