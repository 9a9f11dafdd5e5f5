#include "app/view/panel_actions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/channels/channel_settings.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "controls/control_access.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

PanelState& ps(Workbench& wb) { return wb.interaction().panels; }
const PanelState& ps(const Workbench& wb) { return wb.interaction().panels; }

// The bar's panel buttons and the panel each opens; the state byte of the bar's record, or -1
// for the date-and-time panel, whose flag is its own.
struct BarPanel {
    ViewAction button;
    Panel panel;
    int state_byte;
};
constexpr BarPanel bar_panels[] = {
    {ViewAction::MagOffsetsPanel, Panel::MagOffsets, 8},
    {ViewAction::InputOutputPanel, Panel::InputOutput, 10},
    {ViewAction::DifferentialsPanel, Panel::Differentials, 11},
    {ViewAction::BookmarkPanel, Panel::Bookmarks, 13},
    {ViewAction::MarkedEventsPanel, Panel::MarkedEvents, 15},
    {ViewAction::BehaviourBuilderPanel, Panel::BehaviourBuilder, 17},
    {ViewAction::DateTimePanel, Panel::DateTime, -1},
};

void heading_apply(Workbench& wb) { calculate_magnetic_heading(wb); }

// "Correct time/date" closes its panel once the time is set.
void close_date_time_panel(Workbench& wb) { ps(wb).which_3d_show_date_time_controls = false; }

// Widget number -> the window control it stands for (and what runs besides). Widgets missing
// here have no control: their press changes only their own state, when their pattern has one.
constexpr PanelActionRow action_rows[] = {
    // Marked events.
    {1, ctl::expression_build_clear_all_marked_events_value_tb, nullptr},
    {2, ctl::expression_build_clear_all_marked_events_value_button, nullptr},
    {3, ctl::expression_build_clear_marked_events_value_tb, nullptr},
    {4, ctl::expression_build_clear_marked_events_value_button, nullptr},
    {5, ctl::expression_build_clear_marked_events_button, nullptr},
    {6, ctl::clear_me_white_lines_proximity_button, nullptr},
    {7, ctl::clear_me_white_lines_proximity_less_button, nullptr},
    {8, ctl::clear_me_white_lines_proximity_greater_button, nullptr},
    {9, ctl::clear_me_white_lines_proximity_tb, nullptr},
    {10, ctl::clear_me_white_lines_proximity_me_val_tb, nullptr},
    {11, ctl::clear_me_whole_file_proximity_button, nullptr},
    {12, ctl::clear_me_whole_file_proximity_less_button, nullptr},
    {13, ctl::clear_me_whole_file_proximity_greater_button, nullptr},
    {14, ctl::clear_me_whole_file_proximity_tb, nullptr},
    {15, ctl::clear_me_whole_file_proximity_me_val_tb, nullptr},
    {16, ctl::mark_global_events_xyz_button, nullptr},
    {17, ctl::mark_global_events_xyz_tbx, nullptr},
    {18, ctl::mark_global_events_xyz_tby, nullptr},
    {19, ctl::mark_global_events_xyz_tbz, nullptr},
    {20, ctl::expression_build_marked_events_merge_button, nullptr},
    {21, ctl::expression_build_marked_events_merge_tb, nullptr},
    {22, ctl::expression_build_marked_events_category_value_tb, nullptr},
    {23, ctl::bitwise_send_me_button, nullptr},
    {24, ctl::bitwise_marked_event_tb, nullptr},
    {25, ctl::bitwise_send_val_tb, nullptr},
    {26, ctl::bitwise_send_merge_cb, nullptr},
    {27, ctl::expression_build_marked_events_colours_button, nullptr},
    {28, ctl::show_marked_events_names_button, nullptr},
    {29, ctl::expression_build_clear_all_marked_events_button, nullptr},
    {30, ctl::button36, nullptr},
    // Bookmarks.
    {32, ctl::bookmark_initialise_multisession_button, nullptr},
    {33, ctl::bookmark_multisession_save_button, nullptr},
    {34, ctl::bookmark_multisession_save_category_button, nullptr},
    {47, ctl::bookmark_export_stop, nullptr},
    {48, ctl::bookmark_export_start, nullptr},
    {49, ctl::bookmarks_mark_events_first_nine_button, nullptr},
    {50, ctl::copy_me_labels_to_bookmark_categories_button, nullptr},
    {51, ctl::autocreate_bookmarks_from_ME_all_btw_white_lines_button, nullptr},
    {52, ctl::autocreate_bookmarks_from_ME_whole_file_button, nullptr},
    {53, ctl::autocreate_bookmarks_from_ME_split_button, nullptr},
    {55, ctl::autocreate_bookmarks_from_ME_value_n_btw_white_lines_button, nullptr},
    {56, ctl::bookmarks_autocreate_go_button, nullptr},
    {57, ctl::bookmarks_autocreate_hours_combo, nullptr},
    {58, ctl::bookmarks_mark_events_category_button, nullptr},
    {62, ctl::bookmark_category_set_button, nullptr},
    {65, ctl::delete_bookmark_do_action_button, nullptr},
    {66, ctl::load_save_bookmark_do_action_button, nullptr},
    {70, ctl::bookmark_delete_less_size_tb, nullptr},
    {71, ctl::colour_2D_by_category_cb, nullptr},
    {72, ctl::bookmarks_convert_category_to_me_button, nullptr},
    {73, ctl::bookmarks_me_value_tb, nullptr},
    {74, ctl::go_to_bookmark_split_button, nullptr},
    // Differentials.
    {82, ctl::diffs_turning_points_pos_cb, nullptr},
    {83, ctl::diffs_turning_points_neg_cb, nullptr},
    {84, ctl::diffs_turning_points_mark_events_cb, nullptr},
    {85, ctl::diffs_turning_points_fix_max_cb, nullptr},
    {86, std::nullopt, nullptr},  // the gap histogram switch is the widget's own state
    {91, ctl::diffs_turning_points_bookmark_button, nullptr},
    {92, ctl::turning_points_convert_button, nullptr},
    {99, ctl::differential_channels_add_button, nullptr},
    {100, ctl::differential_channels_process_button, nullptr},
    {101, ctl::differential_channels_clear_button, nullptr},
    {102, ctl::differentials_live_range_tb, nullptr},
    {105, ctl::differential_channels_process_button, nullptr},
    {106, ctl::differential_channels_coeffs_button, nullptr},
    // Date and time.
    {150, ctl::set_start_date_button, close_date_time_panel},
    // Input and output.
    {109, ctl::set_working_directory_button, nullptr},
    {126, ctl::save_total_event_start_tb_set_button, nullptr},
    {127, ctl::save_total_event_stop_tb_set_button, nullptr},
    {128, ctl::save_total_event_button, nullptr},
    {132, ctl::export_all_data, nullptr},
    {169, ctl::load_tdo_data_button, nullptr},
    {170, ctl::select_audio_file_button, nullptr},
    {172, ctl::load_global_marked_events_button, nullptr},
    {173, ctl::load_global_rotation_button, nullptr},
    {174, ctl::load_global_bitwise_matrix_button, nullptr},
    {175, ctl::save_data_button, nullptr},
    {176, ctl::export_global_marked_events_button, nullptr},
    {177, ctl::tdo_export_file, nullptr},
    {178, ctl::export_global_rotation_matrix_button, nullptr},
    {179, ctl::export_global_bitwise_matrix_button, nullptr},
    {180, ctl::all_file_stats, nullptr},
    // Magnetometer offsets and heading.
    {133, ctl::geomag_offset_x_tb, nullptr},
    {134, ctl::geomag_offset_y_tb, nullptr},
    {135, ctl::geomag_offset_z_tb, nullptr},
    {136, ctl::geomag_offset_set_button, nullptr},
    {137, ctl::apply_ellipsoid_values_button, nullptr},
    {138, ctl::Compass_offset_set_button, nullptr},
    {149, std::nullopt, heading_apply},
    {156, ctl::compass_1_neg_button, nullptr},
    {157, ctl::compass_2_neg_button, nullptr},
    {158, ctl::compass_3_neg_button, nullptr},
    {159, ctl::compass_4_neg_button, nullptr},
    {160, ctl::compass_5_neg_button, nullptr},
    {161, ctl::mag_compass_final_pitch_invert_cb, nullptr},
    {162, ctl::mag_compass_final_roll_invert_cb, nullptr},
    {163, ctl::orientation_scene_QM_compass_offset_tb, nullptr},
    {164, ctl::heading_heave_1g_correction_tb, nullptr},
    {165, ctl::heading_heave_1g_correction_cb, nullptr},
};

const ControlDef* control_of(const Workbench& wb, const PanelActionRow* r) {
    if (r == nullptr || !r->control) return nullptr;
    return &wb.controls.table().rows()[static_cast<std::size_t>(declared_control(wb.controls, r->control->name()))];
}

void run(Workbench& wb, const Handler& h) {
    if (h) h(wb);
}

// A check box of the window follows the widget's state, and its own handler runs as a tick by
// hand would run it.
void tick(Workbench& wb, int number, bool on) {
    const ControlDef* d = control_of(wb, panel_action_row(number));
    if (d == nullptr || (d->kind != ControlKind::CheckBox && d->kind != ControlKind::RadioButton)) return;
    if (wb.controls.checked(d->name) == on) return;
    wb.controls.set_checked(d->name, on);
    run(wb, d->on_change);
}

void click(Workbench& wb, int number) {
    const PanelActionRow* r = panel_action_row(number);
    const ControlDef* d = control_of(wb, r);
    if (d != nullptr && d->kind == ControlKind::Button) run(wb, d->on_click);
    if (r != nullptr && r->extra != nullptr) r->extra(wb);
}

void end_editing(PanelState& p) {
    for (PanelWidgetState& w : p.w) w.editing = 0;
}

// What a text field shows of its window control when it is not being typed in: a text box's
// text, or for a drop-down list (the minutes per auto-created bookmark, whose entry k holds k + 1)
// the chosen entry counted from 1. None for a field that stands for neither.
std::optional<std::string> control_shown(const Workbench& wb, const ControlDef* d) {
    if (d == nullptr) return std::nullopt;
    if (d->kind == ControlKind::TextBox) return wb.controls.text(d->name);
    if (d->kind == ControlKind::ComboBox) {
        const int s = wb.controls.selected(d->name);
        return s < 0 ? std::string() : std::to_string(s + 1);
    }
    return std::nullopt;
}

// The export range counts bookmarks from 1 to the number in the table; an empty table keeps 1,
// so the range never reads 1..0.
int bookmark_range_top(const Workbench& wb) {
    return static_cast<int>(std::clamp<std::size_t>(wb.bookmarks.table.size(), 1, 999999));
}
int minutes_top(const Workbench&) { return 60; }     // the minutes list holds 1 to 60
int size_top(const Workbench&) { return 999999; }   // six digits of samples

// Text fields holding a whole number within 1..top. Typing changes only the field; Enter reads the
// text as a whole number, limits it and writes it to the window control and back to the field, so
// a half-typed or out-of-range number never reaches what the actions read.
struct BoundedField {
    int number;
    int (*top)(const Workbench& wb);
};
constexpr BoundedField bounded_fields[] = {
    {47, bookmark_range_top},  // export "to"
    {48, bookmark_range_top},  // export "from"
    {57, minutes_top},         // minutes per auto-created bookmark
    {70, size_top},            // the size below which "Delete bookmarks < size" deletes
};

const BoundedField* bounded_field(int number) {
    for (const BoundedField& f : bounded_fields)
        if (f.number == number) return &f;
    return nullptr;
}

// Enter on a bounded field: an unreadable text counts as 0, a fraction is cut to its whole part.
void commit_bounded(Workbench& wb, const BoundedField& f) {
    PanelWidgetState& w = ps(wb).w[static_cast<std::size_t>(f.number)];
    const double typed = parse_double_or(w.text, 0.0);
    const double whole = std::isnan(typed) ? 0.0 : std::trunc(typed);
    const int v = static_cast<int>(std::clamp(whole, 1.0, static_cast<double>(f.top(wb))));
    w.text = std::to_string(v);
    w.value = v;
    const ControlDef* d = control_of(wb, panel_action_row(f.number));
    if (d == nullptr) return;
    if (d->kind == ControlKind::TextBox) wb.controls.set_text(d->name, w.text);
    else if (d->kind == ControlKind::ComboBox) wb.controls.set_selected(d->name, v - 1);
    else return;
    run(wb, d->on_change);
}

// The text field's window box takes the text, and its own handler runs as typing by hand would
// (a bounded field waits for Enter).
void write_text(Workbench& wb, int number) {
    PanelWidgetState& w = ps(wb).w[static_cast<std::size_t>(number)];
    w.value = parse_double_or(w.text, 0.0);
    if (bounded_field(number) != nullptr) return;
    const ControlDef* d = control_of(wb, panel_action_row(number));
    if (d == nullptr || d->kind != ControlKind::TextBox) return;
    wb.controls.set_text(d->name, w.text);
    run(wb, d->on_change);
}

// Selects (or deselects) widget n of a group: the others of its group are cleared.
void select_in_group(Workbench& wb, const PanelWidget& w, bool on) {
    PanelState& p = ps(wb);
    for (const PanelWidget& o : panel_widgets()) {
        if (o.panel != w.panel || o.group != w.group || o.number == w.number) continue;
        p.w[static_cast<std::size_t>(o.number)].state = 0;
        tick(wb, o.number, false);
    }
    p.w[static_cast<std::size_t>(w.number)].state = on ? 1 : 0;
    tick(wb, w.number, on);
}

bool press_widget(Workbench& wb, const PanelWidget& w) {
    PanelState& p = ps(wb);
    PanelWidgetState& st = p.w[static_cast<std::size_t>(w.number)];
    switch (w.pattern) {
        case WidgetPattern::PushButton:
            if (!panel_widget_has_action(wb, w)) return false;
            click(wb, w.number);
            break;
        case WidgetPattern::CheckButton:
            st.state = st.state ? 0 : 1;
            tick(wb, w.number, st.state != 0);
            click(wb, w.number);
            break;
        case WidgetPattern::Choice:
            select_in_group(wb, w, true);
            click(wb, w.number);
            break;
        case WidgetPattern::Tab:
            select_in_group(wb, w, st.state == 0);
            click(wb, w.number);
            break;
        case WidgetPattern::TextField: {
            const bool on = st.editing == 0;
            end_editing(p);
            st.editing = on ? 1 : 0;
            if (on) {
                // Editing starts from what the window's box holds now.
                if (auto shown = control_shown(wb, control_of(wb, panel_action_row(w.number)))) st.text = std::move(*shown);
            }
            break;
        }
        case WidgetPattern::SliderBar: st.state = st.state ? 0 : 1; break;
        case WidgetPattern::WheelNumber:
        case WidgetPattern::Inert: return false;
    }
    // The input and output panel's widgets leave no hover behind them.
    if (w.panel == Panel::InputOutput) st.hover = 0;
    return true;
}

void fire(Workbench& wb, ViewAction a) { wb.interaction().fired.push_back(a); }

void frame(Workbench& wb) {
    wb.requests.opengl_state_change = true;
    wb.vis.mouse_move = true;
}

// Nothing engaged any more: the traces take the pointer again when they are shown.
void release_engaged(Workbench& wb) {
    wb.vis.which_3d_engaged = 0;
    if (wb.traces.which_3d_show_2d_trace) wb.vis._2d_graphs_controllable = true;
    wb.interaction().menu.hovered = -1;
}

// The offset and ellipsoid boxes the magnetometer corrections are shown in.
constexpr ControlId mag_correction_boxes[] = {ctl::geomag_offset_x_tb,       ctl::geomag_offset_y_tb,
                                                ctl::geomag_offset_z_tb,       ctl::geomag_ellipsoid_maxx_tb,
                                                ctl::geomag_ellipsoid_maxy_tb, ctl::geomag_ellipsoid_maxz_tb};

// A corner button's action; false when it does not answer this button and these modifiers.
bool press_corner(Workbench& wb, CornerButton b, PressButton button, const Modifiers& m, int W, int H) {
    CornerState& c = ps(wb).corner;
    const bool left = button == PressButton::Left, right = button == PressButton::Right;
    switch (b) {
        case CornerButton::FullView:
            if (!left) return false;
            c.full_opengl = !c.full_opengl;
            run_step(c.full_opengl ? wb.loop.hooks.enter_full_view : wb.loop.hooks.leave_full_view, wb);
            wb.vis.full_opengl = c.full_opengl;
            return true;
        case CornerButton::Traces:
            if (right && !m.ctrl) {
                c._3d_2d_reduce_vertical_height_to_one_third = !c._3d_2d_reduce_vertical_height_to_one_third;
                return true;
            }
            if (right) {
                c.dynamic_window_sizing = !c.dynamic_window_sizing;
                if (c.dynamic_window_sizing) {
                    c.dynamic_width = W;
                    c.dynamic_height = H;
                }
                return true;
            }
            if (!left) return false;
            wb.traces.which_3d_show_2d_trace = !wb.traces.which_3d_show_2d_trace;
            wb.vis.trace_view.which_3d_show_2d_trace = wb.traces.which_3d_show_2d_trace;
            wb.vis.GLpersp = 0;
            if (wb.traces.which_3d_show_2d_trace) {
                release_engaged(wb);
                wb.vis._2d_graphs_controllable = true;
                wb.controls.set_checked(ctl::display_2d_traces_cb, false);
            }
            return true;
        case CornerButton::ScreenCapture:
            if (!left) return false;
            wb.vis.which_3d_enable_screen_capture = true;
            return true;
        case CornerButton::Designer:
            if (!left) return false;
            c.which_3d_enable_colourmap_designer = !c.which_3d_enable_colourmap_designer;
            release_engaged(wb);
            return true;
        case CornerButton::Help:
            if (!left) return false;
            c.which_3d_show_3d_help = !c.which_3d_show_3d_help;
            return true;
        case CornerButton::CursorColour:
            if (!left) return false;
            if (m.ctrl) c.show_3d_cursor = !c.show_3d_cursor;
            c.which_3d_text_colour_switch = (c.which_3d_text_colour_switch + 1) % 6;
            return true;
        case CornerButton::Background: {
            if (!left) return false;
            const int mode = (c.which_3d_bkgd_enabled + 1) % 4;
            c.which_3d_bkgd_enabled = mode;
            if (mode == 1) {
                c.which_3d_bkgd_enabled_first = true;
                c.which_3d_bkgd_intensity_first_val = 36;
            } else if (mode == 3) {
                c.background_colour_temp = c.which_3d_text_colour_switch;
                c.which_3d_text_colour_switch = 5;
            } else if (mode == 0) {
                c.which_3d_text_colour_switch = c.background_colour_temp;
            }
            return true;
        }
        case CornerButton::PieCharts:
            if (!left || m.ctrl) return false;
            c.show_marked_events_pie_charts = !c.show_marked_events_pie_charts;
            return true;
        case CornerButton::MagCorrection:
            if (!left) return false;
            if (m.ctrl && !m.shift && !m.alt) {
                const char* q = "Undo magnetometer corrections";
                if (wb.prompts().ask_yes_no(q, q) != Answer::Yes) return true;
                for (ControlId box : mag_correction_boxes)
                    wb.controls.set_text(box, "0");
                return true;
            }
            if (m.shift && !m.ctrl && !m.alt) {
                c.mag_clip_correct_line_vector_show = !c.mag_clip_correct_line_vector_show;
                return true;
            }
            if (m.ctrl || m.shift) return false;
            c.which_3d_mag_corr_bm_selection = !c.which_3d_mag_corr_bm_selection;
            release_engaged(wb);
            return true;
        case CornerButton::SmoothedSphere1:
        case CornerButton::SmoothedSphere2: {
            if (!left) return false;
            bool& on = c.smoothed_sphere[b == CornerButton::SmoothedSphere1 ? 0 : 1];
            on = !on;
            return true;
        }
    }
    return false;
}

// The boxes of the open panel show what their window boxes hold, except a field being typed in.
void refresh_texts(Workbench& wb, Panel panel) {
    PanelState& p = ps(wb);
    for (const PanelWidget& w : panel_widgets()) {
        if (w.panel != panel || !w.box) continue;
        PanelWidgetState& st = p.w[static_cast<std::size_t>(w.number)];
        if (st.editing) continue;
        std::optional<std::string> shown = control_shown(wb, control_of(wb, panel_action_row(w.number)));
        if (!shown) continue;
        st.text = std::move(*shown);
        st.value = parse_double_or(st.text, st.value);
    }
}

}  // namespace

std::span<const PanelActionRow> panel_action_rows() { return action_rows; }

const PanelActionRow* panel_action_row(int number) {
    for (const PanelActionRow& r : action_rows)
        if (r.number == number) return &r;
    return nullptr;
}

bool panel_widget_has_action(const Workbench& wb, const PanelWidget& w) {
    switch (w.pattern) {
        case WidgetPattern::WheelNumber:
        case WidgetPattern::Inert: return false;
        case WidgetPattern::PushButton: {
            const PanelActionRow* r = panel_action_row(w.number);
            const ControlDef* d = control_of(wb, r);
            return (d != nullptr && d->kind == ControlKind::Button && d->on_click) || (r != nullptr && r->extra != nullptr);
        }
        default: return true;
    }
}

std::optional<Panel> open_panel(const Workbench& wb) {
    const TraceViewState& tv = wb.vis.trace_view;
    for (const BarPanel& b : bar_panels) {
        const bool open = b.state_byte >= 0 ? tv.buttons[static_cast<std::size_t>(b.state_byte)] != 0
                                            : ps(wb).which_3d_show_date_time_controls;
        if (open) return b.panel;
    }
    return std::nullopt;
}

PanelPages panel_pages(const Workbench& wb) {
    const PanelState& p = ps(wb);
    PanelPages g;
    g.bookmark_tab = 0;
    for (int k : {44, 45, 46})
        if (p.w[static_cast<std::size_t>(k)].state) g.bookmark_tab = k;
    g.turning_points = p.w[95].state != 0;
    g.io_tab = 0;
    for (int k : {166, 167, 168})
        if (p.w[static_cast<std::size_t>(k)].state) g.io_tab = k;
    g.save_mode = std::clamp(static_cast<int>(p.w[112].value), 0, 2);
    return g;
}

void toggle_panel(Workbench& wb, ViewAction bar_button) {
    const auto it = std::ranges::find(bar_panels, bar_button, &BarPanel::button);
    if (it == std::end(bar_panels)) return;
    const std::optional<Panel> was = open_panel(wb);
    const bool open = !was || *was != it->panel;
    TraceViewState& tv = wb.vis.trace_view;
    PanelState& p = ps(wb);
    for (const BarPanel& b : bar_panels)
        if (b.state_byte >= 0) tv.buttons[static_cast<std::size_t>(b.state_byte)] = 0;
    p.which_3d_show_date_time_controls = false;
    if (!open) return;
    if (it->state_byte >= 0) tv.buttons[static_cast<std::size_t>(it->state_byte)] = 1;
    else p.which_3d_show_date_time_controls = true;
    end_editing(p);
    if (it->panel == Panel::InputOutput) {
        for (int k : {166, 167, 168}) p.w[static_cast<std::size_t>(k)].state = k == 166 ? 1 : 0;
    } else if (it->panel == Panel::Bookmarks) {
        // With none of its tabs chosen the bookmark panel opens on its first.
        if (!p.w[44].state && !p.w[45].state && !p.w[46].state) p.w[44].state = 1;
    } else if (it->panel == Panel::Differentials) {
        p.diff_list_pos = {0, 0, 0};
        p.diff_value_chooser = 0;
    }
}

void clear_panel_hover(Workbench& wb) {
    PanelState& p = ps(wb);
    if (p.hovered > 0) p.w[static_cast<std::size_t>(p.hovered)].hover = 0;
    p.hovered = 0;
    p.hovered_corner = -1;
}

void panel_hover(Workbench& wb, const PointerInput& in) {
    clear_panel_hover(wb);
    PanelState& p = ps(wb);
    p.hovered_corner = corner_button_at(in.W, in.H, in.px, in.py);
    // The panels lie beside the traces: they take the pointer only while the traces do.
    if (!wb.traces.which_3d_show_2d_trace || !wb.traces.enable_2d_trace_cb_val || wb.vis.which_3d_engaged != 0) return;
    const std::optional<Panel> open = open_panel(wb);
    if (!open) return;
    refresh_texts(wb, *open);
    p.hovered = panel_widget_at(*open, panel_pages(wb), in.W, in.H, in.px, in.py);
    if (p.hovered > 0) p.w[static_cast<std::size_t>(p.hovered)].hover = 1;
}

bool panel_press(Workbench& wb, const PointerInput& in, PressButton button) {
    PanelState& p = ps(wb);
    p.fired.clear();
    panel_hover(wb, in);
    if (p.hovered <= 0) return false;
    const PanelWidget& w = panel_widget(p.hovered);
    if (button == PressButton::Left && press_widget(wb, w)) {
        p.fired.push_back(w.number);
        fire(wb, ViewAction::PanelWidget);
    }
    frame(wb);
    return true;
}

bool panel_key(Workbench& wb, int key, Modifiers mods) {
    PanelState& p = ps(wb);
    int editing = 0;
    for (std::size_t k = 1; k < p.w.size(); ++k)
        if (p.w[k].editing) editing = static_cast<int>(k);
    if (editing == 0 || mods.ctrl || mods.alt) return false;
    PanelWidgetState& w = p.w[static_cast<std::size_t>(editing)];
    if (key == key_enter || key == key_keypad_enter || key == key_escape) {
        w.editing = 0;
        if (const BoundedField* f = bounded_field(editing)) {
            if (key != key_escape) {
                commit_bounded(wb, *f);
            } else if (auto shown = control_shown(wb, control_of(wb, panel_action_row(editing)))) {
                w.text = std::move(*shown);  // Escape drops what was typed
                w.value = parse_double_or(w.text, w.value);
            }
        }
    } else if (key == key_backspace) {
        if (!w.text.empty()) w.text.pop_back();
        write_text(wb, editing);
    } else if ((key >= '0' && key <= '9') || key == '-' || key == '.' || key == ' ' || (key >= 'A' && key <= 'Z')) {
        char c = static_cast<char>(key);
        if (c >= 'A' && c <= 'Z' && !mods.shift) c = static_cast<char>(c - 'A' + 'a');
        w.text.push_back(c);
        write_text(wb, editing);
    } else {
        return false;
    }
    frame(wb);
    return true;
}

bool corner_press(Workbench& wb, const PointerInput& in, PressButton button) {
    PanelState& p = ps(wb);
    p.fired_corners.clear();
    p.hovered_corner = corner_button_at(in.W, in.H, in.px, in.py);
    if (p.hovered_corner < 0) return false;
    const CornerButton b = corner_cells()[static_cast<std::size_t>(p.hovered_corner)].button;
    if (!press_corner(wb, b, button, in.mods, in.W, in.H)) return true;
    p.fired_corners.push_back(b);
    fire(wb, ViewAction::CornerButton);
    frame(wb);
    return true;
}

void background_fade_step(Workbench& wb) {
    CornerState& c = ps(wb).corner;
    if (!c.which_3d_bkgd_enabled_first) return;
    if (c.which_3d_bkgd_intensity_first_val > 2) {
        c.which_3d_bkgd_intensity_first_val -= 2;
        wb.requests.frame_due = true;
    }
    if (c.which_3d_bkgd_intensity_first_val < 3) c.which_3d_bkgd_enabled_first = false;
}

}  // namespace vekt
