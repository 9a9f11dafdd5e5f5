#include "app/view/panel_actions.h"

#include <algorithm>
#include <cmath>
#include <optional>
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

// What a press runs besides the window control's own handler, by widget number (the widget's
// control is its row of frame/panel_widgets.cpp). Only these few widgets do more.
using PanelStep = void (*)(Workbench& wb);
struct PanelExtra {
    int number;
    PanelStep run;
};
constexpr PanelExtra panel_extras[] = {
    {149, heading_apply},          // "Apply" of the heading: stands for no control of its own
    {150, close_date_time_panel},  // "Correct time/date"
};

PanelStep extra_of(int number) {
    for (const PanelExtra& x : panel_extras)
        if (x.number == number) return x.run;
    return nullptr;
}

// The window control's row for the widget, null when it stands for none.
const ControlDef* control_of(const Workbench& wb, int number) {
    const std::optional<ControlId>& c = panel_widget(number).control;
    if (!c) return nullptr;
    return &wb.controls.table().rows()[static_cast<std::size_t>(declared_control(wb.controls, c->name()))];
}

void run(Workbench& wb, const Handler& h) {
    if (h) h(wb);
}

// A check box of the window follows the widget's state, and its own handler runs as a tick by
// hand would run it.
void tick(Workbench& wb, int number, bool on) {
    const ControlDef* d = control_of(wb, number);
    if (d == nullptr || (d->kind != ControlKind::CheckBox && d->kind != ControlKind::RadioButton)) return;
    if (wb.controls.checked(d->name) == on) return;
    wb.controls.set_checked(d->name, on);
    run(wb, d->on_change);
}

void click(Workbench& wb, int number) {
    const ControlDef* d = control_of(wb, number);
    if (d != nullptr && d->kind == ControlKind::Button) run(wb, d->on_click);
    if (const PanelStep extra = extra_of(number)) extra(wb);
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
    const ControlDef* d = control_of(wb, f.number);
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
    const ControlDef* d = control_of(wb, number);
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
                if (auto shown = control_shown(wb, control_of(wb, w.number))) st.text = std::move(*shown);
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
        std::optional<std::string> shown = control_shown(wb, control_of(wb, w.number));
        if (!shown) continue;
        st.text = std::move(*shown);
        st.value = parse_double_or(st.text, st.value);
    }
}

}  // namespace

bool panel_widget_has_action(const Workbench& wb, const PanelWidget& w) {
    switch (w.pattern) {
        case WidgetPattern::WheelNumber:
        case WidgetPattern::Inert: return false;
        case WidgetPattern::PushButton: {
            const ControlDef* d = control_of(wb, w.number);
            return (d != nullptr && d->kind == ControlKind::Button && d->on_click) || extra_of(w.number) != nullptr;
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
            } else if (auto shown = control_shown(wb, control_of(wb, editing))) {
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
