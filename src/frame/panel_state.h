#pragma once
// State of the in-view control panels and the corner buttons: per widget its hover, state and
// editing bytes, its text and its value (which of them a widget uses follows its pattern,
// frame/panel_widgets.h), the date-and-time panel's flag and the corner buttons' switches. The
// panels' open states are bytes of the bar's record (`TraceViewState::buttons`).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/panel_widgets.h"

namespace vekt {

struct PanelWidgetState {
    std::uint8_t hover = 0;
    std::uint8_t state = 0;    // check buttons, tabs, slider bars: on
    std::uint8_t editing = 0;  // text fields: typed keys go here
    std::string text;          // text fields
    double value = 0;          // text fields (parsed), wheel numbers, slider bars
};

// The corner buttons' switches.
struct CornerState {
    bool full_opengl = false;
    bool show_3d_cursor = false;
    std::int32_t which_3d_text_colour_switch = 2;  // 0 .. 5
    std::int32_t background_colour_temp = 2;       // the text colour kept while the background is white
    std::int32_t which_3d_bkgd_enabled = 0;        // 0 .. 3
    bool which_3d_bkgd_enabled_first = false;       // the background's fade-in runs
    std::int32_t which_3d_bkgd_intensity_first_val = 0;
    bool which_3d_enable_colourmap_designer = false;
    bool which_3d_show_3d_help = false;
    bool show_marked_events_pie_charts = false;
    bool pie_full = false;
    bool pie_marked_events_stats = false;
    bool which_3d_colour_save_invert = false;
    bool _3d_2d_reduce_vertical_height_to_one_third = false;
    bool dynamic_window_sizing = false;
    std::int32_t dynamic_width = 0, dynamic_height = 0;
    bool which_3d_mag_corr_bm_selection = false;
    bool mag_clip_correct_line_vector_show = false;
    bool smoothed_sphere[2] = {false, false};
};

struct PanelState {
    // Widget k at index k; index 0 is unused.
    std::array<PanelWidgetState, panel_widget_count + 1> w{};
    bool which_3d_show_date_time_controls = false;
    std::int32_t hovered = 0;         // number of the widget under the pointer, 0 none
    std::int32_t hovered_corner = -1;  // corner button under the pointer, -1 none
    // The differentials panel: first shown row of each of its three lists and the value chooser.
    std::array<std::int32_t, 3> diff_list_pos{};
    std::int32_t diff_value_chooser = 0;
    CornerState corner;
    // What the last press fired: widget numbers, corner buttons.
    std::vector<std::int32_t> fired;
    std::vector<CornerButton> fired_corners;
};

}  // namespace vekt
