// Controls of the window whose own areas (GPS, bookmarks, marked events, the behaviour builder,
// the visualisation option pages, FFT, sound, cytometry and the view's side buttons) are not
// built yet, but which the built areas already read or set: the reset selects the drop-down
// lists' start entries, the header pass fills the GPS and label boxes, the load sets the trace
// bars. Each row has the kind and start value the window gives it and stays hidden until its
// area comes; that area then attaches its handlers and mirrors to the row here (the row order is
// part of the control-settings file format, so rows are never moved).
#include "app/common/control_areas.h"
#include "controls/control_groups.h"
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
    for (ControlId name : {
             ctl::load_save_bookmark_action_combo, ctl::delete_bookmark_actions_combo, ctl::sound_channel_combo,
             ctl::opengl_even_sphere_by_marked_events_combo, ctl::opengl_osphere_col_by_combo, ctl::opengl_osphere_col_map_combo,
             ctl::opengl_osphere_line_type_combo, ctl::expression_builder_adjust_values_eqn_snippet_combo, ctl::expression_builder_adjust_values_eqn_select_combo,
             ctl::opengl_mag_find_method_combo, ctl::clock_layout_combo,
             ctl::opengl_gps_elevation_colourmap_combo, ctl::expression_build_fft_channel_combo, ctl::time_series_expression_builder_bookmark_category_combo,
             ctl::bookmark_category_combo, ctl::expression_build_bookmark_categories_combo, ctl::expression_build_combochannel_button,
             ctl::expression_build_variance_channel_combo, ctl::expression_build_left_white_line_channel_inout_combo, ctl::colourscheme_2d,
             ctl::opengl_ball_colour, ctl::opengl_ball_draw_type, ctl::opengl_ball_which,
             ctl::opengl_ball_height, ctl::two_vec_diff_select_combo, ctl::opengl_flywire_dataset_linetype,
             ctl::cyto_peak_det_channel_combo, ctl::opengl_gps_colourmap, ctl::gps_environ_col_combo,
             ctl::xcorr_data_window_channelx_combo, ctl::xcorr_snippet_list_channel, ctl::opengl_gps_plot_type,
             ctl::opengl_tort_colourmap, ctl::opengl_rotate_selected_linetype, ctl::opengl_rotate_selected_dataset,
             ctl::combo_line_type2, ctl::opengl_urchin_colourmap_select, ctl::opengl_3dhist_colourmap_select,
             ctl::opengl_3d_dotplot_plot_type, ctl::opengl_1d2d_dotplot_plot_type, ctl::opengl_dubai_toppad_colourmap,
             ctl::opengl_dubai_colourmap, ctl::opengl_1d2d_dotplot_colourmap, ctl::opengl_3d_dotplot_colourmap,
             ctl::opengl_ball_colourmap, ctl::opengl_colourmap_combo, ctl::opengl_2dhist_colourmap_select,
             ctl::opengl_box4_1d2d_histplot_x, ctl::opengl_box4_1d2d_histplot_y, ctl::opengl_box4_2d_dotplot_col,
             ctl::opengl_box4_3d_dotplot_colour, ctl::opengl_box4_2d_dotplot_x, ctl::opengl_box4_2d_dotplot_y,
             ctl::opengl_box4_3d_dotplot_x, ctl::opengl_box4_3d_dotplot_y, ctl::opengl_box4_3d_dotplot_z,
             ctl::opengl_even_select_3d_graph_combo_x, ctl::opengl_even_select_3d_graph_combo_y, ctl::opengl_even_select_3d_graph_combo_z,
             ctl::sky_scraper_colour_select, ctl::sky_scraper_amp_select, ctl::sky_scraper_vector_select,
             ctl::fft_scrape_source, ctl::fft_combo_channel, ctl::realtime_vector_or_dataset_combo,
             ctl::acc_mag_trace_source, ctl::opengl_flywire_dataset, ctl::fly_accel_offset_select,
             ctl::opengl_gsphere_source, ctl::urchin_select, ctl::urchins_select,
             ctl::urchin_positive, ctl::urchin_negative, ctl::opengl_distance_selection,
             ctl::opengl_colour_source, ctl::combo_line_type, ctl::bookmark_enabled,
             ctl::perspective_x, ctl::perspective_y, ctl::perspective_z,
             ctl::animal_select, ctl::opengl_colour_x, ctl::opengl_colour_y,
             ctl::opengl_colour_z, ctl::gps_combo,
             ctl::expression_build_left_white_line_channel_combo, ctl::opengl_fft_separate_loops_combo, ctl::combo_data_set2,
             ctl::xcorr_data_window_channely_combo, ctl::tortuosity_calculation_select, ctl::fft_scrape_line_type,
             ctl::opengl_facets_combo, ctl::combo_data_set, ctl::centroid_combo,
             ctl::opengl_gps_colour,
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
    for (ControlId name : {
             ctl::CB2, ctl::CB3, ctl::CB4, ctl::CB5,
             ctl::disp_aav, ctl::disp_acc_CH, ctl::disp_acc_dyn, ctl::disp_acc_sm_amp,
             ctl::disp_accel, ctl::disp_accel_sm, ctl::disp_activity, ctl::disp_alt_press,
             ctl::disp_ang_vel, ctl::disp_anim, ctl::disp_anlg, ctl::disp_battery,
             ctl::disp_behav_cascade, ctl::disp_bitwise, ctl::disp_cumulative_heading_cb, ctl::disp_cyto,
             ctl::disp_dr_data, ctl::disp_fft, ctl::disp_fft_search, ctl::disp_finger,
             ctl::disp_gps_ground_speed, ctl::disp_gps_mean_vel, ctl::disp_heading, ctl::disp_mag,
             ctl::disp_mag_norm, ctl::disp_mag_smooth, ctl::disp_mag_vec_sum, ctl::disp_marked_events,
             ctl::disp_max, ctl::disp_mean, ctl::disp_mean_min_max, ctl::disp_min,
             ctl::disp_odba, ctl::disp_odba_sm, ctl::disp_pam, ctl::disp_pitch,
             ctl::disp_press, ctl::disp_press_sm, ctl::disp_raw_ident, ctl::disp_spdmag,
             ctl::disp_temp, ctl::disp_vedba, ctl::disp_vesba, ctl::display_tab_mag_cb,
             ctl::display_tab_press_cb, ctl::display_tab_temp_cb, ctl::fix_long_lat_alt_cb,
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
    for (std::size_t k = 0; k < marked_event_label_boxes.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        t.add(text_box(marked_event_label_boxes[k], "ME value " + n, page, "ME-" + n, false));
    }
    for (std::size_t k = 0; k < combined_analogue_label_boxes.size(); ++k)
        t.add(text_box(combined_analogue_label_boxes[k], "Bitwise " + std::to_string(k + 1), page, "", false));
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
