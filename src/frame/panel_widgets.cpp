/*
 * Keeps the fixed table of panel widgets and corner buttons, and answers where a widget is drawn
 * and which one lies under the pointer. Places are stored in layout units. A frame, worked out for
 * the current view size, turns them into scene units for drawing, and the hit tests send the
 * pointer back through that same frame, so both directions have to change together. A panel's
 * frame rests on the extent of its widgets, on the corner row and on the bar. No widget state is
 * held here; the caller passes in the selected pages.
 */
#include "frame/panel_widgets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "controls/control_names.h"
#include "frame/view_hit_cells.h"

namespace vekt {

namespace {

using Pg = WidgetPage;
using Pat = WidgetPattern;
// Short names the rows below are written with.
constexpr Panel ME = Panel::MarkedEvents, BK = Panel::Bookmarks, BS = Panel::BatchStop, DF = Panel::Differentials,
                DT = Panel::DateTime, IO = Panel::InputOutput, MG = Panel::MagOffsets;
constexpr Pat Push = Pat::PushButton, Check = Pat::CheckButton, Choice = Pat::Choice, Tab = Pat::Tab,
              Text = Pat::TextField, Wheel = Pat::WheelNumber, Slider = Pat::SliderBar, Inert = Pat::Inert;

using Ctl = std::optional<ControlId>;
// A widget that stands for no window control.
constexpr std::nullopt_t none = std::nullopt;

// Makes a widget placed by its centre (x, y) and its half sizes: widget 2, at x -1.6 with hw 0.81,
// spans -2.41 to -0.79. The values are filled in by position here, in `box` and in `laid`, so a
// field added to or moved within `PanelWidget` needs all three changed.
constexpr PanelWidget btn(Panel p, int n, Pg pg, Pat pat, double x, double y, double hw, double hh, int group,
                          const char* caption, Ctl control) {
    return {p, static_cast<std::int16_t>(n), pg, pat, false, true, x, y, hw, hh, 0, 0, 0,
            static_cast<std::int8_t>(group), caption, control};
}
// Makes a widget placed by its lower left corner (x, y), its width being the character count times
// `char_w`: widget 1, with two cells of 0.024, is 0.048 wide. The half sizes stay 0, so code that
// needs the size must go through `panel_widget_layout_rect`.
constexpr PanelWidget box(Panel p, int n, Pg pg, Pat pat, double x, double y, int chars, double char_w, double height,
                          const char* caption, Ctl control) {
    return {p, static_cast<std::int16_t>(n), pg, pat, true, true, x, y, 0, 0, static_cast<std::int16_t>(chars), char_w,
            height, 0, caption, control};
}
// A widget without a fixed place (the layout places it when it is drawn at all).
constexpr PanelWidget laid(Panel p, int n, Pg pg, Pat pat, double hw, double hh, const char* caption, Ctl control) {
    // The second flag, `placed`, is false, so the widget adds nothing to its panel's extent and is
    // neither shown nor hit by the functions below. Its row still has to be in the table to keep
    // the numbering whole.
    return {p, static_cast<std::int16_t>(n), pg, pat, false, false, 0, 0, hw, hh, 0, 0, 0, 0, caption, control};
}

// Each row: panel, number, page, pattern, place and size, (a button's group,) caption, and the
// window control the widget stands for (none: a press changes only the widget's own state).
// clang-format off
constexpr PanelWidget widgets[] = {
    box(ME, 1, Pg::Always, Wheel, -0.72, 1.2, 2, 0.024, 0.035, "", ctl::expression_build_clear_all_marked_events_value_tb),
    btn(ME, 2, Pg::Always, Push, -1.6, 1.22, 0.81, 0.03, 0, "Clear whole data file Marked Events with value (1-9):", ctl::expression_build_clear_all_marked_events_value_button),
    box(ME, 3, Pg::Always, Wheel, -0.61, 1.1, 2, 0.024, 0.035, "", ctl::expression_build_clear_marked_events_value_tb),
    btn(ME, 4, Pg::Always, Push, -1.54, 1.12, 0.87, 0.03, 0, "Clear between white lines Marked Events with value (1-9):", ctl::expression_build_clear_marked_events_value_button),
    btn(ME, 5, Pg::Always, Push, -1.81, 1.02, 0.6, 0.03, 0, "Clear Marked Events between white lines", ctl::expression_build_clear_marked_events_button),
    btn(ME, 6, Pg::Always, Push, -1.03, 0.92, 1.38, 0.03, 0, "Clear Marked Events between white lines with bandwidth less / greater than X of ME value Y:", ctl::clear_me_white_lines_proximity_button),
    btn(ME, 7, Pg::Always, Choice, 0.43, 0.92, 0.04, 0.03, 1, "", ctl::clear_me_white_lines_proximity_less_button),
    btn(ME, 8, Pg::Always, Choice, 0.53, 0.92, 0.04, 0.03, 1, "", ctl::clear_me_white_lines_proximity_greater_button),
    box(ME, 9, Pg::Always, Text, 0.62, 0.9, 10, 0.03, 0.035, "", ctl::clear_me_white_lines_proximity_tb),
    box(ME, 10, Pg::Always, Wheel, 1, 0.9, 2, 0.024, 0.035, "", ctl::clear_me_white_lines_proximity_me_val_tb),
    btn(ME, 11, Pg::Always, Push, -1.17, 0.82, 1.24, 0.03, 0, "Clear Marked Events whole file with bandwidth less / greater than X of ME value Y:", ctl::clear_me_whole_file_proximity_button),
    btn(ME, 12, Pg::Always, Choice, 0.43, 0.82, 0.04, 0.03, 2, "", ctl::clear_me_whole_file_proximity_less_button),
    btn(ME, 13, Pg::Always, Choice, 0.53, 0.82, 0.04, 0.03, 2, "", ctl::clear_me_whole_file_proximity_greater_button),
    box(ME, 14, Pg::Always, Text, 0.62, 0.8, 10, 0.03, 0.035, "", ctl::clear_me_whole_file_proximity_tb),
    box(ME, 15, Pg::Always, Wheel, 1, 0.8, 2, 0.024, 0.035, "", ctl::clear_me_whole_file_proximity_me_val_tb),
    btn(ME, 16, Pg::Always, Push, -1.76, 0.72, 0.65, 0.03, 0, "Mark Global Events X to Y with ME value Z:", ctl::mark_global_events_xyz_button),
    box(ME, 17, Pg::Always, Text, -1.05, 0.7, 10, 0.03, 0.035, "", ctl::mark_global_events_xyz_tbx),
    box(ME, 18, Pg::Always, Text, -0.6, 0.7, 10, 0.03, 0.035, "", ctl::mark_global_events_xyz_tby),
    box(ME, 19, Pg::Always, Wheel, -0.21, 0.7, 2, 0.024, 0.035, "", ctl::mark_global_events_xyz_tbz),
    btn(ME, 20, Pg::Always, Push, -1.14, 0.62, 1.27, 0.03, 0, "Merge Marked Events with proximity of datapoints matching Marked Events value (1-9):", ctl::expression_build_marked_events_merge_button),
    box(ME, 21, Pg::Always, Text, 0.2, 0.6, 10, 0.03, 0.035, "", ctl::expression_build_marked_events_merge_tb),
    box(ME, 22, Pg::Always, Wheel, 0.43, 0.6, 2, 0.024, 0.035, "", ctl::expression_build_marked_events_category_value_tb),
    btn(ME, 23, Pg::Always, Push, -1.82, 0.52, 0.59, 0.03, 0, "Copy Marked Events to Bitwise Channel:", ctl::bitwise_send_me_button),
    box(ME, 24, Pg::Always, Wheel, -0.93, 0.5, 2, 0.024, 0.035, "", ctl::bitwise_marked_event_tb),
    box(ME, 25, Pg::Always, Wheel, -0.55, 0.5, 2, 0.024, 0.035, "", ctl::bitwise_send_val_tb),
    btn(ME, 26, Pg::Always, Check, -0.41, 0.515, 0.02, 0.02, 0, "", ctl::bitwise_send_merge_cb),
    btn(ME, 27, Pg::Always, Push, 1.73, 1.22, 0.58, 0.03, 0, "Change default Marked Events colours", ctl::expression_build_marked_events_colours_button),
    btn(ME, 28, Pg::Always, Push, 1.73, 1.12, 0.58, 0.03, 0, "Adjust Marked Events labels", ctl::show_marked_events_names_button),
    btn(ME, 29, Pg::Always, Push, 1.73, 1.02, 0.58, 0.03, 0, "Clear all Marked Events whole file", ctl::expression_build_clear_all_marked_events_button),
    btn(ME, 30, Pg::Always, Push, 1.73, 0.92, 0.58, 0.03, 0, "Marked Events banding controls", ctl::button36),
    laid(ME, 31, Pg::Always, Check, 0.03, 0.03, "", none),
    btn(BK, 32, Pg::MultisessionTab, Check, -1.5, 1.1, 0.9, 0.03, 0, "Initialise BM multisession (text/column output)", ctl::bookmark_initialise_multisession_button),
    btn(BK, 33, Pg::MultisessionTab, Push, -1.5, 1, 0.9, 0.03, 0, "Save Bookmarks in selected range to file(s)", ctl::bookmark_multisession_save_button),
    btn(BK, 34, Pg::MultisessionTab, Push, -1.5, 0.9, 0.9, 0.03, 0, "Save Bookmarks in selected range and category to file(s)", ctl::bookmark_multisession_save_category_button),
    btn(BK, 35, Pg::MultisessionTab, Check, -0.5, 1.1, 0.03, 0.03, 0, "Header summaries only? (no master file)", none),
    btn(BK, 36, Pg::MultisessionTab, Check, -2.37, 0.62, 0.03, 0.03, 0, "Max value", none),
    btn(BK, 37, Pg::MultisessionTab, Check, -2.37, 0.52, 0.03, 0.03, 0, "Min value", none),
    btn(BK, 38, Pg::MultisessionTab, Check, -2.37, 0.42, 0.03, 0.03, 0, "Mean value", none),
    btn(BK, 39, Pg::MultisessionTab, Check, -2.37, 0.32, 0.03, 0.03, 0, "Median value", none),
    btn(BK, 40, Pg::MultisessionTab, Check, -1.52, 0.62, 0.03, 0.03, 0, "+ Datapoint, time/date of max value", none),
    btn(BK, 41, Pg::MultisessionTab, Check, -1.52, 0.52, 0.03, 0.03, 0, "+ Datapoint, time/date of max value min value", none),
    btn(BK, 42, Pg::MultisessionTab, Check, -1.52, 0.42, 0.03, 0.03, 0, "Standard deviation / variance of variable in bookmark", none),
    btn(BK, 43, Pg::MultisessionTab, Check, -1.52, 0.32, 0.03, 0.03, 0, "Range of variable in bookmark", none),
    btn(BK, 44, Pg::Always, Tab, -2.32, 1.3, 0.18, 0.03, 3, "Bookmarks", none),
    btn(BK, 45, Pg::Always, Tab, -1.835, 1.3, 0.28, 0.03, 3, "Category labels", none),
    btn(BK, 46, Pg::Always, Tab, -1.3, 1.3, 0.23, 0.03, 3, "Multisession", none),
    box(BK, 47, Pg::BookmarksTab, Text, -1.7, 0.5, 8, 0.048, 0.035, "", ctl::bookmark_export_stop),
    box(BK, 48, Pg::BookmarksTab, Text, -2.25, 0.5, 8, 0.048, 0.035, "", ctl::bookmark_export_start),
    btn(BK, 49, Pg::BookmarksTab, Push, 1.68, 1.01, 0.52, 0.06, 0, "", ctl::bookmarks_mark_events_first_nine_button),
    btn(BK, 50, Pg::BookmarksTab, Push, 1.68, 0.88, 0.52, 0.06, 0, "", ctl::copy_me_labels_to_bookmark_categories_button),
    btn(BK, 51, Pg::BookmarksTab, Push, 1.68, 0.62, 0.52, 0.06, 0, "", ctl::autocreate_bookmarks_from_ME_all_btw_white_lines_button),
    btn(BK, 52, Pg::BookmarksTab, Push, 1.68, 0.49, 0.52, 0.06, 0, "", ctl::autocreate_bookmarks_from_ME_whole_file_button),
    btn(BK, 53, Pg::BookmarksTab, Push, 1.68, 0.36, 0.52, 0.06, 0, "", ctl::autocreate_bookmarks_from_ME_split_button),
    btn(BK, 54, Pg::BookmarksTab, Check, 2.16, 0.73, 0.035, 0.035, 0, "bands between white lines val", none),
    btn(BK, 55, Pg::BookmarksTab, Push, 1.64, 0.75, 0.48, 0.06, 0, "", ctl::autocreate_bookmarks_from_ME_value_n_btw_white_lines_button),
    btn(BK, 56, Pg::BookmarksTab, Push, 0, 0.3, 0.58, 0.06, 0, "", ctl::bookmarks_autocreate_go_button),
    box(BK, 57, Pg::BookmarksTab, Text, 0.66, 0.28, 2, 0.048, 0.035, "minute at left white line, duration", ctl::bookmarks_autocreate_hours_combo),
    btn(BK, 58, Pg::BookmarksTab, Push, 1.68, 1.14, 0.52, 0.06, 0, "", ctl::bookmarks_mark_events_category_button),
    btn(BK, 59, Pg::BookmarksTab, Inert, -1.8, 0.87, 0.6, 0.27, 0, "", none),
    btn(BK, 60, Pg::BookmarksTab, Inert, 0.15, 1.14, 0.17, 0.035, 0, "", none),
    btn(BK, 61, Pg::BookmarksTab, Tab, -0.24, 0.5, 0.34, 0.035, 4, "", none),
    btn(BK, 62, Pg::BookmarksTab, Push, 0.85, 1.14, 0.2, 0.035, 0, "Set category", ctl::bookmark_category_set_button),
    btn(BK, 63, Pg::BookmarksTab, Inert, -1.8, 0.4, 0.55, 0.03, 0, "", none),
    btn(BK, 64, Pg::BookmarksTab, Inert, -1.8, 0.3, 0.55, 0.03, 0, "", none),
    btn(BK, 65, Pg::BookmarksTab, Push, -0.84, 0.4, 0.17, 0.035, 0, "Do action", ctl::delete_bookmark_do_action_button),
    btn(BK, 66, Pg::BookmarksTab, Push, -0.84, 0.3, 0.17, 0.035, 0, "Do action", ctl::load_save_bookmark_do_action_button),
    btn(BK, 67, Pg::CategoriesTab, Tab, -0.375, 0.975, 0.375, 0.05, 5, "", none),
    btn(BK, 68, Pg::CategoriesTab, Tab, -0.375, 0.885, 0.375, 0.05, 5, "", none),
    btn(BK, 69, Pg::CategoriesTab, Tab, -0.375, 0.795, 0.375, 0.05, 5, "", none),
    box(BK, 70, Pg::BookmarksTab, Text, -1.43, 0.38, 6, 0.048, 0.035, "", ctl::bookmark_delete_less_size_tb),
    btn(BK, 71, Pg::CategoriesTab, Tab, -0.5, 0.6, 0.03, 0.03, 6, "", ctl::colour_2D_by_category_cb),
    btn(BK, 72, Pg::BookmarksTab, Push, 0.22, 0.42, 0.8, 0.035, 0, "Convert selected category to Marked Event value -->", ctl::bookmarks_convert_category_to_me_button),
    box(BK, 73, Pg::BookmarksTab, Text, 1.07, 0.4, 1, 0.048, 0.035, "", ctl::bookmarks_me_value_tb),
    btn(BK, 74, Pg::BookmarksTab, Push, -0.4, 1.14, 0.34, 0.035, 0, "Go to Bookmark split", ctl::go_to_bookmark_split_button),
    laid(BS, 75, Pg::Always, Push, 0.1, 0.1, "", none),
    laid(BS, 76, Pg::Always, Push, 0.1, 0.1, "", none),
    btn(DF, 77, Pg::Channels, Inert, -1.65, 0.86, 0.35, 0.23, 0, "", none),
    btn(DF, 78, Pg::Channels, Inert, -0.5, 0.86, 0.35, 0.23, 0, "", none),
    btn(DF, 79, Pg::Channels, Inert, 0.2, 0.86, 0.35, 0.23, 0, "", none),
    btn(DF, 80, Pg::Channels, Inert, 1.5, 1.12, 0.35, 0.03, 0, "", none),
    btn(DF, 81, Pg::Channels, Inert, -0.8, 1.04, 0.7, 0.03, 0, "", none),
    btn(DF, 82, Pg::TurningPoints, Tab, -1.5, 1.13, 0.03, 0.03, 7, "", ctl::diffs_turning_points_pos_cb),
    btn(DF, 83, Pg::TurningPoints, Tab, -0.5, 1.13, 0.03, 0.03, 7, "", ctl::diffs_turning_points_neg_cb),
    btn(DF, 84, Pg::TurningPoints, Check, 0.5, 1.13, 0.03, 0.03, 0, "", ctl::diffs_turning_points_mark_events_cb),
    btn(DF, 85, Pg::TurningPoints, Check, 0.89, 0.78, 0.03, 0.03, 0, "", ctl::diffs_turning_points_fix_max_cb),
    btn(DF, 86, Pg::TurningPoints, Check, 0.5, 0.65, 0.03, 0.03, 0, "", none),  // the gap histogram switch: the widget's own state
    btn(DF, 87, Pg::TurningPoints, Slider, -0.6, 0.94, 0.6, 0.05, 0, "", none),
    btn(DF, 88, Pg::TurningPoints, Slider, -0.6, 0.85, 0.6, 0.05, 0, "", none),
    btn(DF, 89, Pg::TurningPoints, Slider, -0.6, 0.76, 0.6, 0.05, 0, "", none),
    btn(DF, 90, Pg::TurningPoints, Slider, -0.6, 0.67, 0.6, 0.05, 0, "", none),
    btn(DF, 91, Pg::TurningPoints, Push, 1, 1.02, 0.52, 0.03, 0, "Mark Events current Bookmark category", ctl::diffs_turning_points_bookmark_button),
    btn(DF, 92, Pg::TurningPoints, Push, 1.2, 0.87, 0.35, 0.03, 0, "Convert to Mark Events", ctl::turning_points_convert_button),
    btn(DF, 93, Pg::TurningPoints, Inert, 1.235, 0.83, 0.03, 0.03, 0, "", none),
    btn(DF, 94, Pg::Always, Tab, 1.38, 0.72, 0.18, 0.03, 8, "Set colour", none),
    btn(DF, 95, Pg::Always, Tab, 1.84, 0.72, 0.23, 0.03, 8, "Turning points", none),
    btn(DF, 96, Pg::Channels, Tab, -0.375, 0.975, 0.375, 0.05, 9, "", none),
    btn(DF, 97, Pg::Channels, Tab, -0.375, 0.885, 0.375, 0.05, 9, "", none),
    btn(DF, 98, Pg::Channels, Tab, -0.375, 0.795, 0.375, 0.05, 9, "", none),
    btn(DF, 99, Pg::Channels, Push, -0.7, 0.55, 0.26, 0.03, 0, "Add channel(s)", ctl::differential_channels_add_button),
    btn(DF, 100, Pg::Channels, Push, -0.1, 0.55, 0.28, 0.03, 0, "Process channels", ctl::differential_channels_process_button),
    btn(DF, 101, Pg::Channels, Push, 0.52, 0.55, 0.28, 0.03, 0, "Clear channels", ctl::differential_channels_clear_button),
    box(DF, 102, Pg::Channels, Text, -1.35, 0.535, 10, 0.031875, 0.036975, "Calculated over range:", ctl::differentials_live_range_tb),
    btn(DF, 103, Pg::Channels, Tab, 1.3, 0.9, 0.12, 0.03, 10, "", none),
    btn(DF, 104, Pg::Channels, Tab, 1.3, 1, 0.12, 0.03, 10, "", none),
    btn(DF, 105, Pg::Channels, Push, 1.65, 0.92, 0.23, 0.03, 0, "Adjust range", ctl::differential_channels_process_button),
    btn(DF, 106, Pg::Channels, Push, 1.65, 1.02, 0.23, 0.03, 0, "Set amplitude", ctl::differential_channels_coeffs_button),
    btn(DT, 107, Pg::Always, Check, -0.5, -0.25, 0.32, 0.03, 0, "Show full timing hist", none),
    laid(DT, 108, Pg::Always, Slider, 0, 0, "", none),
    box(IO, 109, Pg::OutputTab, Push, 0.158, 1.1, 50, 0.03, 0.035, "Set working directory", ctl::set_working_directory_button),
    box(DT, 110, Pg::Always, Text, 0.05, -0.1, 8, 0.03, 0.035, "", none),
    box(DT, 111, Pg::Always, Text, -0.55, -0.1, 10, 0.03, 0.035, "Datapoint / Totol datapoint", none),
    box(IO, 112, Pg::SaveTab, Wheel, -1.97, 1.08, 22, 0.03, 0.035, "", none),
    box(IO, 113, Pg::SaveTab, Text, -1.05, 1.08, 4, 0.03, 0.035, "", none),
    btn(IO, 114, Pg::SaveTab, Check, -1.97, 1.015, 0.02, 0.02, 0, "", none),
    btn(IO, 115, Pg::SaveTab, Check, -1.97, 0.965, 0.02, 0.02, 0, "", none),
    btn(IO, 116, Pg::SaveTab, Check, -1.97, 0.915, 0.02, 0.02, 0, "", none),
    btn(IO, 117, Pg::SaveTab, Check, -1.97, 0.795, 0.02, 0.02, 0, "", none),
    box(IO, 118, Pg::SaveTab, Text, -1.2, 0.84, 4, 0.024, 0.035, "", none),
    box(IO, 119, Pg::SaveTab, Wheel, -0.55, 1.08, 38, 0.024, 0.035, "", none),
    btn(IO, 120, Pg::SaveTab, Tab, -0.81, 1.02, 0.02, 0.02, 11, "", none),
    btn(IO, 121, Pg::SaveTab, Tab, -0.81, 0.97, 0.02, 0.02, 11, "", none),
    btn(IO, 122, Pg::SaveTab, Tab, -0.81, 0.92, 0.02, 0.02, 11, "", none),
    btn(IO, 123, Pg::SaveTab, Tab, 1.45, 1.02, 0.02, 0.02, 12, "", none),
    btn(IO, 124, Pg::SaveTab, Tab, -0.81, 0.87, 0.02, 0.02, 11, "", none),
    box(IO, 125, Pg::SaveTab, Text, 0.87, 0.6, 4, 0.024, 0.035, "", none),
    btn(IO, 126, Pg::SaveEventRange, Push, -0.28, 0.84, 0.07, 0.03, 0, "Set", ctl::save_total_event_start_tb_set_button),
    btn(IO, 127, Pg::SaveEventRange, Push, -0.28, 0.68, 0.07, 0.03, 0, "Set", ctl::save_total_event_stop_tb_set_button),
    btn(IO, 128, Pg::SaveEventRange, Push, 0.08, 0.8, 0.23, 0.05, 0, "Export data", ctl::save_total_event_button),
    btn(IO, 129, Pg::SaveTab, Tab, -1.228, 1.1, 0.05, 0.03, 13, "Set", none),
    btn(IO, 130, Pg::SaveSplitList, Tab, 0.362, 0.92, 0.05, 0.03, 13, "Set", none),
    box(IO, 131, Pg::SaveSplitList, Wheel, -0.5, 0.9, 35, 0.024, 0.035, "", none),
    btn(IO, 132, Pg::SaveSplitList, Push, -0.16, 0.84, 0.3, 0.03, 0, "Export splits list", ctl::export_all_data),
    box(MG, 133, Pg::Always, Text, -1.9, 1.1, 8, 0.03, 0.035, "Z", ctl::geomag_offset_x_tb),
    box(MG, 134, Pg::Always, Text, -1.9, 1, 8, 0.03, 0.035, "", ctl::geomag_offset_y_tb),
    box(MG, 135, Pg::Always, Text, -1.9, 0.9, 8, 0.03, 0.035, "", ctl::geomag_offset_z_tb),
    btn(MG, 136, Pg::Always, Push, -1.8, 0.8, 0.1, 0.03, 0, "Apply", ctl::geomag_offset_set_button),
    btn(MG, 137, Pg::Always, Push, -1.38, 0.8, 0.1, 0.03, 0, "Apply", ctl::apply_ellipsoid_values_button),
    btn(MG, 138, Pg::Always, Push, 1.03, 1.115, 0.1, 0.03, 0, "Apply", ctl::Compass_offset_set_button),
    btn(MG, 139, Pg::Always, Tab, -1.52, 0.92, 0.03, 0.03, 15, "", none),
    btn(MG, 140, Pg::Always, Tab, -0.94, 0.92, 0.03, 0.03, 15, "", none),
    box(MG, 141, Pg::Always, Text, -1.48, 1.1, 8, 0.03, 0.035, "", none),
    box(MG, 142, Pg::Always, Text, -1.18, 1.1, 8, 0.03, 0.035, "", none),
    box(MG, 143, Pg::Always, Text, -0.88, 1.1, 8, 0.03, 0.035, "", none),
    box(MG, 144, Pg::Always, Text, -0.58, 1.1, 8, 0.03, 0.035, "", none),
    box(MG, 145, Pg::Always, Text, -1.48, 1, 8, 0.03, 0.035, "", none),
    box(MG, 146, Pg::Always, Text, -1.18, 1, 8, 0.03, 0.035, "", none),
    box(MG, 147, Pg::Always, Text, -0.88, 1, 8, 0.03, 0.035, "", none),
    box(MG, 148, Pg::Always, Text, -0.58, 1, 8, 0.03, 0.035, "", none),
    btn(MG, 149, Pg::Always, Push, 0.9, 0.84, 0.2, 0.03, 0, "Apply", none),
    btn(DT, 150, Pg::Always, Push, -0.6, -0.16, 0.32, 0.03, 0, "Correct time/date", ctl::set_start_date_button),
    box(MG, 151, Pg::Always, Wheel, 0.158, 1.1, 4, 0.03, 0.035, "", none),
    box(MG, 152, Pg::Always, Wheel, 0.158, 1.02, 4, 0.03, 0.035, "", none),
    box(MG, 153, Pg::Always, Wheel, 0.158, 0.94, 4, 0.03, 0.035, "", none),
    box(MG, 154, Pg::Always, Wheel, 0.158, 0.86, 4, 0.03, 0.035, "", none),
    box(MG, 155, Pg::Always, Wheel, 0.158, 0.78, 4, 0.03, 0.035, "", none),
    btn(MG, 156, Pg::Always, Push, 0.105, 1.12, 0.03, 0.03, 0, "", ctl::compass_1_neg_button),
    btn(MG, 157, Pg::Always, Push, 0.105, 1.04, 0.03, 0.03, 0, "", ctl::compass_2_neg_button),
    btn(MG, 158, Pg::Always, Push, 0.105, 0.96, 0.03, 0.03, 0, "", ctl::compass_3_neg_button),
    btn(MG, 159, Pg::Always, Push, 0.105, 0.88, 0.03, 0.03, 0, "", ctl::compass_4_neg_button),
    btn(MG, 160, Pg::Always, Push, 0.105, 0.8, 0.03, 0.03, 0, "", ctl::compass_5_neg_button),
    btn(MG, 161, Pg::Always, Tab, 0.105, 0.72, 0.03, 0.03, 16, "", ctl::mag_compass_final_pitch_invert_cb),
    btn(MG, 162, Pg::Always, Tab, 0.105, 0.64, 0.03, 0.03, 16, "", ctl::mag_compass_final_roll_invert_cb),
    box(MG, 163, Pg::Always, Text, 0.73, 1.1, 5, 0.03, 0.035, "", ctl::orientation_scene_QM_compass_offset_tb),
    box(MG, 164, Pg::Always, Text, 0.83, 0.63, 5, 0.03, 0.035, "", ctl::heading_heave_1g_correction_tb),
    btn(MG, 165, Pg::Always, Check, 0.78, 0.72, 0.03, 0.03, 0, "", ctl::heading_heave_1g_correction_cb),
    btn(IO, 166, Pg::Always, Tab, -1.9, 1.2, 0.1, 0.03, 14, "Input", none),
    btn(IO, 167, Pg::Always, Tab, -1.65, 1.2, 0.1, 0.03, 14, "Output", none),
    btn(IO, 168, Pg::Always, Tab, -1.3, 1.2, 0.2, 0.03, 14, "What to save", none),
    btn(IO, 169, Pg::InputTab, Push, -1.63, 1.1, 0.35, 0.03, 0, "Load TDO file", ctl::load_tdo_data_button),
    btn(IO, 170, Pg::InputTab, Push, -1.63, 1.02, 0.35, 0.03, 0, "Load audio file", ctl::select_audio_file_button),
    btn(IO, 171, Pg::InputTab, Inert, -1.63, 0.94, 0.35, 0.03, 0, "View logging params", none),
    btn(IO, 172, Pg::InputTab, Push, -1.63, 0.86, 0.35, 0.03, 0, "Load Global Marked Evs", ctl::load_global_marked_events_button),
    btn(IO, 173, Pg::InputTab, Push, -1.63, 0.78, 0.35, 0.03, 0, "Load Global Rotation Mx", ctl::load_global_rotation_button),
    btn(IO, 174, Pg::InputTab, Push, -1.63, 0.7, 0.35, 0.03, 0, "Load Global Bitwise Mx", ctl::load_global_bitwise_matrix_button),
    btn(IO, 175, Pg::OutputTab, Push, -0.42, 0.78, 0.4, 0.03, 0, "Save data (current split)", ctl::save_data_button),
    btn(IO, 176, Pg::OutputTab, Push, 0.93, 1.02, 0.48, 0.03, 0, "Export Global Marked Events", ctl::export_global_marked_events_button),
    btn(IO, 177, Pg::OutputTab, Push, 0.93, 0.94, 0.48, 0.03, 0, "Export Time/Date/Offsets (.tdo)", ctl::tdo_export_file),
    btn(IO, 178, Pg::OutputTab, Push, 0.93, 0.86, 0.48, 0.03, 0, "Export Global Rotation Matrix", ctl::export_global_rotation_matrix_button),
    btn(IO, 179, Pg::OutputTab, Push, 0.98, 0.78, 0.53, 0.03, 0, "Export Global Bitwise channel data", ctl::export_global_bitwise_matrix_button),
    btn(IO, 180, Pg::OutputTab, Push, 0.98, 0.7, 0.53, 0.03, 0, "Export per minute stats whole file", ctl::all_file_stats),
};
// clang-format on

static_assert(sizeof(widgets) / sizeof(widgets[0]) == panel_widget_count);

// Runs at compile time and rejects a gap, a repeat or a misplaced row. `panel_widget` finds a
// widget by index alone, so without this check a row inserted in the middle would make it return
// the wrong widget.
constexpr bool numbered_in_order() {
    for (int k = 0; k < panel_widget_count; ++k)
        if (widgets[k].number != k + 1) return false;
    return true;
}
static_assert(numbered_in_order(), "widget k sits at index k - 1");

// The order of the rows is the order of the buttons from left to right: `corner_centre_x` takes an
// index into this array and `corner_button_at` returns one.
constexpr CornerCell corners[] = {
    {CornerButton::FullView, "which_3d_bkgd2_ready", "F", "Full view"},
    {CornerButton::Traces, "which_3d_bkgd3_ready", "T", "Show 2D traces (right: 1/3 height, Ctrl + right: dynamic sizing)"},
    {CornerButton::ScreenCapture, "which_3d_bkgd4_ready", "C", "Capture screen"},
    {CornerButton::Designer, "which_3d_bkgd5_ready", "D", "Colour map designer"},
    {CornerButton::Help, "which_3d_bkgd6_ready", "?", "Help"},
    {CornerButton::CursorColour, "which_3d_bkgd7_ready", "K", "Text colour (Ctrl: show cursor)"},
    {CornerButton::Background, "which_3d_bkgd_ready", "B", "Background"},
    {CornerButton::PieCharts, "which_3d_bkgd_pie_chart_ready", "P", "Marked Events pie charts"},
    {CornerButton::MagCorrection, "which_3d_bkgd_mag_corr_ready", "M",
     "Magnetometer correction selection (Ctrl: undo corrections, Shift: clip lines)"},
    {CornerButton::SmoothedSphere1, "which_3d_bkgd2b_ready", "S1", "First smoothed sphere"},
    {CornerButton::SmoothedSphere2, "which_3d_bkgd2c_ready", "S2", "Second smoothed sphere"},
};
// `corner_button_at` counts up to `corner_button_count` without looking at the rows, so the two
// have to agree.
static_assert(sizeof(corners) / sizeof(corners[0]) == corner_button_count);

}  // namespace

const char* panel_name(Panel p) {
    switch (p) {
        case Panel::MarkedEvents: return "marked events";
        case Panel::Bookmarks: return "bookmarks";
        case Panel::BatchStop: return "batch stop";
        case Panel::Differentials: return "differentials";
        case Panel::DateTime: return "date and time";
        case Panel::InputOutput: return "input and output";
        case Panel::MagOffsets: return "magnetometer offsets";
        case Panel::BehaviourBuilder: return "behaviour builder";
    }
    return "?";
}

// The selected tabs are told by their widget numbers: 44, 45 and 46 are the bookmark panel's tab
// rows in the table, and 166, 167 and 168 those of the input and output panel. Renumbering these
// rows needs the same change here.
bool widget_page_shown(WidgetPage page, const PanelPages& p) {
    switch (page) {
        case WidgetPage::Always: return true;
        case WidgetPage::BookmarksTab: return p.bookmark_tab == 44;
        case WidgetPage::CategoriesTab: return p.bookmark_tab == 45;
        case WidgetPage::MultisessionTab: return p.bookmark_tab == 46;
        // The two differentials pages hang on one flag, so exactly one of them is shown at a time.
        case WidgetPage::Channels: return !p.turning_points;
        case WidgetPage::TurningPoints: return p.turning_points;
        case WidgetPage::InputTab: return p.io_tab == 166;
        case WidgetPage::OutputTab: return p.io_tab == 167;
        case WidgetPage::SaveTab: return p.io_tab == 168;
        // These two pages lie inside the save tab, so a `save_mode` still set from earlier shows
        // nothing while another tab is selected.
        case WidgetPage::SaveEventRange: return p.io_tab == 168 && p.save_mode == 1;
        case WidgetPage::SaveSplitList: return p.io_tab == 168 && p.save_mode == 2;
    }
    return false;
}

std::span<const PanelWidget> panel_widgets() { return widgets; }

// Needs a number from 1 to `panel_widget_count`. `panel_widget_at` returns 0 for no widget, which
// the caller has to sort out before asking here.
const PanelWidget& panel_widget(int number) { return widgets[number - 1]; }

// Takes (x, y) as the lower left corner and counts the edges as outside: with x 0 and two cells of
// 0.024, an sx of 0.047 hits and 0.048 misses.
bool boxlimitscheck(double sx, double sy, double x, double y, double char_w, int chars, double height) {
    return x < sx && sx < x + chars * char_w && y < sy && sy < y + height;
}

namespace {

// The pointer at pixel (mx, my) in scene units, as the control-button test maps it.
ScenePoint pointer_scene(int W, int H, int mx, int my) {
    // The view is three scene units high, so a third of its pixel height is one unit. On a 1366 x
    // 768 view that is 256 pixels, and pixel (0, 0) maps to about (-2.67, 1.5). Pixel rows count
    // downwards and scene y upwards, hence the minus sign below.
    const double third = static_cast<double>(H > 0 ? H : 1) / 3.0;
    return {(mx - W * 0.5) / third, -(my - H * 0.5) / third};
}

// The stroke font's glyph: 21 units across per 30 up.
constexpr double glyph_aspect = 21.0 / 30.0;

// Everything panel p draws on any of its pages (widgets, captions and the backdrop's margin
// around them), layout units.
constexpr double backdrop_margin = 0.04;
// Pages are left out of account on purpose of the frame: it then depends on the panel and the view
// size alone, and the tabs stay where they are when a press changes the page.
WidgetRect panel_extent(Panel p) {
    // Starts inside out, so the first rectangle added sets all four sides and a panel that adds
    // none can still be told by x0 > x1.
    WidgetRect e{1e9, 1e9, -1e9, -1e9};
    auto add = [&e](double x0, double y0, double x1, double y1) {
        e = {std::min(e.x0, x0), std::min(e.y0, y0), std::max(e.x1, x1), std::max(e.y1, y1)};
    };
    for (const PanelWidget& w : widgets) {
        if (w.panel != p || !w.placed) continue;
        const WidgetRect r = panel_widget_layout_rect(w);
        add(r.x0, r.y0, r.x1, r.y1);
        const CaptionPlace c = panel_caption_place(w);
        if (c.height > 0) add(c.x, c.y, c.x + c.width, c.y + c.height);
    }
    // The batch stop panel comes out here, as both of its rows are unplaced. `panel_frame` answers
    // an empty extent with the default frame.
    if (e.x0 > e.x1) return {0, 0, 0, 0};
    return {e.x0 - backdrop_margin, e.y0 - backdrop_margin, e.x1 + backdrop_margin, e.y1 + backdrop_margin};
}

// One axis of a panel's frame: the extent [lo, hi] grown k times about `natural` (which stays put
// when the grown panel fits there), then moved by the least amount that brings it inside
// [room_lo, room_hi]; returned as the anchor a of a + k (l - a).
double placed_anchor(double lo, double hi, double natural, double k, double room_lo, double room_hi) {
    // With an extent of -1 to 1 about 0, k 1.5 and room from -2 to 1.2, the grown extent is -1.5
    // to 1.5 and has to move by -0.3. The anchor becomes 0 - 0.3 / (1 - 1.5) = 0.6, which puts the
    // ends at -1.8 and 1.2.
    const double g_lo = natural + k * (lo - natural), g_hi = natural + k * (hi - natural);
    double shift = 0;
    if (g_hi > room_hi) shift = room_hi - g_hi;
    // Tested after the upper end, so the lower end has the last word if the extent is longer than
    // the room.
    if (g_lo + shift < room_lo) shift = room_lo - g_lo;
    // a + k (l - a) = natural + k (l - natural) + shift  =>  a = natural + shift / (1 - k). At
    // scale 1 the layout stands as laid out (it was laid out inside the view).
    if (std::abs(1.0 - k) < 1e-9) return natural;
    // The formula also holds for k below 1, when a panel is shrunk to fit; the divisor then turns
    // positive.
    return natural + shift / (1.0 - k);
}

}  // namespace

WidgetRect panel_widget_layout_rect(const PanelWidget& w) {
    // A box lower than `panel_box_least_height` is grown to that height about its middle, so that
    // it moves neither up nor down: one at y 1.2 with height 0.035 stays centred on 1.2175. Hit
    // test, caption and extent take the box from here, which keeps them in step with each other.
    if (w.box) {
        const double h = std::max(w.height, panel_box_least_height);
        const double mid = w.y + w.height * 0.5;
        return {w.x, mid - h * 0.5, w.x + w.chars * w.char_w, mid + h * 0.5};
    }
    return {w.x - w.hw, w.y - w.hh, w.x + w.hw, w.y + w.hh};
}

double panel_text_width(std::size_t chars, double height) {
    return static_cast<double>(chars) * glyph_aspect * height;
}

// Works in layout units, with the place being the lower left corner of the text. An empty caption
// or an unplaced widget gives a default place, which `panel_extent` leaves out by its height.
CaptionPlace panel_caption_place(const PanelWidget& w) {
    const std::size_t n = std::char_traits<char>::length(w.caption);
    if (n == 0 || !w.placed) return {};
    const WidgetRect r = panel_widget_layout_rect(w);
    const double h = panel_text_height, tw = panel_text_width(n, h);
    // A box keeps its inside for its own text, so the caption stands just above the top edge,
    // measured after the box has been grown to its least height.
    if (w.box) return {r.x0, r.y1 + 0.01, h, tw};
    const double y = w.y - h / 2;
    // A caption that fits is centred on the button, and a longer one goes to its right. Widget 36
    // is 0.06 wide with nine characters, which would fit only at a text height below about 0.0095.
    // The choice is made in layout units, so it does not change with the size of the view.
    if (tw <= r.x1 - r.x0) return {w.x - tw / 2, y, h, tw};
    return {r.x1 + 0.02, y, h, tw};
}

CellFrame panel_frame(Panel p, int W, int H) {
    // Worked out once, on the first call: the table is constant, and only the view size differs
    // from call to call. The array is indexed by the enum value, so the values of `Panel` have to
    // run from 0 to `panel_count` - 1.
    static const auto extents = [] {
        std::array<WidgetRect, panel_count> e{};
        for (int k = 0; k < panel_count; ++k) e[static_cast<std::size_t>(k)] = panel_extent(static_cast<Panel>(k));
        return e;
    }();
    const WidgetRect e = extents[static_cast<std::size_t>(p)];
    // An empty extent would mean a division by zero further down; the default frame leaves layout
    // units as they are.
    if (e.x1 <= e.x0 || e.y1 <= e.y0) return {};
    H = std::max(H, 1);
    // Half the view's width in scene units, about 2.67 on a 1366 x 768 view.
    const double R = 1.5 * static_cast<double>(W) / H;
    // The room: below the corner row, above the time strip at the foot of the view, right of the
    // trace-control cell at the left edge and left of the bar at the right edge (grown as the bar
    // grows for its own smallest label).
    constexpr double gap = 0.01;
    // The bar's width is the furthest reach, hw - x, among the cells placed from the right edge.
    // The smallest label is searched over all the bar's cells and starts at 1, above the 0.04 that
    // a label is limited to.
    double bar_width = 0, bar_text = 1;
    for (const HitCell& c : hit_cells(CellPage::Bar)) {
        if (c.from_right) bar_width = std::max(bar_width, c.hw - c.x);
        // A label counts as 1.2 times the cell's half height, up to 0.04: half heights of 0.03 and
        // 0.05 give 0.036 and 0.04.
        bar_text = std::min(bar_text, std::min(c.hh * 1.2, 0.04));
    }
    const double room_x0 = -R + 0.14, room_x1 = R - bar_width * cell_scale(bar_text, H) - gap;
    // The upper limit is the lower edge of the corner row as drawn. That row grows on a small
    // view, so the room for the panel shrinks just when its text needs to grow.
    const double room_y0 = -1.44, room_y1 = corner_centre_y(W, H) - corner_drawn_half(W, H) - gap;
    // The growth that makes the panel's text readable, cut back when the panel would become higher
    // than the room. The result can fall below 1, and the panel is then drawn smaller than laid
    // out.
    const double ky = std::min(cell_scale(panel_text_height, H), (room_y1 - room_y0) / (e.y1 - e.y0));
    // Never above ky, so the text may be narrowed but not stretched: with a room of 4, an extent
    // of 2.5 and ky 2, kx becomes 1.6.
    const double kx = std::min(ky, (room_x1 - room_x0) / (e.x1 - e.x0));
    // A panel keeps its top where it was laid out and grows down; across it grows about its middle.
    return {placed_anchor(e.x0, e.x1, (e.x0 + e.x1) / 2, kx, room_x0, room_x1),
            placed_anchor(e.y0, e.y1, e.y1, ky, room_y0, room_y1), kx, ky};
}

// Tests the place alone. Whether the widget's page is selected is a separate question, which
// `panel_widget_at` puts to `panel_widget_shown` first.
bool panel_widget_hit(const PanelWidget& w, int W, int H, int mx, int my) {
    if (!w.placed) return false;
    const CellFrame f = panel_frame(w.panel, W, H);
    const ScenePoint s = pointer_scene(W, H, mx, my);
    const double lx = f.lx(s.x), ly = f.ly(s.y);
    const WidgetRect r = panel_widget_layout_rect(w);
    // The height comes from the rectangle and not from `w.height`, so the part added to reach the
    // least height can be hit too.
    if (w.box) return boxlimitscheck(lx, ly, r.x0, r.y0, w.char_w, w.chars, r.y1 - r.y0);
    return std::abs(lx - w.x) < w.hw && std::abs(ly - w.y) < w.hh;
}

// Takes no account of whether the panel itself is open; the caller has to know that.
bool panel_widget_shown(const PanelWidget& w, const PanelPages& pages) {
    return w.placed && widget_page_shown(w.page, pages);
}

// Goes through the table twice, first for the widgets that act and then for the `Inert` ones;
// within a pass the lower number wins. On the bookmarks page, layout point (-1.3, 0.4) lies in
// both widget 63, which is `Inert`, and widget 70, and the answer is 70. The result 0 can stand
// for none because the numbers start at 1.
int panel_widget_at(Panel p, const PanelPages& pages, int W, int H, int mx, int my) {
    // A widget that acts comes before a caption or list drawn under it (the size field of the
    // bookmark page lies partly over the delete-action list).
    for (const bool inert : {false, true})
        for (const PanelWidget& w : widgets)
            if (w.panel == p && (w.pattern == WidgetPattern::Inert) == inert && panel_widget_shown(w, pages) &&
                panel_widget_hit(w, W, H, mx, my))
                return w.number;
    return 0;
}

// Mapping two opposite corners is enough, since the frame scales and moves each axis on its own.
WidgetRect panel_widget_rect(const PanelWidget& w, int W, int H) {
    const CellFrame f = panel_frame(w.panel, W, H);
    const WidgetRect r = panel_widget_layout_rect(w);
    return {f.x(r.x0), f.y(r.y0), f.x(r.x1), f.y(r.y1)};
}

// Goes through the rectangle because (x, y) is the centre of a button but the lower left corner of
// a box.
WidgetCentre panel_widget_centre(const PanelWidget& w, int W, int H) {
    const WidgetRect r = panel_widget_rect(w, W, H);
    return {(r.x0 + r.x1) * 0.5, (r.y0 + r.y1) * 0.5};
}

std::span<const CornerCell> corner_cells() { return corners; }

// Anchored at the view's top left corner, so the row grows to the right and down and stays in its
// corner. Unlike `panel_frame` it uses one factor for both axes and does not limit it to the room.
CellFrame corner_frame(int W, int H) {
    const double k = cell_scale(corner_label_height, H);
    return {-1.5 * static_cast<double>(W) / static_cast<double>(H > 0 ? H : 1), 1.5, k, k};
}

// Button k counts from 0 and sits 0.08 (k + 1) layout units from the left edge. On a square view,
// button 2 stands at -1.5 + 0.24 = -1.26 at scale 1 and at -1.02 at scale 2.
double corner_centre_x(int k, int W, int H) {
    const CellFrame f = corner_frame(W, H);
    return f.x(f.ax + 0.08 + 0.08 * k);
}

// The row's centre lies 0.08 layout units below the top edge: y is 1.42 at scale 1 and 1.34 at
// scale 2.
double corner_centre_y(int W, int H) { return corner_frame(W, H).y(1.5 - 0.08); }

// Half a button's drawn size in scene units. Reading ky is enough for both directions, as the
// corner frame has equal factors.
double corner_drawn_half(int W, int H) { return corner_half_size * corner_frame(W, H).ky; }

int corner_button_at(int W, int H, int mx, int my) {
    const CellFrame f = corner_frame(W, H);
    const ScenePoint s = pointer_scene(W, H, mx, my);
    // x is taken from the anchor because the buttons are spaced from the left edge, whose place
    // changes with the view's shape. The top edge is at 1.5 on any view, so y needs no such step.
    const double lx = f.lx(s.x) - f.ax, ly = f.ly(s.y);
    for (int k = 0; k < corner_button_count; ++k)
        if (std::abs(lx - (0.08 + 0.08 * k)) < corner_half_size && std::abs(ly - (1.5 - 0.08)) < corner_half_size)
            return k;
    // Here 0 is the first button, so none is -1, unlike the 0 of `panel_widget_at`.
    return -1;
}

}  // namespace vekt
