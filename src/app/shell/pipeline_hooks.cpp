#include "app/common/pipeline_hooks.h"
#include "app/shell/assembly.h"
#include "app/view/view_animation.h"
#include "app/kinds/rose_node_actions.h"
#include "app/export/split_read_ahead.h"
#include "app/export/export_control.h"

#include <algorithm>

#include "app/annotate/bookmark_actions.h"
#include "app/annotate/file_annotations.h"
#include "app/annotate/split_annotations.h"
#include "app/view/colour_map_actions.h"
#include "app/kinds/dot_subtract_actions.h"
#include "app/kinds/vis_rebuild.h"
#include "app/export/bookmark_export.h"
#include "app/channels/differential_actions.h"
#include "app/tracks/gps_actions.h"
#include "app/calibration/mag_calibration_actions.h"
#include "app/shell/reset.h"
#include "app/shell/settings_file_actions.h"
#include "app/calibration/orientation_scene_actions.h"
#include "app/calibration/rotation_actions.h"
#include "app/shell/shell.h"
#include "app/common/workbench.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "app/export/batch_export.h"
#include "app/export/export_by_days.h"
#include "app/export/multisession_tables.h"
#include "app/load/file_decode_step.h"
#include "app/load/logger_decode_step.h"
#include "app/load/sphere_mesh.h"
#include "app/calibration/tdo_actions.h"
#include "app/calibration/full_mag_load.h"
#include "frame/stroke_font.h"
#include "app/view/frame_request.h"
#include "app/view/trace_window_actions.h"
#include "app/view/view_request_server.h"
#include "app/load/view_after_load.h"
#include "app/instruments/audio_actions.h"
#include "app/instruments/fly_wire_actions.h"
#include "app/instruments/link_actions.h"
#include "app/instruments/network_actions.h"
#include "app/instruments/motion_capture_actions.h"
#include "app/instruments/serial_actions.h"
#include "app/instruments/speech_actions.h"
#include "app/rules/time_series_actions.h"

namespace vekt {

PipelineHooks default_pipeline_hooks() {
    PipelineHooks h;
    // The reset ends a batch run as well.
    h.network_draw = network_draw;
    h.determine_mag_centroid = determine_mag_centroid;
    h.load_all_mag = dr_load_all_mag_etc;
    h.all_mag_send_to_offsets = full_mag_send_to_offset_algorithm;
    h.close_instruments = [](Workbench& wb) {
        close_serial_capture(wb);
        close_links(wb);
    };
    h.reset_base_variables = [](Workbench& wb) {
        reset_base_variables(wb);
        // The bookmarks, marks and flags of the file left go with it.
        forget_file_annotations(wb);
        clear_batch_run_flags(wb);
        forget_tdo(wb);
    };
    h.prepare_split_geometry = by_days_or_default_split_geometry;
    h.position_input = prepare_file_decoding;
    h.decode_split = decode_file_split;
    h.clock_source = clock_source_of_layout;
    // Sensor clean-up of a fresh split: saturated magnetometer Y, slow-sensor step holds.
    h.mag_y_cleanup = mag_y_cleanup_step;
    h.interpolate_slow_sensors = interpolate_slow_sensors_step;
    // Whole-file rotation correction of the sensor axes, from the decoded values.
    h.rotate_correct_whole = rotate_correct_whole_step;
    h.build_sphere_mesh = [](Workbench& wb) { build_sphere_mesh(wb.containers); };
    // The bookmark channels, bands and coverage of every split loaded.
    h.post_load_bookmarks = [](Workbench& wb) {
        orientation_scene_after_load(wb);
        post_load_bookmarks(wb);
    };
    h.drop_bookmarks_outside_file = drop_bookmarks_outside_the_file;
    h.enter_full_view = enter_full_view;
    h.leave_full_view = leave_full_view;
    h.export_all_bookmarks_raw = export_all_bookmarks_as_raw;
    // GPS fixes onto every split loaded, the whole-file marks and the mean velocity.
    install_gps_pipeline_steps(h);

    // Derived channels, each at its place of the post-load chain: the pressure extremes before
    // resync, the smoothed pressure family after it, then the acceleration family and orientation
    // (which apply the acceleration scale boxes themselves), and last the late channels.
    h.mean_pressure = mean_pressure_after_load;
    h.pressure_filters = smooth_pressure_after_load;
    h.min_max_pressure = min_max_pressure_after_load;
    h.derive_channels = derive_shown_after_load;
    h.derive_orientation = derive_orientation_after_load;
    h.derive_late = [](Workbench& wb) {
        derive_late_after_load(wb);
        speed_mag_after_load(wb);
    };
    h.differential_channels = differential_channels_after_load;
    h.audio_after_split = audio_after_split_load;
    h.area_reactions = [](Workbench& wb) {
        channel_change_pass(wb);
        serve_rebuild_request(wb);
        serve_links(wb);
    };

    // The stroke font of the view's texts, the colour-map bank and the designer's current map.
    h.create_font_and_colourmaps = [](Workbench& wb) {
        create_font_array(wb.vis.font);
        create_colourmaps_for_load(wb);
    };
    // Visible window = the whole split.
    h.reset_slider_bars = [](Workbench& wb) { reset_slider_bars(wb); };
    h.serve_view_request = serve_view_request;
    h.restore_deferred_settings = apply_deferred_settings_after_load;

    // Window and view: the analysis pages replace the start pages, the view opens after the
    // first load and its traces follow every loaded split.
    h.select_analysis_pages = [](Workbench& wb) {
        return_to_main_app(wb);
        tdo_loading_available(wb);
    };
    // The whole-file magnetometer offsets restored from a time/date/offsets file.
    h.global_mag_corrections = whole_file_mag_offsets;
    h.open_view_first_time = go_3d_function;
    h.rebuild_visualisations = [](Workbench& wb) {
        forget_dot_plot_series(wb);
        refresh_view_after_load(wb);
        rebuild_after_load(wb);
    };

    // Main loop. A frame asked for while something the view shows changed is drawn by the view
    // after the pass.
    h.request_frame = [](Workbench& wb) {
        if (wb.requests.opengl_state_change) wb.requests.frame_due = true;
    };
    // The visible window after a change pass: bars kept in order, window refreshed, bar boxes
    // rewritten.
    h.update_slider_bar_checkboxes = [](Workbench& wb) {
        if (wb.store.target_events <= 0) return;
        update_slider_bar_checkboxes(wb, WindowBar::Left);
        rebuild_after_visible_window_change(wb);
    };
    // The view reads the white lines and the visible window from their one owner
    // (`TraceDataState::window`); what follows the white lines is rebuilt here.
    h.resync_white_lines = [](Workbench& wb) { rebuild_after_white_lines_moved(wb); };
    h.animate_left_white_line = animate_left_white_line_pass;
    h.rose_opening_step = rose_opening_step;
    h.view_animations = step_view_animations;
    h.save_request_boxes = check_for_save_request_checkboxes;

    // What the load pipeline asks of the export and the shell.
    h.stop_export = stop_export_button_Click;
    h.file_export_run = file_export_run;
    h.use_read_ahead = use_and_start_read_ahead;
    h.read_ahead_clears_store = leave_store_clearing_to_read_ahead;
    h.reset_load_file = reset_load_file_button_Click;
    h.write_back_annotations = write_back_split_annotations;
    h.initialise_combo_boxes = [](Workbench& wb) { initialise_combo_boxes(wb); };
    h.render_tick = [](Workbench& wb) {
        if (call_3d_render_routine(wb)) wb.requests.frame_due = true;
    };
    // Batch runs over the splits of a file (split list, event range, by days).
    h.batch_step = load_and_save_all_data_function;
    h.spoken_commands = serve_spoken_commands;
    // Title lines of the multisession tables.
    h.choose_working_directory = set_working_directory_button_Click;
    h.read_tdo_for_days = read_tdo_into_days_panel;
    h.time_series_evaluate = time_series_expression_builder_evaluate;
    h.recalc_vedba = [](Workbench& wb) { recalc_vedba(wb); };
    h.load_motion_capture = load_motion_capture_file;
    h.fly_wire_after_load = fly_wire_after_load;
    h.restore_fly_wire_offsets = restore_fly_wire_offsets;
    h.turn_fly_wire_saved_points = turn_fly_wire_saved_points;
    h.multisession_header_titles = multisession_header_titles;
    h.multisession_master_titles = multisession_master_titles;
    h.geomag_offsets = do_geomag_offsets;
    return h;
}

}  // namespace vekt
