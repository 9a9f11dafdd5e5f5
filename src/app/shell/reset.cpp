/*
 * Puts the shared Workbench back to its start values and holds the tables of default control
 * settings. reset_base_variables replaces whole state structs, writes default sizes into the text
 * boxes, refreshes the serial ports and then lets the resolution template override those sizes. It
 * relies on the screen limits already being in wb.shell. initialise_combo_boxes is a separate
 * step, not called by the reset, that applies the start-entry table to the drop-down lists. Both
 * tables are built on first use and shared by reference afterwards.
 */
#include "app/shell/reset.h"

#include <filesystem>

#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "platform/paths.h"
#include "app/shell/resolution_template.h"
#include "controls/control_names.h"

namespace vekt {

// A 1920 x 1080 desktop gives 1900 x 990. There is no lower bound: a desktop under 90 pixels high
// gives a negative height, so code that uses the limits as a range has to guard against that.
ScreenLimits screen_limits(int desktop_width, int desktop_height) {
    ScreenLimits s;
    s.windows_max_horiz_res = desktop_width - 20;
    s.windows_max_vert_res = desktop_height - 90;
    // Only an exact 630 is replaced; desktops 719 and 721 pixels high keep 629 and 631. With 2100
    // the reset below proposes a view height of 2020.
    if (s.windows_max_vert_res == 630) s.windows_max_vert_res = 2100;
    return s;
}

// The static vector is built on the first call and lives until the program ends, so callers may
// keep the reference.
const std::vector<ControlId>& cover_rectangles() {
    static const std::vector<ControlId> names = {
        ctl::rect_nw,  ctl::rect_xcorr, ctl::rect_pd, ctl::rect_sf,  ctl::rect_lm,  ctl::rect_slide,   ctl::rect_cm,
        ctl::rect_simfft, ctl::rect_fftrc, ctl::rect_agd, ctl::rect_mo, ctl::rect_do, ctl::rect_fao,     ctl::rect_ms,
        ctl::rect_gps, ctl::rect_gpsl,  ctl::rect_el, ctl::rect_en,  ctl::rect_cl,  ctl::rect_sl,      ctl::rect_scr,
        ctl::rect_sd,  ctl::rect_gpstort, ctl::rect_vv, ctl::rect_ffts, ctl::rect_fw, ctl::rect_cyto};
    return names;
}

void findPorts(Workbench& wb) {
    trace(wb, "findPorts");
    // The names are dropped on purpose: this call changes no control. Without a serial interface
    // nothing is enumerated.
    if (wb.platform.serial != nullptr) (void)wb.platform.serial->port_names();
}

// A missing serial interface is handled like an empty port list: the drop-down is emptied and both
// capture controls are disabled.
void findports_realtime(Workbench& wb) {
    trace(wb, "findports_realtime");
    std::vector<std::string> ports;
    if (wb.platform.serial != nullptr) ports = wb.platform.serial->port_names();
    wb.controls.set_items(ctl::Serial_combobox_realtime, ports);
    // The list was filled first because entry 0 has to exist before it can be selected. With no
    // ports the selection is not touched here.
    if (!ports.empty()) {
        wb.controls.set_selected(ctl::Serial_combobox_realtime, 0);
        wb.controls.set_enabled(ctl::Serial_combobox_realtime, true);
        wb.controls.set_enabled(ctl::realtime_set_events_buffer, true);
    } else {
        wb.controls.set_enabled(ctl::Serial_combobox_realtime, false);
        wb.controls.set_enabled(ctl::realtime_set_events_buffer, false);
    }
}

// wb.shell is not replaced as a whole, unlike base, mirrors, requests and input: the screen
// limits, a preset settings folder and the window size in it must survive, because the steps below
// read them. The steps depend on their order, since clearing wb.base also empties the folder path
// that the template is read from.
void reset_base_variables(Workbench& wb) {
    trace(wb, "reset_base_variables");
    ShellState& sh = wb.shell;
    const std::int32_t horiz = sh.windows_max_horiz_res;
    const std::int32_t vert = sh.windows_max_vert_res;

    // Every start value at once; the settings folder is found again below.
    wb.base = BaseState{};
    wb.mirrors = Mirrors{};
    // Requests still waiting from the previous file are dropped here.
    wb.requests = Requests{};
    // The Keller range is the user's answer about the sensor and keeps its last set value across
    // files until the program ends.
    const int keller_sensor_range = wb.input.keller_sensor_range;
    // The range has to be copied out before this line and put back after it, since the assignment
    // overwrites every field of the input state.
    wb.input = InputState{};
    wb.input.keller_sensor_range = keller_sensor_range;
    // Only these two counters of the store go to zero; the store itself is not replaced.
    wb.store.target_events = 0;
    wb.store.ctr_1000000 = 0;
    sh.in_analyis_mode = false;
    sh.render3d = false;
    sh.directory_set = false;
    sh.exit_main_loop = false;
    sh.exit_app = false;
    sh.full_view = false;

    // 1. Size boxes from the screen limits.
    set_control_text(wb.controls, ctl::width_textbox, std::to_string(horiz));
    // The view is proposed 80 lower than the main window. Limits of 1900 x 990 give a view of 1900
    // x 910 and a window of 1900 x 990.
    set_control_text(wb.controls, ctl::height_textbox, std::to_string(vert - 80));
    set_control_text(wb.controls, ctl::main_form_max_width_tb, std::to_string(horiz));
    set_control_text(wb.controls, ctl::main_form_max_height_tb, std::to_string(vert));
    const std::string wl = "Width (max " + std::to_string(horiz) + ")";
    const std::string hl = "Height (max " + std::to_string(vert) + ")";
    set_control_text(wb.controls, ctl::res_width1_label, wl);
    set_control_text(wb.controls, ctl::res_width2_label, wl);
    set_control_text(wb.controls, ctl::res_height1_label, hl);
    set_control_text(wb.controls, ctl::res_height2_label, hl);

    // 3. No title-bar close; serial-port lists.
    sh.control_box_removed = true;
    findPorts(wb);
    findports_realtime(wb);

    // 4. Settings folder and the resolution template.
    std::string folder = sh.settings_folder.empty() ? paths::settings_folder() : sh.settings_folder;
    std::error_code ec;
    // The error code keeps a failure from throwing. If the folder cannot be made there is no
    // template to read, and the size boxes keep the values from step 1.
    std::filesystem::create_directories(folder, ec);
    wb.base.window.ini_newDir = folder;
    // Has to follow step 1, whose defaults it overrides, and the folder assignment, which tells it
    // where to look.
    check_for_resolution_file(wb);

    // 5. Window size at reset; the view starts off.
    wb.base.window.form_size_width = sh.window_width;
    // Written after wb.base was cleared, or the size would be lost again.
    wb.base.window.form_size_height = sh.window_height;

    // 6. Cover rectangles hidden, start panel shown.
    for (ControlId r : cover_rectangles()) {
        wb.controls.set_visible(r, false);
    }
    wb.controls.set_enabled(ctl::go_3d, true);
    wb.controls.set_visible(ctl::primary_panel, true);

    // 7. Fly-wire offsets, trace thickness, keep-on-top, start pages in front.
    for (ControlId s : {ctl::fly_accx_offset_slider, ctl::fly_accy_offset_slider, ctl::fly_accz_offset_slider}) {
        wb.controls.set_value(s, 25);
    }
    // The box is read and not reset, so the user's thickness carries over to the next file.
    // Anything below 1 is raised to 1: a typed 0 or -3 gives 1, while 4 stays 4.
    const int thickness = parse_int_or(wb.controls.text(ctl::line_thickness_tb), 1);
    sh.thickness_value = thickness < 1 ? 1 : thickness;
    sh.keep_on_top = true;
    sh.start_pages_visible = true;
    sh.start_page_index = 0;
    sh.geometry_changed = true;
}

const std::vector<std::pair<ControlId, int>>& combo_box_start_entries() {
    // The lambda runs once, on the first call. Entries are applied in the order they are added, so
    // a control listed twice would end on its later index.
    static const std::vector<std::pair<ControlId, int>> entries = [] {
        std::vector<std::pair<ControlId, int>> e;
        // The magnetometer calibration's range method is not among them: the user's choice stays
        // from load to load.
        for (ControlId n :
             {ctl::load_save_bookmark_action_combo, ctl::delete_bookmark_actions_combo, ctl::save_tab_type_of_save_combo,
              ctl::sound_channel_combo, ctl::opengl_even_sphere_by_marked_events_combo, ctl::variance_combo,
              ctl::opengl_osphere_col_by_combo, ctl::opengl_osphere_col_map_combo, ctl::opengl_osphere_line_type_combo,
              ctl::expression_builder_adjust_values_eqn_snippet_combo, ctl::expression_builder_adjust_values_eqn_select_combo,
              ctl::orientation_scene_QM_orient, ctl::clock_layout_combo,
              ctl::opengl_gps_elevation_colourmap_combo, ctl::expression_build_fft_channel_combo,
              ctl::time_series_expression_builder_bookmark_category_combo, ctl::bookmark_category_combo,
              ctl::expression_build_bookmark_categories_combo, ctl::expression_build_combochannel_button,
              ctl::expression_build_variance_channel_combo, ctl::expression_build_left_white_line_channel_inout_combo,
              ctl::colourscheme_2d, ctl::opengl_ball_colour, ctl::opengl_ball_draw_type, ctl::opengl_ball_which,
              ctl::opengl_ball_height, ctl::two_vec_diff_select_combo, ctl::opengl_flywire_dataset_linetype,
              ctl::mag_heading_combo1, ctl::mag_heading_pitch_combo, ctl::cyto_peak_det_channel_combo, ctl::opengl_gps_colourmap,
              ctl::gps_environ_col_combo, ctl::xcorr_data_window_channelx_combo, ctl::xcorr_snippet_list_channel,
              ctl::opengl_gps_plot_type, ctl::opengl_tort_colourmap, ctl::opengl_rotate_selected_linetype,
              ctl::opengl_rotate_selected_dataset, ctl::combo_line_type2, ctl::opengl_urchin_colourmap_select,
              ctl::opengl_3dhist_colourmap_select, ctl::opengl_3d_dotplot_plot_type, ctl::opengl_1d2d_dotplot_plot_type,
              ctl::opengl_dubai_toppad_colourmap, ctl::opengl_dubai_colourmap, ctl::opengl_1d2d_dotplot_colourmap,
              ctl::opengl_3d_dotplot_colourmap, ctl::opengl_ball_colourmap, ctl::opengl_colourmap_combo,
              ctl::opengl_2dhist_colourmap_select, ctl::opengl_box4_1d2d_histplot_x, ctl::opengl_box4_1d2d_histplot_y,
              ctl::opengl_box4_2d_dotplot_col, ctl::opengl_box4_3d_dotplot_colour, ctl::opengl_box4_2d_dotplot_x,
              ctl::opengl_box4_2d_dotplot_y, ctl::opengl_box4_3d_dotplot_x, ctl::opengl_box4_3d_dotplot_y,
              ctl::opengl_box4_3d_dotplot_z, ctl::opengl_even_select_3d_graph_combo_x, ctl::opengl_even_select_3d_graph_combo_y,
              ctl::opengl_even_select_3d_graph_combo_z, ctl::sky_scraper_colour_select, ctl::sky_scraper_amp_select,
              ctl::sky_scraper_vector_select, ctl::fft_scrape_source, ctl::fft_combo_channel, ctl::realtime_vector_or_dataset_combo,
              ctl::acc_mag_trace_source, ctl::opengl_flywire_dataset, ctl::fly_accel_offset_select, ctl::opengl_gsphere_source,
              ctl::urchin_select, ctl::urchins_select, ctl::urchin_positive, ctl::urchin_negative, ctl::opengl_distance_selection,
              ctl::opengl_colour_source, ctl::combo_line_type, ctl::bookmark_enabled, ctl::perspective_x, ctl::perspective_y,
              ctl::perspective_z, ctl::animal_select, ctl::opengl_colour_x, ctl::opengl_colour_y, ctl::opengl_colour_z, ctl::gps_combo}) {
            // All lists named above start on their first entry.
            e.emplace_back(n, 0);
        }
        // Lists that start elsewhere. Indices count from 0, so 39 means the fortieth entry and
        // needs a list at least that long.
        for (auto p : std::initializer_list<std::pair<ControlId, int>>{
                 {ctl::ppam_combo, 39},
                 {ctl::combo_data_set_norm_raw_or_smooth, 1},
                 {ctl::expression_build_left_white_line_channel_combo, 2},
                 {ctl::opengl_fft_separate_loops_combo, 2},
                 {ctl::combo_data_set2, 1},
                 {ctl::mag_heading_combo2, 1},
                 {ctl::mag_heading_combo3, 2},
                 {ctl::mag_heading_roll_combo, 1},
                 {ctl::xcorr_data_window_channely_combo, 1},
                 {ctl::tortuosity_calculation_select, 1},
                 {ctl::fft_scrape_line_type, 2},
                 {ctl::opengl_facets_combo, 3},
                 {ctl::combo_data_set, 2}}) {
            e.push_back(p);
        }
        return e;
    }();
    return entries;
}

// Takes the elevation flag as a parameter because the start of one list depends on the loaded
// data, while the shared table is the same for every load.
void initialise_combo_boxes(Workbench& wb, bool elevation_loaded) {
    trace(wb, "initialise_combo_boxes");
    {
        ControlState& s = wb.controls.state(ctl::differential_channels_channels_view_cbl);
        // The ticks are cleared at the list's present length, one per item, before the items
        // themselves are removed.
        s.item_checked.assign(s.items.size(), false);
        wb.controls.set_items(ctl::differential_channels_channels_view_cbl, {});
    }
    wb.controls.set_enabled(ctl::centroid_combo, false);
    auto select = [&wb](ControlId name, int index) {
        // With start index 3, a list of three entries (0 to 2) is left alone and one of four is
        // set to its last entry. The size test does not apply to an empty list, for which the
        // index is still passed on.
        const ControlState& s = wb.controls.state(name);
        // A list with fewer entries than the start index keeps its selection rather than pointing past its end.
        if (!s.items.empty() && index >= static_cast<int>(s.items.size())) return;
        wb.controls.set_selected(name, index);
    };
    for (const auto& [name, index] : combo_box_start_entries()) select(name, index);
    // Kept out of the table because that is built once and could not follow the flag. It goes
    // through the same length check as the others.
    select(ctl::opengl_gps_colour, elevation_loaded ? 1 : 0);
}

}  // namespace vekt
