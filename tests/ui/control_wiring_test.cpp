// Every control the window shows does something: a button has a click handler; a check box,
// drop-down list or slider has a change handler, a reaction of the change pass or a mirror the
// computations read; a text box with a "Set"/"Ok" button after it on its page has that button
// wired. Rows of areas that are not built yet are hidden; the few shown controls that still do
// nothing are listed below with the reason.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/shell/assembly.h"
#include "controls/control_table.h"
#include "app/common/control_areas.h"

namespace vekt {
namespace {

// Shown controls whose behaviour comes with a later area, by name.
const std::map<std::string, std::string>& not_wired_yet() {
    static const std::map<std::string, std::string> m = {
        {"Serial_combobox_realtime", "the port list the reset fills; \"Init comms\" opens the port chosen in it"},
        {"serial_live_clear_captured_data", "\"Clear data\" is enabled by \"Set buffer\" and has no action"},
        {"opengl_box4_1d2d_histplot_x", "the histogram kinds are not built; the chooser offers their channels"},
        {"opengl_box4_1d2d_histplot_y", "the histogram kinds are not built; the chooser offers their channels"},
        {"opengl_even_select_3d_graph_combo_x", "the histogram kinds are not built; the chooser offers their channels"},
        {"opengl_even_select_3d_graph_combo_y", "the histogram kinds are not built; the chooser offers their channels"},
        {"opengl_even_select_3d_graph_combo_z", "the histogram kinds are not built; the chooser offers their channels"},
        {"cyto_models_show_match_map_button", "the match map belongs to the 3D display, not built yet"},
        {"cyto_models_cells_list_combo", "the matched cells' list; its entry is shown by the match map"},
    };
    return m;
}

// Choices that take effect when a button of their page applies them: choice -> that button.
const std::map<std::string, std::string>& applied_by() {
    static const std::map<std::string, std::string> m = {
        {"variance_combo", "create_variance_channel_button"},
        {"ppam_combo", "calculate_ppam_button"},
        {"save_between_white_lines_cb", "save_data_button"},
        {"save_undersample_cb", "save_data_button"},
        {"save_omit_headers_cb", "save_data_button"},
        {"save_extended_cb", "save_data_button"},
        {"save_expression_builder_marked_events_cb", "save_data_button"},
        {"exclude_splitx_filename_cb", "save_data_button"},
        {"bookmark_lock_cb", "bookmark_colour_set_button"},
        {"bookmarks_populate_behaviour_cb", "save_data_button"},
        {"bitwise_send_merge_cb", "bitwise_send_me_button"},
        // The clip correction needs the field strength of a time/date/offsets file.
        {"mag_clip_correct_cb", "load_tdo_data_button"},
        // The fly-wire sensor the offset boxes are for, read by "Set".
        {"fly_accel_offset_select", "fly_accel_offset_set"},
        {"merge_csv_omit_cb", "merge_csv_files_go_button"},
        // The bounds and the value of the environment search, read by "Search".
        {"gps_environ_selecting_specific_behaviour_combo", "gps_environ_selecting_specific_behaviour_button"},
        {"gps_environ_equal_to_cb", "gps_environ_selecting_specific_behaviour_button"},
        {"gps_environ_greater_than_cb", "gps_environ_selecting_specific_behaviour_button"},
        {"gps_environ_less_than_cb", "gps_environ_selecting_specific_behaviour_button"},
        // Read when a bookmark multisession starts: the tables' layout is fixed for the session.
        {"bm_integrate_cb", "bookmark_initialise_multisession_button"},
        {"bookmark_export_summaries_to_multisession_header_cb", "bookmark_initialise_multisession_button"},
        {"boar_output_format_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_max_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_min_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_mean_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_median_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_stdev_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_max_event_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_min_event_cb", "bookmark_initialise_multisession_button"},
        {"bookmarks_header_paramaters_range_cb", "bookmark_initialise_multisession_button"},
        // Read by the serial poll while a capture runs, and by the port's reader for the layout.
        {"realtime_wireless_slide_cb", "serial_live_capture_data"},
        {"wireless_update_visuals_cb", "serial_live_capture_data"},
        {"lock_rhs_white_line_cb", "serial_live_capture_data"},
        {"wireless_velostrum_cb", "serial_init_button_realtime"},
        {"all_file_stats_per_minute_cb", "all_file_stats"},
        {"all_file_stats_include_median_cb", "all_file_stats"},
        // The behaviour builder's choices, read by the button that uses them.
        {"expression_build_term_kind_combo", "expression_build_add_term_button"},
        {"expression_build_channel_combo", "expression_build_add_term_button"},
        {"expression_build_diffchan_combo", "expression_build_add_term_button"},
        {"expression_build_compare_combo", "expression_build_add_term_button"},
        {"expression_build_join_combo", "expression_build_add_term_button"},
        {"expression_build_whole_file_cb", "expression_build_search_button"},
        {"expression_build_output_combo", "expression_build_search_button"},
        {"expression_build_bookmark_categories_combo", "expression_build_search_button"},
        {"expression_builder_expression_list_combo", "expression_build_stored_expression_load_button"},
        {"time_series_expression_builder_bookmark_category_combo", "time_series_store_button"},
        {"time_series_combo", "time_series_go_bookmark_button"},
        {"time_series_range_entire_file_cb", "time_series_go_bookmark_button"},
        {"expression_builder_time_series_live_track_cb", "use_for_live_tracking_button"},
        // The channel the scrape sweeps, read by "Generate".
        {"fft_scrape_source", "fft_scrape_generate"},
        // The cytometry match reads its light channel and normalisation when it runs.
        {"cyto_peak_det_channel_combo", "cyto_models_run_a_match_button"},
        {"cyto_models_set_max_triple_to_cb", "cyto_models_run_a_match_button"},
        {"cyto_models_ratios_cb", "cyto_models_run_a_match_button"},
        // The cross-correlation window: unticked and opened by "Sweep", the snippet removed by "Delete".
        {"cyto_xcorr_breakout_cb", "xcorr_data_window_start_stop_sweep"},
        {"xcorr_slider", "xcorr_data_window_start_stop_sweep"},
        {"xcorr_snippet_list_combo", "xcorr_clear_snippet_button"},
        // The orientation scene's turn and ticks, applied by its "Apply".
        {"orientation_scene_QM_orient", "orientation_scene_apply_button"},
        {"orientation_scene_QM_rot_x_cb", "orientation_scene_apply_button"},
        {"orientation_scene_QM_rot_y180_cb", "orientation_scene_apply_button"},
        {"orientation_scene_QM_rot_y90_cb", "orientation_scene_apply_button"},
    };
    return m;
}

bool wired(const ControlDef& d) {
    return static_cast<bool>(d.on_change) || static_cast<bool>(d.mirror) || (d.watched && d.reaction);
}

// The box's "Set" (or "Ok") button: the next button on its page, within the next few rows.
const ControlDef* set_button_after(const ControlTable& t, std::size_t row) {
    const auto& rows = t.rows();
    for (std::size_t k = row + 1; k < rows.size() && k <= row + 4; ++k) {
        if (rows[k].page != rows[row].page || rows[k].kind != ControlKind::Button) continue;
        if (rows[k].caption == "Set" || rows[k].caption == "Ok") return &rows[k];
        return nullptr;
    }
    return nullptr;
}

std::string idle_reason(const ControlTable& t, std::size_t row) {
    const ControlDef& d = t.rows()[row];
    switch (d.kind) {
        case ControlKind::Button:
            return d.on_click ? "" : "button without a click handler";
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::ComboBox:
        case ControlKind::Slider: {
            if (wired(d)) return "";
            auto by = applied_by().find(d.name);
            if (by == applied_by().end()) return "no change handler, reaction or mirror";
            const int b = t.index_of(by->second);
            if (b < 0 || !t.rows()[static_cast<std::size_t>(b)].on_click) return "the button that applies it has no handler";
            return "";
        }
        case ControlKind::TextBox: {
            // Boxes read where their value is used (file names, folders, split size) need nothing
            // more; a box applied by its "Set" button needs that button's handler.
            const ControlDef* set = set_button_after(t, row);
            return set == nullptr || set->on_click ? "" : "its Set button has no click handler";
        }
        default:
            return "";
    }
}

TEST(ControlWiring, EveryShownControlDoesSomething) {
    const ControlTable& t = main_window_controls();
    std::ostringstream idle;
    int count = 0;
    for (std::size_t i = 0; i < t.rows().size(); ++i) {
        const ControlDef& d = t.rows()[i];
        if (!d.initial.visible || d.page == "Unused" || d.page == "unused") continue;
        const std::string why = idle_reason(t, i);
        if (why.empty() || not_wired_yet().count(d.name) != 0) continue;
        ++count;
        idle << "  " << d.name << " (\"" << d.caption << "\", page \"" << d.page << "\"): " << why << "\n";
    }
    EXPECT_EQ(count, 0) << "shown controls that do nothing:\n" << idle.str();
}

// The exceptions stay honest: each names a declared, shown control that is really idle.
TEST(ControlWiring, ListedExceptionsAreStillIdle) {
    const ControlTable& t = main_window_controls();
    for (const auto& [name, reason] : not_wired_yet()) {
        const int i = t.index_of(name);
        ASSERT_GE(i, 0) << name;
        EXPECT_FALSE(idle_reason(t, static_cast<std::size_t>(i)).empty()) << name << " is wired now: drop it from the list";
    }
}

}  // namespace
}  // namespace vekt
