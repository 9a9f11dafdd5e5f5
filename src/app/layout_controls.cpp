// Controls of the window whose own areas (GPS, bookmarks, marked events, the behaviour builder,
// the visualisation option pages, FFT, sound, cytometry and the view's side buttons) are not
// built yet, but which the built areas already read or set: the reset selects the drop-down
// lists' start entries, the header pass fills the GPS and label boxes, the load sets the trace
// bars. Each row has the kind and start value the window gives it and stays hidden until its
// area comes; that area then attaches its handlers and mirrors to the row here (the row order is
// part of the control-settings file format, so rows are never moved).
#include "app/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {
const char* const page = "Unused";

ControlDef hidden_group(ControlId name, const char* caption) {
    ControlDef d = label(name, caption, page, false);
    d.kind = ControlKind::Group;
    return d;
}
}  // namespace

void add_layout_controls(ControlTable& t) {
    // Drop-down lists whose start entries the reset selects on every load.
    for (const char* name : {
             "load_save_bookmark_action_combo", "delete_bookmark_actions_combo", "sound_channel_combo",
             "opengl_even_sphere_by_marked_events_combo", "opengl_osphere_col_by_combo", "opengl_osphere_col_map_combo",
             "opengl_osphere_line_type_combo", "expression_builder_adjust_values_eqn_snippet_combo", "expression_builder_adjust_values_eqn_select_combo",
             "opengl_mag_find_method_combo", "orientation_scene_QM_orient", "clock_layout_combo",
             "opengl_gps_elevation_colourmap_combo", "expression_build_fft_channel_combo", "time_series_expression_builder_bookmark_category_combo",
             "bookmark_category_combo", "expression_build_bookmark_categories_combo", "expression_build_combochannel_button",
             "expression_build_variance_channel_combo", "expression_build_left_white_line_channel_inout_combo", "colourscheme_2d",
             "opengl_ball_colour", "opengl_ball_draw_type", "opengl_ball_which",
             "opengl_ball_height", "two_vec_diff_select_combo", "opengl_flywire_dataset_linetype",
             "cyto_peak_det_channel_combo", "opengl_gps_colourmap", "gps_environ_col_combo",
             "xcorr_data_window_channelx_combo", "xcorr_snippet_list_channel", "opengl_gps_plot_type",
             "opengl_tort_colourmap", "opengl_rotate_selected_linetype", "opengl_rotate_selected_dataset",
             "combo_line_type2", "opengl_urchin_colourmap_select", "opengl_3dhist_colourmap_select",
             "opengl_3d_dotplot_plot_type", "opengl_1d2d_dotplot_plot_type", "opengl_dubai_toppad_colourmap",
             "opengl_dubai_colourmap", "opengl_1d2d_dotplot_colourmap", "opengl_3d_dotplot_colourmap",
             "opengl_ball_colourmap", "opengl_colourmap_combo", "opengl_2dhist_colourmap_select",
             "opengl_box4_1d2d_histplot_x", "opengl_box4_1d2d_histplot_y", "opengl_box4_2d_dotplot_col",
             "opengl_box4_3d_dotplot_colour", "opengl_box4_2d_dotplot_x", "opengl_box4_2d_dotplot_y",
             "opengl_box4_3d_dotplot_x", "opengl_box4_3d_dotplot_y", "opengl_box4_3d_dotplot_z",
             "opengl_even_select_3d_graph_combo_x", "opengl_even_select_3d_graph_combo_y", "opengl_even_select_3d_graph_combo_z",
             "sky_scraper_colour_select", "sky_scraper_amp_select", "sky_scraper_vector_select",
             "fft_scrape_source", "fft_combo_channel", "realtime_vector_or_dataset_combo",
             "acc_mag_trace_source", "opengl_flywire_dataset", "fly_accel_offset_select",
             "opengl_gsphere_source", "urchin_select", "urchins_select",
             "urchin_positive", "urchin_negative", "opengl_distance_selection",
             "opengl_colour_source", "combo_line_type", "bookmark_enabled",
             "perspective_x", "perspective_y", "perspective_z",
             "animal_select", "opengl_colour_x", "opengl_colour_y",
             "opengl_colour_z", "gps_combo",
             "expression_build_left_white_line_channel_combo", "opengl_fft_separate_loops_combo", "combo_data_set2",
             "xcorr_data_window_channely_combo", "tortuosity_calculation_select", "fft_scrape_line_type",
             "opengl_facets_combo", "combo_data_set", "centroid_combo",
             "opengl_gps_colour",
         }) {
        t.add(combo_box(name, name, page, {}, 0, false));
    }
    ControlDef& differentials = t.add(label(ctl::differential_channels_channels_view_cbl, "Differential channels", page, false));
    differentials.kind = ControlKind::CheckedList;

    // The trace window's bars (the visible window of the split, samples), the white lines, the
    // first trace scale and the boxes that show the window's range and times.
    t.add(slider(ctl::Left_extreme, "Left extreme", page, 0, 999, 0, false));
    t.add(slider(ctl::Right_extreme, "Right extreme", page, 0, 999, 999, false));
    t.add(slider(ctl::slider_scale1, "Trace scale", page, 0, 100, 1, false));
    for (ControlId name : {ctl::target_range, ctl::slider1_val_Text, ctl::slider2_val_Text, ctl::slider3_val,
                             ctl::values_slider_delta_Text, ctl::slider1_time, ctl::slider2_time, ctl::slider3_time}) {
        ControlDef& box = t.add(text_box(name, name, page, "", false));
        box.initial.enabled = false;
    }

    // View side buttons hidden by the full view.
    t.add(check_box(ctl::sync_2d_3d_cb, "Sync 2D / 3D", page, false, false));
    t.add(button(ctl::enable_3d_rotation_button, "Rotate", page, false));
    t.add(button(ctl::abort_3d_rotation_button, "Abort", page, false));
    t.add(button(ctl::slide_external_button, "Slide", page, false));
    t.add(check_box(ctl::slide_loop_cb, "Loop", page, false, false));
    t.add(button(ctl::slide_pause_external_button, "II", page, false));
    t.add(button(ctl::export_captured_opengl2, "Save 3D Img", page, false));
    t.add(button(ctl::bookmark_help_button, "Help", page, false));

    // GPS page: the header pass and the GPS reader report the fixes here.
    t.add(button(ctl::export_GPS, "Save GPS", page, false));
    t.add(text_box(ctl::GPS_yes_no, "GPS", page, "No", false));
    t.add(text_box(ctl::number_GPS, "GPS fixes", page, "0", false));
    t.add(slider(ctl::GPS_left, "GPS left", page, 0, 100, 0, false));
    t.add(slider(ctl::GPS_right, "GPS right", page, 0, 100, 100, false));
    t.add(slider(ctl::GPS_slide, "GPS slide", page, 0, 100, 50, false));
    t.add(button(ctl::load_gps_raw_file, "Preload GPS file", page, false));
    t.add(button(ctl::load_gps_multi_raw_file, "Preload multi-GPS", page, false));
    t.add(button(ctl::preload_imasen_file_button, "Preload IMASEN file", page, false));
    t.add(button(ctl::load_dr_gps_raw_file, "Preload DR data file", page, false));
    t.add(button(ctl::preload_elevation_data, "Preload elevation data", page, false));
    t.add(text_box(ctl::gps_sync_tb1, "GPS sync start", page, "0", false));
    t.add(text_box(ctl::gps_sync_tb2, "GPS sync stop", page, "0", false));

    // The trace display boxes of the "Display" pages; a column file unticks the sensors it lacks.
    for (const char* name : {
             "CB2", "CB3", "CB4", "CB5",
             "disp_aav", "disp_acc_CH", "disp_acc_dyn", "disp_acc_sm_amp",
             "disp_accel", "disp_accel_sm", "disp_activity", "disp_alt_press",
             "disp_ang_vel", "disp_anim", "disp_anlg", "disp_battery",
             "disp_behav_cascade", "disp_bitwise", "disp_cumulative_heading_cb", "disp_cyto",
             "disp_dr_data", "disp_fft", "disp_fft_search", "disp_finger",
             "disp_gps_ground_speed", "disp_gps_mean_vel", "disp_heading", "disp_mag",
             "disp_mag_norm", "disp_mag_smooth", "disp_mag_vec_sum", "disp_marked_events",
             "disp_max", "disp_mean", "disp_mean_min_max", "disp_min",
             "disp_odba", "disp_odba_sm", "disp_pam", "disp_pitch",
             "disp_press", "disp_press_sm", "disp_raw_ident", "disp_spdmag",
             "disp_temp", "disp_vedba", "disp_vesba", "display_tab_mag_cb",
             "display_tab_press_cb", "display_tab_temp_cb", "fix_long_lat_alt_cb",
         }) {
        t.add(check_box(name, name, page, false, false));
    }

    // Light sensor and the analogue and bitwise traces the header pass switches on.
    t.add(check_box(ctl::light_level_cb, "Light level", page, false, false));
    t.add(check_box(ctl::disp_light, "Light", page, false, false));
    t.add(slider(ctl::light_offset_slider, "Light offset", page, 0, 1000, 0, false));
    t.add(slider(ctl::light_slider_val, "Light scale", page, 0, 1000, 100, false));
    t.add(check_box(ctl::disp_anlg_sm, "Analogue (Sm)", page, false, false));
    t.add(check_box(ctl::graph_bitwise_cb, "Graph bitwise", page, false, false));

    // Fly-wire accelerometer offsets (the reset centres them), the acceleration trace labels and
    // the goose ECG tools a comma file shows.
    for (ControlId name : {ctl::fly_accx_offset_slider, ctl::fly_accy_offset_slider, ctl::fly_accz_offset_slider})
        t.add(slider(name, name, page, 0, 50, 25, false));
    for (ControlId name : {ctl::accx_label_cb, ctl::accy_label_cb, ctl::accz_label_cb}) t.add(check_box(name, name, page, false, false));
    t.add(check_box(ctl::goose_ecg_18sec_highlight_cb, "Highlight 18 s", page, false, false));
    t.add(slider(ctl::goose_ecg_18sec_highlight_trackbar, "18 s highlight", page, 0, 100, 0, false));
    t.add(check_box(ctl::goose_zero_vedba_at_18s_cb, "Zero VeDBA at 18 s", page, false, false));
    t.add(label(ctl::label611, "Zero VeDBA at 18 s", page, false));
    t.add(text_box(ctl::goose_zero_vedba_at_18s_tb, "Zero VeDBA at 18 s", page, "0", false));
    t.add(button(ctl::goose_zero_vedba_at_18s_set, "Set", page, false));

    // Marked-event and analogue labels read from a file's label block.
    for (int k = 1; k <= 9; ++k) {
        const std::string n = std::to_string(k);
        t.add(text_box("marked_event_label_tb" + n, "ME value " + n, page, "ME-" + n, false));
    }
    for (int k = 1; k <= 16; ++k) {
        const std::string n = std::to_string(k);
        t.add(text_box("combined_analogue_label" + n + "_tb", "Bitwise " + n, page, "", false));
    }
    t.add(text_box(ctl::expression_build_marked_events_category_value_tb, "Marked event value", page, "1", false));

    // Bookmarks and their integration, enabled when a multisession stops.
    t.add(button(ctl::bookmark_show_data, "Show data", page, false));
    t.add(check_box(ctl::bm_integrate_cb, "Choose channel to integrate over", page, false, false));
    ControlDef& integrate = t.add(label(ctl::bm_integrate_listbox, "Channel to integrate", page, false));
    integrate.kind = ControlKind::CheckedList;
    t.add(text_box(ctl::bm_integrate_baseline_tb, "Baseline", page, "0", false));

    // Load and export progress, the merge pages' "Go" and the export options read by the built exports.
    t.add(hidden_group(ctl::input_progress_groupbox, "Input progress"));
    t.add(button(ctl::next_portion, "Next", page, false));
    t.add(button(ctl::merge_file_go, "Go", page, false));
    t.add(hidden_group(ctl::output_progress_groupbox, "Output progress"));
    t.add(check_box(ctl::confirms, "Confirmations?", page, false, false));
    t.add(check_box(ctl::gps_save_single_instance_cb, "Save single GPS instance", page, false, false));
    t.add(check_box(ctl::bookmarks_populate_behaviour_cb, "Populate behaviour from bookmarks", page, false, false));
    t.add(check_box(ctl::all_file_stats_per_minute_cb, "/ minute and export", page, true, false));
    t.add(check_box(ctl::save_on_load_cb, "Autosave", page, false, false));
    t.add(check_box(ctl::pressure_smooth_set_cb, "Pressure smoothing set", page, false, false));
}

}  // namespace vekt
