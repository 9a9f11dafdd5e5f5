/*
 * Checks that a workbench spoiled by use goes back to its start state, and that the sizes, lists
 * and geometry it starts with are right. A table pairs each listed state field with a way to spoil
 * it, a way to read it and the value it must return to. The first fixture test spoils the whole
 * table, resets once and reads the whole table back; the second follows what a reset shows in the
 * controls. The remaining tests need no fixture: they cover screen limits, start entries of combo
 * boxes and the icosahedron mesh. In the reset tests the inputs, such as screen limits, settings
 * folder and port names, must be set before the reset call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/reset.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

// One start value: how to spoil it and how to read it back.
struct StartValue {
    // Printed when a check fails. It holds the field's name without its record, so the table has
    // to be searched to see which record is meant.
    const char* name;
    // Plain function pointers are enough because the lambdas put here capture nothing. They hide
    // the field's own type, so fields of different types can share one table.
    void (*spoil)(BaseState&);
    double (*read)(const BaseState&);
    // Kept as a double whatever the field's type; the whole numbers in the table are small enough
    // to be held exactly.
    double expected;
};

// Builds one table row, its parts in the member order of StartValue. The spoiling value -77 is
// first cast to the field's own type, and it is not among the expected values of the table. For
// example START(store, byte_length, 5) gives the name "byte_length", a function writing -77 to
// b.store.byte_length, one reading it back as a double, and 5.0 to compare with.
#define START(rec, field, value)                                                                     \
    StartValue {                                                                                     \
        #field, [](BaseState& b) { b.rec.field = static_cast<decltype(b.rec.field)>(-77); },          \
            [](const BaseState& b) { return static_cast<double>(b.rec.field); }, static_cast<double>(value) \
    }

// The list is built on the first call and then kept, so the spoiling loop and the checking loop
// walk the same rows.
const std::vector<StartValue>& start_values() {
    // A new start value needs just one more row here. A fraction such as 0.1 needs a field of type
    // double: a float would read back as about 0.1000000015, outside the few units in the last
    // place that EXPECT_DOUBLE_EQ allows.
    static const std::vector<StartValue> v = {
        START(store, number_of_channels, 179), START(store, byte_length, 5), START(store, suffix, 1),
        START(store, image_width, 1600), START(store, image_height, 1000), START(store, line_spacing, 12),
        START(store, number_of_values, 101), START(store, number_of_values_to_display, 100),
        START(store, undersample_load_ratio, 1), START(store, first_run, 1),
        START(store, select_data_file_selection, 2), START(store, target_range, 0),
        START(store, analysing_data, 0),
        START(store, first_split_loaded, 0), START(store, myVizCreated, 0),
        START(bookmarks, number_of_bookmarks, 25000000), START(bookmarks, bookmark_fields, 2),
        START(bookmarks, bookmark_categ_2d_cb_a_val, 1), START(bookmarks, bookmark_categ_2d_cb_g_val, 1),
        START(bookmarks, bookmark_categ_2d_cb_n_val, 1), START(bookmarks, show_bm_multisession_notifications, 1),
        START(display, disp_accel_val, 1), START(display, disp_accel_sm_val, 1),
        START(display, disp_marked_events_val, 1), START(display, disp_mag_val, 1), START(display, disp_mag_norm_val, 1),
        START(display, disp_mag_smooth_val, 1), START(display, disp_temp_val, 1),
        START(display, disp_behav_cascade_val, 1), START(display, disp_acc_sm_amp_val, 1),
        START(display, disp_press_val, 1), START(display, disp_anlg_val, 1), START(display, disp_aav_val, 1),
        START(display, disp_anlg_sm_val, 1), START(display, disp_activity_val, 1), START(display, disp_vedba_val, 1),
        START(display, disp_vesba_val, 1), START(display, disp_anim_val, 1), START(display, disp_odba_val, 1),
        START(display, disp_acc_dyn_val, 1), START(display, disp_fft_val, 1), START(display, disp_fft_search_val, 1),
        START(display, disp_battery_val, 1), START(display, disp_light_val, 1),
        START(display, display_percentage_visuals_new_2d, 1),
        START(display, acc_vec_sum_disp_mean_min_max_cb_val, 1), START(display, vedba_disp_mean_min_max_cb_val, 1),
        START(display, vesba_disp_mean_min_max_cb_val, 1), START(display, pitchroll_disp_mean_min_max_cb_val, 1),
        START(derived, vedba_smooth_value, 7), START(derived, odba_smooth_value, 7), START(derived, accxinv, 1),
        START(derived, accyinv, 1), START(derived, acczinv, 1), START(derived, heading_invert_values, 1),
        START(derived, keller_sensor_range, 30), START(derived, combined_analogue, 16),
        START(derived, scale_acc_to_use, 1.0), START(derived, turning_point_window_width, 26),
        START(derived, turning_point_angle_threshold, 30), START(derived, alt_press_delta_step_tb_val, 40),
        START(derived, differential_channels_how_many_val_def, 63),
        START(derived, differential_channels_how_many_val, 63),
        START(derived, differential_channels_smoothing_slider_val, 1), START(derived, calc_differentials, 1),
        START(derived, heading_or_magnetometry_present, 1), START(derived, g_range_coeff, 0.012),
        START(derived, vecsum_force_power_velocity, 1.0), START(derived, vecsum_force_power_mass, 1.0),
        START(derived, vecsum_force_power_post_smooth, 2), START(derived, pam_amplitude_scale_tb_val, 100),
        START(derived, ellipse_cor_speed, 2), START(derived, ellipsoid_squash_ratio, 1.0),
        START(derived, magnetic_vec_sum_mean, 0.5), START(derived, mag_sphere_radius, 0.3),
        START(derived, all_mag_sphere_data_size, 200000), START(derived, compass_1_neg_val, -1),
        START(derived, compass_2_neg_val, -1), START(derived, compass_3_neg_val, -1),
        START(derived, compass_4_neg_val, 1), START(derived, compass_5_neg_val, 1),
        START(derived, fly_accx_offset_slider_val, 25), START(derived, fly_accy_offset_slider_val, 25),
        START(derived, fly_accz_offset_slider_val, 25), START(time_gps, interpolate_incoming_data, 1),
        START(time_gps, best_guess_frequency_possible, 1), START(time_gps, dr_gps_fix, 1), START(time_gps, gps_mag, 10),
        START(time_gps, gps_ptp_slider_val, 1), START(time_gps, gps_ptp_slider_window_val, 1000),
        START(time_gps, gps_save_increment_suffix, 1), START(time_gps, expression_build_adjust_values_type, -1),
        START(time_gps, time_series_markers_num_of_channels, 8), START(time_gps, time_series_vertical_position, 200),
        START(view, number_of_visualisation_types, 17), START(view, GLpersp_FOV, 80.0),
        START(view, opengl_size_val, 10.0), START(view, opengl_size_double, 50.0), START(view, opengl_horiz_val, 50),
        START(view, opengl_vert_val, 50), START(view, opengl_pixel_size_val, 1), START(view, opengl_sphere_trans_val, 5),
        START(view, opengl_offset_x_val, 10), START(view, opengl_offset_y_val, 10), START(view, opengl_offset_z_val, 10),
        START(view, opengl_initial_rotate_val, 84), START(view, opengl_gsphere_hist_width, 350),
        START(view, opengl_gsphere_hist_height, 300), START(view, opengl_gsphere_hist_right_val, 199),
        START(view, opengl_onion_hist_right_val, 990), START(view, opengl_1d2d_histplot_x_bins, 40),
        START(view, opengl_1d2d_histplot_y_bins, 40), START(view, opengl_2dhist_opacity_val, 1.0),
        START(view, opengl_1d2d3d_sphere_radius_val, 1.0), START(view, opengl_gs_angle_val, 11.5),
        START(view, opengl_gs_angle2_val, 7.25), START(view, opengl_gps_rotate_control_scale_val, 1000),
        START(view, opengl_gps_lighting_const_tb_val, 0.5), START(view, second_sphere_radius, 1.0),
        START(view, elevation_aspect_ratio, 1.0), START(view, elevation_sub_sample, 5),
        START(view, centripetal_scale, 0.1), START(view, which_3d_font_size, 0.25), START(view, font_coeff, 0.5),
        START(view, text_thickness, 1), START(view, which_3d_bkgd_intensity, 0.3), START(view, which_3d_bkgd_grad, 0.2),
        START(view, which_3d_text_colour_switch, 2), START(view, which_3d_menu_menu_fixed, 1),
        START(view, which_3d_menu_menu_x, -2.5), START(view, which_3d_menu_menu_y, 0.8),
        START(view, opengl_1d2d_hist_x_labels, 52), START(view, opengl_1d2d_hist_y_labels, 50),
        START(view, opengl_3d_dot_x_labels, 51), START(view, opengl_3d_dot_y_labels, 51),
        START(view, opengl_3d_dot_z_labels, 50), START(view, opengl_3d_hist_xyz_labels, 48),
        START(view, opengl_3d_dotplot_colour_labels, 51), START(view, opengl_3d_ball_colour_labels, 49),
        START(view, opengl_1d2d_dotplot_colour_labels, 50), START(view, which_3d_mag_corr_bm_scale, 1.0),
        START(view, which_3d_mag_synth_scale, 1.0), START(view, all_mag_synth_sphere_scale, 1.0),
        START(view, mag_synth_scale, 1.0), START(view, which_3d_mag_synth_intensity, 0.5),
        START(view, show_3d_cursor_size, 0.025), START(view, all_data_histogram_horiz_scale, 1.0),
        START(view, which_3d_kmeans_quads_XY_ready, 1), START(view, which_3d_kmeans_quads_XZ_ready, 1),
        START(view, which_3d_kmeans_quads_YZ_ready, 1), START(view, initial_opengl_auto_stretch, 1),
        START(view, mouse_sensitivity, 1), START(view, max_triple, 1), START(view, tort_view_2d_int_val, 1),
        START(view, tort_surface_smoothing_tb_val, 4), START(view, tort_3d_amplitude_actual_val, 0.01),
        START(view, fft_scrape_vertical_multiplier_actual_val, 1.0), START(view, fft_scrape_mesh_alpha_val, 1.0),
        START(view, fft_scrape_step_val, 20), START(view, urchin1_start_val, 1), START(view, urchin2_start_val, 1),
        START(view, urchin1_stop_val, 1), START(view, urchin2_stop_val, 1),
        START(view, sky_scraper_gradient_below_blue_val, 255.0), START(view, colourscheme_2d_array_limit, 113),
        START(layout, _3d_2d_display_overlay_enabled, 1), START(layout, _3d_2d_display_overlay_x, -1.5),
        START(layout, _3d_2d_display_overlay_y, 0.8), START(layout, _3d_2d_trace_width, 1.202),
        START(layout, _3d_2d_trace_left, 0.34), START(layout, _3d_2d_display_overlay_line_thickness, 2),
        START(layout, which_3d_2d_overlay_display_scale, 0.9),
        START(layout, which_3d_2d_overlay_display_select_move_required, 1),
        START(layout, which_3d_2d_graphs_subsample_enabled, 1), START(layout, which_3d_2d_graphs_controls_total, 35),
        START(layout, _3d_2d_graphs_white_lines_fill_strength, 40), START(layout, _3d_2d_amp_offs_sliders_fields, 32),
        START(layout, _3d_white_lines_end1, 0.2), START(layout, _3d_white_lines_end2, -1.411),
        START(layout, _3d_bookmarks_end1, 0.25), START(layout, _3d_bookmarks_end2, 0.35),
        START(layout, _3d_marked_events_end1, 0.2), START(layout, horiz_white_line1_f, 1.5),
        START(layout, horiz_white_line2_f, 1.5), START(layout, horiz_lines_moved_away, 1),
        START(layout, clear_me_white_lines_proximity_button_lt, 1),
        START(layout, clear_me_whole_file_proximity_button_lt, 1), START(layout, _2d_graphs_controllable_ready, 1),
        START(layout, lq, 1), START(layout, white_bg, 1), START(layout, overlay_x, 500), START(layout, overlay_y, 140),
        START(layout, compass_overlay_x, 200), START(layout, compass_overlay_y, 200),
        START(layout, accel_label_height, -30), START(layout, accel_label_height2, 30), START(layout, mouse_y, 500),
        START(window, debug_console_available, 1), START(window, perspective_near, 1),
        START(window, perspective_far, 13), START(window, split_loaded_arrays_created, 0)};
    return v;
}

// GoogleTest makes a new fixture object for each test, so what one test spoils does not reach the
// next.
class ResetTest : public ::testing::Test {
protected:
    // Declared before the bench, so it is destroyed after it: the folder outlives the workbench
    // whose settings path points into it.
    TempDir dir;
    TestBench t;
    // Gives the reset its inputs. The limits are the ones ScreenLimits expects for a 1920 by 1080
    // desktop, and the sizes checked in the second test derive from them.
    void SetUp() override {
        t.wb.shell.settings_folder = dir.file("VEKT");
        t.wb.shell.windows_max_horiz_res = 1900;
        t.wb.shell.windows_max_vert_res = 990;
    }
};

// Works in three steps whose order matters: spoil everything, reset once, then read everything.
// State outside the table is spoiled by hand, since the table only reaches number-like fields of
// the base state.
TEST_F(ResetTest, RestoresEveryStartValueAfterASpoiledRun) {
    // All rows are spoiled before the single reset, so no field can pass merely because an earlier
    // check left it alone.
    for (const StartValue& v : start_values()) v.spoil(t.wb.base);
    // Entry 3 must come back as "Category D", the fourth letter of the string used below.
    t.wb.base.bookmarks.Category_names[3] = "Grazing";
    t.wb.base.in_view.buttons[4] = true;
    t.wb.shell.in_analyis_mode = t.wb.shell.exit_app = t.wb.shell.exit_main_loop = true;
    t.wb.requests.redraw_screen = 9;
    t.wb.requests.load_new_data = true;
    t.wb.mirrors.debug_console_fns_val = 1;
    // This counter has no row in the table, so it gets its own spoiled value here and its own
    // check below.
    t.wb.store.ctr_1000000 = 55;

    reset_base_variables(t.wb);

    // EXPECT rather than ASSERT, so one run reports all the fields that are off, each by name.
    for (const StartValue& v : start_values()) EXPECT_DOUBLE_EQ(v.read(t.wb.base), v.expected) << v.name;
    // One letter for each bookmark category, 14 in all. If bookmark_category_count grows past 14
    // this string must grow too, or the loop indexes beyond its letters.
    const char* cats = "ABCDEFGHIJKLMN";
    for (int i = 0; i < bookmark_category_count; ++i) {
        EXPECT_EQ(t.wb.base.bookmarks.Category_names[static_cast<std::size_t>(i)], std::string("Category ") + cats[i]);
    }
    // Only one end of each action list is checked: the first delete action here, the last load and
    // save action next.
    EXPECT_EQ(t.wb.base.bookmarks.delete_bookmark_actions.front(), "Delete Bookmarks < size (datapoints)");
    EXPECT_EQ(t.wb.base.bookmarks.load_save_bookmark_actions.back(),
              "Export Bookmarked data in range + category (*.raw format)");
    // The first 61 switches must be on and the rest off: i = 60 expects true, i = 61 expects
    // false.
    for (int i = 0; i < what_to_save_switches; ++i) {
        EXPECT_EQ(t.wb.base.in_view.what_to_save_selection[static_cast<std::size_t>(i)], i < 61) << i;
    }
    for (bool b : t.wb.base.in_view.buttons) EXPECT_FALSE(b);
    EXPECT_FALSE(t.wb.shell.in_analyis_mode);
    EXPECT_FALSE(t.wb.shell.exit_app);
    EXPECT_FALSE(t.wb.shell.exit_main_loop);
    EXPECT_EQ(t.wb.requests.redraw_screen, 0);
    EXPECT_FALSE(t.wb.requests.load_new_data);
    EXPECT_EQ(t.wb.mirrors.debug_console_fns_val, 0);
    EXPECT_EQ(t.wb.store.ctr_1000000, 0);
    // These three flags must be true after the reset; this test does not touch them beforehand.
    EXPECT_TRUE(t.wb.shell.control_box_removed);
    EXPECT_TRUE(t.wb.shell.keep_on_top);
    EXPECT_TRUE(t.wb.shell.start_pages_visible);
}

// Follows the reset into the controls, the file system and the serial port list, and runs it twice
// to see the port controls change with the ports found.
TEST_F(ResetTest, SizesFromTheScreenFolderCreatedCoversHiddenPortsListed) {
    // The names must be in place before the reset, which is when the port list is filled; two
    // names should give two entries.
    t.fakes.serial.names = {"/dev/ttyUSB0", "/dev/ttyS0"};
    t.wb.controls.set_visible("rect_gps", true);
    reset_base_variables(t.wb);
    EXPECT_EQ(t.wb.controls.text("width_textbox"), "1900");
    // The height box starts 80 below the vertical limit, 990 - 80 = 910, while the width box takes
    // the full limit of 1900. The maximum boxes below show both limits unreduced.
    EXPECT_EQ(t.wb.controls.text("height_textbox"), "910");
    EXPECT_EQ(t.wb.controls.text("main_form_max_width_tb"), "1900");
    EXPECT_EQ(t.wb.controls.text("main_form_max_height_tb"), "990");
    EXPECT_EQ(t.wb.controls.text("res_width1_label"), "Width (max 1900)");
    EXPECT_EQ(t.wb.controls.text("res_height2_label"), "Height (max 990)");
    // The fixture only set this path as the settings folder, so its presence now shows that the
    // reset made it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("VEKT")));
    EXPECT_EQ(t.wb.base.window.ini_newDir, dir.file("VEKT"));
    for (ControlId r : cover_rectangles()) EXPECT_FALSE(t.wb.controls.visible(r)) << r.name();
    // Fixes the number of covers, so the loop above cannot pass by walking an empty or shortened
    // list.
    EXPECT_EQ(cover_rectangles().size(), 27u);
    EXPECT_EQ(t.wb.controls.state("Serial_combobox_realtime").items.size(), 2u);
    EXPECT_TRUE(t.wb.controls.enabled("Serial_combobox_realtime"));

    // Second reset on the same bench, now without ports. The list was enabled a moment ago, so
    // finding it disabled shows that the reset switches it off rather than leaving a default.
    t.fakes.serial.names.clear();
    reset_base_variables(t.wb);
    EXPECT_FALSE(t.wb.controls.enabled("Serial_combobox_realtime"));
    EXPECT_FALSE(t.wb.controls.enabled("realtime_set_events_buffer"));
}

// For 1920 by 1080 the limits are 20 less in width and 90 less in height. The 720 line expects
// 2100, not 630, so the vertical limit is not one subtraction for all screens.
TEST(ScreenLimits, DesktopSizes) {
    EXPECT_EQ(screen_limits(1920, 1080).windows_max_vert_res, 990);
    EXPECT_EQ(screen_limits(1920, 1080).windows_max_horiz_res, 1900);
    EXPECT_EQ(screen_limits(1280, 720).windows_max_vert_res, 2100);
}

// Selections and lists are prepared first, because the start entry depends on what each list holds
// at the time of the call.
TEST(ComboBoxes, StartEntriesOfTheListsInTheWindow) {
    TestBench t;
    ControlModel& c = t.wb.controls;
    // Entry 3 is chosen so that the move to 39 can be seen; the list must therefore hold at least
    // 40 entries.
    c.set_selected("ppam_combo", 3);
    // Three entries make 2, "Mag Z", the last valid index.
    c.set_items("mag_heading_combo3", {"Mag X", "Mag Y", "Mag Z"});
    c.set_items("gps_combo", {"mph", "km/h"});
    // Moved off the first entry, so the expected 0 is a real change.
    c.set_selected("gps_combo", 1);
    c.set_items("opengl_gps_colour", {"Temperature", "Pressure"});
    c.set_items("opengl_facets_combo", {"a"});  // too short for entry 3: left alone
    Workbench& wb = t.wb;
    initialise_combo_boxes(wb, true);
    EXPECT_EQ(wb.controls.selected("ppam_combo"), 39);
    EXPECT_EQ(wb.controls.selected("mag_heading_combo3"), 2);
    EXPECT_EQ(wb.controls.selected("gps_combo"), 0);
    EXPECT_EQ(wb.controls.selected("opengl_gps_colour"), 1);
    EXPECT_EQ(wb.controls.selected("opengl_facets_combo"), 0);
    EXPECT_FALSE(wb.controls.enabled("centroid_combo"));
    // Same lists, other flag: the colour list goes from entry 1 back to entry 0. Its two entries
    // make both choices valid.
    initialise_combo_boxes(wb, false);
    EXPECT_EQ(wb.controls.selected("opengl_gps_colour"), 0);
}

// Checks the shape by its geometry rather than by listing its numbers: all corners at distance 1
// from the centre and all edges equally long.
TEST(Containers, IcosahedronIsRegular) {
    ProcessContainers c;
    // 12 corners of 3 coordinates and 20 triangles of 3 indices. ASSERT stops the test here on a
    // wrong size, since the loops below index up to these counts.
    ASSERT_EQ(c.icosohedron_verts.size(), 36u);
    ASSERT_EQ(c.icosohedron_inds.size(), 60u);
    EXPECT_FLOAT_EQ(c.icosohedron_verts[0], -0.525731f);
    EXPECT_FLOAT_EQ(c.icosohedron_verts[2], 0.850651f);
    for (std::size_t i = 0; i < 12; ++i) {
        // Corners are stored as consecutive x, y, z values, so the last one, i = 11, starts at
        // element 33 and ends at 35.
        const float* v = &c.icosohedron_verts[i * 3];
        // The squared length is enough, as 1 squared is 1. For the first corner 0.525731 squared
        // is about 0.2764 and 0.850651 squared about 0.7236, which already add up to 1.
        EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-5);
    }
    // Every edge of every face has the same length.
    for (std::size_t f = 0; f < 20; ++f) {
        for (int e = 0; e < 3; ++e) {
            // The index list names corners, not floats, hence the factor 3 to reach a corner's x.
            const float* a = &c.icosohedron_verts[c.icosohedron_inds[f * 3 + e] * 3];
            // The remainder closes the triangle: e = 0, 1, 2 pairs corners 0-1, 1-2 and 2-0.
            const float* b = &c.icosohedron_verts[c.icosohedron_inds[f * 3 + (e + 1) % 3] * 3];
            const float d = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
            // An edge is 2 * 0.525731 = 1.051462 long, so its square must be about 1.10557.
            // Comparing squares avoids a root, and the tolerance of 1e-4 applies to the square.
            EXPECT_NEAR(d, 4 * 0.525731f * 0.525731f, 1e-4);
        }
    }
}

}  // namespace
}  // namespace vekt
