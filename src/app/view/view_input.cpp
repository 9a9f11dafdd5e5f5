#include "app/view/view_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "annotate/bookmark_table.h"
#include "app/annotate/bookmark_actions.h"
#include "app/annotate/bookmark_indicator.h"
#include "app/annotate/marked_events_actions.h"
#include "app/annotate/marked_event_shares.h"
#include "app/common/workbench.h"
#include "app/kinds/dr_panel_actions.h"
#include "app/kinds/track_menu_actions.h"
#include "app/kinds/cascade_actions.h"
#include "app/view/frame_request.h"
#include "app/kinds/full_mag_actions.h"
#include "app/kinds/hist_1d2d_export.h"
#include "app/kinds/hist_cell_pick.h"
#include "app/kinds/hist_limits_panel.h"
#include "app/view/menu_wheel.h"
#include "app/view/panel_actions.h"
#include "app/kinds/pcoords_actions.h"
#include "app/view/settings_menu_actions.h"
#include "app/view/trace_window_actions.h"
#include "app/view/view_drag.h"
#include "app/view/view_keys.h"
#include "app/view/view_wheel.h"
#include "app/kinds/vis_exports.h"
#include "app/view/vis_selector.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "input/audio_file.h"
#include "store/split_state.h"
#include "frame/navigator_page.h"
#include "frame/view_hit_cells.h"
#include "vis/horiz_lines.h"
#include "vis/interaction_state.h"
#include "vis/trace_zoom.h"
#include "vis/vis_slots.h"

namespace vekt {

namespace {

// With dynamic sizing on, the view is this wide (pixels) while the pointer is away from it.
constexpr int dynamic_leave_width = 1150;

constexpr const char* loading_notice = "The split is still loading: the view takes no input until it has loaded";

InteractionState& ia(Workbench& wb) { return wb.interaction(); }

bool split_in_memory(const Workbench& wb) { return wb.store.target_events > 0 && wb.loop.phase == LoopPhase::Running; }

void frame(Workbench& wb) {
    wb.requests.opengl_state_change = true;
    wb.vis.mouse_move = true;
}

// The audio strip under the pointer, in strip units (x from -2 to 2 across the strip, scene x
// times the view's aspect W / H) and scene y. Only a file with audio triggers has the strip.
struct StripPointer {
    double x = 0, y = 0;
    bool in_strip = false;  // |y| <= 0.3 and |x| <= 2.1: a press here opens or closes the panel
    bool on_markers = false;  // -0.24 < y <= 0.3 and |x| <= 2.1: the play markers follow the buttons
};

StripPointer strip_pointer(const Workbench& wb, const PointerInput& in) {
    StripPointer p;
    if (wb.input.audio_trigger_samples.empty() || in.mods.ctrl || in.mods.shift || in.mods.alt) return p;
    const double W = std::max(in.W, 1), H = std::max(in.H, 1);
    const double sx = (2.0 * in.px / W - 1.0) * 1.5 * W / H, sy = (1.0 - 2.0 * in.py / H) * 1.5;
    p.x = sx * W / H;
    p.y = sy;
    p.in_strip = std::abs(sy) <= 0.3 && std::abs(p.x) <= 2.1;
    p.on_markers = sy > -0.24 && sy <= 0.3 && std::abs(p.x) <= 2.1;
    return p;
}

// A held button moves its play marker to the pointer; past the strip's ends (the end caps) the
// marker goes to the end.
void move_play_markers(Workbench& wb, const StripPointer& p, bool left, bool right) {
    AudioVariables& av = wb.audio.audio_variables;
    const float x = static_cast<float>(std::clamp(p.x, -2.0, 2.0));
    if (left) av.left_marker = x;
    if (right) av.right_marker = x;
}

// The sound of the shown file between the play markers, through the sound output. The markers
// are strip x over the shown window of the file (window_left ... window_right of -2 ... 2).
void play_between_markers(Workbench& wb) {
    const AudioVariables& av = wb.audio.audio_variables;
    const auto f = static_cast<std::size_t>(std::max(av.file_index, 0));
    if (f >= wb.audio.audio_files_data.size()) {
        wb.prompts().message("No audio file is loaded for the strip.");
        return;
    }
    const AudioData& a = wb.audio.audio_files_data[f];
    const auto fraction = [&](float m) {
        const double x = (m + 2.0) / 4.0 * (av.window_right - av.window_left) + av.window_left;
        return (x + 2.0) / 4.0;
    };
    std::vector<std::int16_t> sound = audio_span_16(a, fraction(av.left_marker), fraction(av.right_marker));
    if (sound.empty()) return;
    if (wb.platform.audio == nullptr) {
        wb.prompts().message("No audio output device: the sound cannot be played.");
        return;
    }
    const std::string why =
        wb.platform.audio->play(std::move(sound), a.layout.channels, static_cast<int>(a.layout.sample_rate));
    if (!why.empty()) wb.prompts().message(why);
}

// The traces take the pointer: shown, nothing engaged, the navigator closed.
bool trace_gate(const Workbench& wb) {
    return wb.traces.which_3d_show_2d_trace && wb.traces.enable_2d_trace_cb_val && wb.vis.which_3d_engaged == 0 &&
           !wb.vis.trace_view._3d_2d_split_navigate_enabled;
}

bool band_mode_on(const Workbench& wb) {
    return wb.vis.white_lines_adjust_height || wb.vis.bookmarks_adjust_height || wb.vis.marked_events_adjust_height;
}

TracePointer locate(const Workbench& wb, const PointerInput& in) {
    const TraceViewState& tv = wb.vis.trace_view;
    return trace_pointer(in.px, in.py, in.W, in.H, tv._3d_2d_trace_left, tv._3d_2d_trace_width);
}

// Ctrl + Shift over the traces with time-series markers: the first marker goes to the sample
// under the pointer, the others keep their distance from it, all inside the split; with live
// tracking on, the markers' segments are tested where they now lie.
void track_time_series(Workbench& wb, const PointerInput& in) {
    const TracePointer t = locate(wb, in);
    if (!t.in_columns) return;
    const TraceWindow& w = wb.traces.window;
    const auto sample = static_cast<std::int64_t>(
        std::floor(static_cast<double>(w.Left_extreme_value) + window_sample(t.f, w.Left_extreme_value, w.Right_extreme_value)));
    RulesState& r = wb.rules;
    move_time_series_markers(r.markers, sample, wb.store.target_events);
    r.marker_height = in.py;
    if (control_checked(wb.controls, ctl::expression_builder_time_series_live_track_cb) && !r.evaluating) {
        run_step(wb.loop.hooks.time_series_evaluate, wb);
        ++r.live_runs;
    }
    wb.requests.frame_due = true;
}

// The window controls show the window's owner, `TraceDataState::window`.
void show_window_on_controls(Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    set_control_value(wb.controls, ctl::Left_extreme, static_cast<int>(w.Left_extreme_value));
    set_control_value(wb.controls, ctl::Right_extreme, static_cast<int>(w.Right_extreme_value));
}

// After the visible window changed: bars in order, window refreshed, readouts, marked-event
// shares, the white-line sliders' range, a frame.
void window_changed(Workbench& wb) {
    update_slider_bar_checkboxes(wb, WindowBar::Left);
    TraceWindow& w = wb.traces.window;
    const std::int64_t width = std::max<std::int64_t>(0, w.Right_extreme_value - w.Left_extreme_value);
    w.values_slider_value = std::clamp<std::int64_t>(w.values_slider_value, 0, width);
    w.values2_slider_value = std::clamp<std::int64_t>(w.values2_slider_value, 0, width);
    show_window_on_controls(wb);
    show_white_lines_on_sliders(wb);
    create_marked_events_new_vis(wb);
    update_text_value_boxes_with_slider_and_time_position(wb);
    frame(wb);
}

// The horizontal lines' areas and fills over the range between the white lines; with crossings
// marked, channel 87 changed and its shares follow.
void regenerate_horiz_line_fill(Workbench& wb) {
    const HorizWhiteLineControls& c = wb.traces.horiz.horiz_white_line_controls;
    if (!c.line1_on && !c.line2_on) return;
    generate_horiz_line_acc_fill(wb.traces, wb.store, wb.marks.marked_event_value);
    if (c.line1_on && c.mark_crossings) refresh_marked_events(wb);
}

// A white line moved to offset i of the visible window (limited to the window).
void set_white_line(Workbench& wb, bool left, double i) {
    TraceWindow& w = wb.traces.window;
    const std::int64_t width = std::max<std::int64_t>(0, w.Right_extreme_value - w.Left_extreme_value);
    std::int64_t v = 0;
    if (i > static_cast<double>(width)) v = width;
    else if (i < 0) v = 0;
    else v = static_cast<std::int64_t>(i);
    (left ? w.values_slider_value : w.values2_slider_value) = v;
    if (wb.traces.horiz.horiz_white_line_controls.line1_on) regenerate_horiz_line_fill(wb);
    // The window itself is unchanged: only the sliders and what reads the white lines follow.
    show_white_lines_on_sliders(wb);
    if (left) create_marked_events_new_vis(wb);
    update_text_value_boxes_with_slider_and_time_position(wb);
    frame(wb);
}

void fire(Workbench& wb, ViewAction a) { ia(wb).fired.push_back(a); }

// ---- Hover ---------------------------------------------------------------------------------

void clear_bar_hover(TraceViewState& tv) {
    for (const HitCell& c : hit_cells(CellPage::Bar))
        if (c.hover_byte >= 0) tv.buttons[static_cast<std::size_t>(c.hover_byte)] = 0;
}

// The hover state of everything under the pointer, recomputed from scratch.
void update_hover(Workbench& wb, const PointerInput& in) {
    InteractionState& s = ia(wb);
    TraceViewState& tv = wb.vis.trace_view;
    clear_bar_hover(tv);
    clear_panel_hover(wb);
    s.hovered_cell = -1;
    s.hovered_split = -1;
    s.time_strip_hovered = false;
    tv.which_3d_2d_graphs_controls_ready = false;
    tv.which_3d_2d_graphs_split_navigate_split_hit_val = -1;
    tv.which_3d_2d_graphs_split_navigate_load_controls_ready = false;
    tv.which_3d_2d_graphs_split_navigate_cancel_controls_ready = false;
    tv.which_3d_2d_graphs_split_navigate_left_tri_ready = false;
    tv.which_3d_2d_graphs_split_navigate_right_tri_ready = false;

    // The visualisations: the ring while it is open, else the slots' handles and the settings
    // menu of the engaged slot, from the slots' pixel places in this view.
    VisState& vs = wb.vis;
    calculate_xy_object_position(vs, in.W, in.H);
    s.menu.hovered = -1;
    s.menu.which_3d_selected = 0;
    if (selector_ring_open(wb)) {
        selector_ring_hover(wb, in);
        return;
    }
    panel_hover(wb, in);
    s.menu.which_3d_selected = which_3d_selected_at(
        std::span<const Visualisation>(vs.myViz.data(), static_cast<std::size_t>(std::max(vs.myVizCreated, 0))), in.H,
        in.px, in.py);
    settings_menu_hover(wb, in);
    if (!wb.traces.enable_2d_trace_cb_val || wb.vis.which_3d_engaged != 0) return;

    if (tv._3d_2d_split_navigate_enabled) {
        const int nav = hit_cell_at(CellPage::Navigator, in.W, in.H, in.px, in.py);
        if (nav >= 0) {
            switch (hit_cells(CellPage::Navigator)[static_cast<std::size_t>(nav)].action) {
                case ViewAction::NavigatorCancel: tv.which_3d_2d_graphs_split_navigate_cancel_controls_ready = true; break;
                case ViewAction::NavigatorLoad: tv.which_3d_2d_graphs_split_navigate_load_controls_ready = true; break;
                case ViewAction::NavigatorLeft: tv.which_3d_2d_graphs_split_navigate_left_tri_ready = true; break;
                case ViewAction::NavigatorRight: tv.which_3d_2d_graphs_split_navigate_right_tri_ready = true; break;
                default: break;
            }
        } else {
            const int n = static_cast<int>(std::max<std::int64_t>(wb.split.number_of_files, 1));
            const NavigatorPage page = navigator_page(n, tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel);
            s.hovered_split = navigator_page_split_at(page, in.W, in.H, in.px, in.py);
            if (s.hovered_split < 0) s.hovered_split = navigator_overview_split_at(n, in.W, in.H, in.px, in.py);
            tv.which_3d_2d_graphs_split_navigate_split_hit_val = s.hovered_split;
        }
    }
    if (!wb.traces.which_3d_show_2d_trace) return;
    tv.which_3d_2d_graphs_controls_ready = trace_control_cell_hit(in.W, in.H, in.px, in.py);
    if (const TracePointer t = locate(wb, in); t.in_columns && split_in_memory(wb)) {
        const TraceWindow& w = wb.traces.window;
        bookmark_indicator_lookup(wb, window_sample(t.f, w.Left_extreme_value, w.Right_extreme_value), false);
        s.time_strip_hovered = t.time_strip && !tv._3d_2d_split_navigate_enabled;
    }
    const int bar = hit_cell_at(CellPage::Bar, in.W, in.H, in.px, in.py);
    if (bar >= 0) {
        const HitCell& c = hit_cells(CellPage::Bar)[static_cast<std::size_t>(bar)];
        s.hovered_cell = bar;
        tv.buttons[static_cast<std::size_t>(c.hover_byte)] = 1;
    }
}

const HitCell* hovered_bar_cell(Workbench& wb) {
    const int i = ia(wb).hovered_cell;
    return i >= 0 ? &hit_cells(CellPage::Bar)[static_cast<std::size_t>(i)] : nullptr;
}

// ---- Split requests --------------------------------------------------------------------------

int splits_in_file(const Workbench& wb) {
    return static_cast<int>(std::max<std::int64_t>(2 * wb.split.number_of_files - 1, 1));
}

// Asks the main loop for split s (1-based), after writing the loaded split's marks back to the
// whole file. A split outside the file is refused (the request keeps the nearest split).
bool request_split(Workbench& wb, int s) {
    const int last = splits_in_file(wb);
    if (s < 1 || s > last) {
        wb.requests.selecting_data_split_value = std::clamp(s, 1, last);
        return false;
    }
    marked_events_write_back(wb);
    wb.requests.selecting_data_split_value = s;
    wb.requests.load_new_data = true;
    if (wb.loop.wake) wb.loop.wake();
    return true;
}

void refresh_navigator_split(Workbench& wb, int p) {
    std::int64_t first = 0, last = 0;
    navigator_split_range(wb, p, first, last);
    hist_of_marked_events(wb, first, last);
    if (!wb.input.audio_trigger_samples.empty())
        wb.audio.hist_of_audio_triggers_split = trigger_histogram(wb.input.audio_trigger_samples, first, last);
    wb.vis.trace_view.hist_of_bookmarks_split = hist_of_bookmarks(wb.bookmarks.table, first, last);
}

// ---- Presses on the bar ------------------------------------------------------------------------

void press_bar(Workbench& wb, const HitCell& c, PressButton b, const Modifiers& m) {
    TraceViewState& tv = wb.vis.trace_view;
    InteractionState& s = ia(wb);
    const bool left = b == PressButton::Left, right = b == PressButton::Right;
    switch (c.action) {
        case ViewAction::SplitNavigation: {
            const int loaded = std::max(wb.split.split_loaded_tb_value, 1);
            if (left && !m.ctrl && !m.shift) {
                tv._3d_2d_split_navigate_enabled = !tv._3d_2d_split_navigate_enabled;
                if (tv._3d_2d_split_navigate_enabled) {
                    tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel = loaded - 1;
                    refresh_navigator_split(wb, loaded - 1);
                }
                fire(wb, ViewAction::SplitNavigation);
            } else if (m.ctrl || m.shift) {
                const int step = m.ctrl ? 1 : 2;
                const bool back = left;
                tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel =
                    back ? loaded : std::min(loaded, splits_in_file(wb) - 1);
                request_split(wb, back ? loaded - step : loaded + step);
                fire(wb, back ? ViewAction::SplitStepBack : ViewAction::SplitStepForward);
            }
            break;
        }
        case ViewAction::WhiteLinesHeight:
            if (left) {
                s.which_3d_2d_white_lines_height_ready = true;
                fire(wb, c.action);
            }
            break;
        case ViewAction::MarkedEventsBand:
            if (left && m.ctrl && !m.alt) {
                // Spaced marking over the whole file: every d-th sample from the offset.
                const int v = control_int_or(wb.controls, ctl::expression_build_marked_events_category_value_tb, 1);
                marked_events_write_back(wb);
                auto& g = wb.store.marked_events_global;
                const std::int64_t T = std::min<std::int64_t>(wb.split.total_events, static_cast<std::int64_t>(g.size()));
                const std::int64_t d = std::max(s.me_mark_every, 1);
                for (std::int64_t j = std::max(s.me_mark_offset, 0); j < T; j += d)
                    g[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(v);
                marked_events_reload(wb);
                refresh_marked_events(wb);
                fire(wb, ViewAction::SpacedMarking);
            } else if (left && m.alt && !m.ctrl) {
                marked_events_write_back(wb);
                for (std::uint8_t& x : wb.store.marked_events_global)
                    if (x == s.me_global_from) x = static_cast<std::uint8_t>(s.me_global_to);
                marked_events_reload(wb);
                refresh_marked_events(wb);
                fire(wb, ViewAction::GlobalMarkChange);
            } else if (left && m.none()) {
                fire(wb, c.action);  // the release toggles the band mode
            } else if (right && m.none()) {
                manual_create_marked_events_selected(wb);
                fire(wb, ViewAction::MarkBetweenWhiteLines);
            }
            break;
        case ViewAction::BookmarksBand:
            if (right && m.none()) {
                // The same add as the "Bookmark white lines" button of the bookmarks page.
                bookmark_add_button_Click(wb);
                fire(wb, ViewAction::BookmarkBetweenWhiteLines);
            } else if (left && m.none()) {
                fire(wb, c.action);  // the release toggles the band mode
            }
            break;
        case ViewAction::ValuesOverlay:
            if (left && !m.ctrl) {
                s._3d_2d_display_overlay_enabled = !s._3d_2d_display_overlay_enabled;
                fire(wb, c.action);
            }
            break;
        default:
            // The panels open and close; only one panel is open at a time.
            if (left) {
                toggle_panel(wb, c.action);
                fire(wb, c.action);
            }
            break;
    }
}

// ---- The trace-control cell -----------------------------------------------------------------------

// A press on the trace-control cell. Left: the trace controls lock on the row the wheel chose
// there, or are released. Ctrl + left: the locked row's trace is switched on or off. Ctrl +
// right: every trace is switched off. False when the press means nothing here.
bool press_trace_control(Workbench& wb, PressButton b, const Modifiers& m) {
    TraceViewState& tv = wb.vis.trace_view;
    TraceTable& t = wb.traces.table;
    auto& enabled = t._3d_2d_channels_enabled;
    if (b == PressButton::Left && !m.ctrl) {
        tv.which_3d_2d_graphs_controls_locked = !tv.which_3d_2d_graphs_controls_locked;
        t.which_3d_2d_graphs_controls_locked_val = tv.which_3d_2d_graphs_controls;
        fire(wb, ViewAction::TraceControl);
        return true;
    }
    if (b == PressButton::Left) {
        // Before any row was chosen the controls stand on the first row.
        const int row = t.which_3d_2d_graphs_controls_locked_val >= 0 ? t.which_3d_2d_graphs_controls_locked_val
                                                                       : tv.which_3d_2d_graphs_controls;
        if (row >= 0 && static_cast<std::size_t>(row) < enabled.size()) {
            auto& e = enabled[static_cast<std::size_t>(row)];
            e = e != 0 ? 0 : 1;
        }
        fire(wb, ViewAction::TraceRowSwitch);
        return true;
    }
    if (b == PressButton::Right && m.ctrl) {
        std::fill(enabled.begin(), enabled.end(), std::uint8_t{0});
        fire(wb, ViewAction::TraceRowsOff);
        return true;
    }
    return false;
}

// ---- Presses on the navigator -------------------------------------------------------------------

bool press_navigator(Workbench& wb, const PointerInput& in) {
    TraceViewState& tv = wb.vis.trace_view;
    const int i = hit_cell_at(CellPage::Navigator, in.W, in.H, in.px, in.py);
    const int last = splits_in_file(wb) - 1;
    if (i >= 0) {
        const ViewAction a = hit_cells(CellPage::Navigator)[static_cast<std::size_t>(i)].action;
        int& sel = tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel;
        switch (a) {
            case ViewAction::NavigatorCancel: tv._3d_2d_split_navigate_enabled = false; break;
            case ViewAction::NavigatorLoad:
                tv._3d_2d_split_navigate_enabled = false;
                request_split(wb, sel + 1);
                break;
            case ViewAction::NavigatorLeft:
                sel = std::max(sel - 1, 0);
                refresh_navigator_split(wb, sel);
                break;
            case ViewAction::NavigatorRight:
                sel = std::min(sel + 1, last);
                refresh_navigator_split(wb, sel);
                break;
            default: break;
        }
        fire(wb, a);
        return true;
    }
    const int p = ia(wb).hovered_split;
    if (p >= 0) {
        tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel = p;
        refresh_navigator_split(wb, p);
        fire(wb, ViewAction::NavigatorSplit);
        return true;
    }
    return false;
}

// ---- Presses and drags on the traces --------------------------------------------------------

void zoom_to_white_lines(Workbench& wb) {
    TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    std::int64_t a = std::min(w.values_slider_value, w.values2_slider_value);
    std::int64_t b = std::max(w.values_slider_value, w.values2_slider_value);
    if (a == b) b += 1;
    if (w.Right_extreme_value + b >= T) {
        a -= 1;
        b -= 1;
    }
    std::int64_t l = w.Left_extreme_value + a, r = w.Left_extreme_value + b;
    if (l < 0) l = 0;
    if (r < l) r = l + 1;
    if (l > T - 2) l = T - 2;
    if (r > T - 1) r = T - 1;
    w.Left_extreme_value = std::max<std::int64_t>(l, 0);
    w.Right_extreme_value = std::max<std::int64_t>(r, 0);
    w.Centre_bar_value = w.Left_extreme_value + (w.Right_extreme_value - w.Left_extreme_value) / 2;
    w.values_slider_value = 0;
    w.values2_slider_value = 0;
    window_changed(wb);
}

// A window edge placed from the time strip, which stands for the whole split. An edge taken past
// the other one does not squeeze the window down to two samples: the window keeps its width and
// moves so that the edge lies where it was put (kept within the split), so one click on the strip
// beyond the window shows that stretch instead of collapsing the view.
void time_strip_edge(Workbench& wb, const TracePointer& t, bool left) {
    TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    if (T < 2) return;
    std::int64_t s = 0;
    if (t.left_of_columns) s = left ? 0 : 1;
    else if (t.right_of_columns) s = left ? T - 2 : T - 1;
    else {
        s = static_cast<std::int64_t>(t.f * static_cast<double>(T));
        s = std::clamp<std::int64_t>(s, 0, T - 1);
        if (s >= T - 1) s = T - 2;
    }
    const std::int64_t width = std::max<std::int64_t>(w.Right_extreme_value - w.Left_extreme_value, 1);
    if (left) {
        w.Left_extreme_value = std::clamp<std::int64_t>(s, 0, T - 2);
        if (w.Right_extreme_value <= w.Left_extreme_value) {
            w.Right_extreme_value = std::min<std::int64_t>(w.Left_extreme_value + width, T - 1);
            w.Left_extreme_value = std::max<std::int64_t>(w.Right_extreme_value - width, 0);
        }
    } else {
        w.Right_extreme_value = std::clamp<std::int64_t>(s, 1, T - 1);
        if (w.Left_extreme_value >= w.Right_extreme_value) {
            w.Left_extreme_value = std::max<std::int64_t>(w.Right_extreme_value - width, 0);
            w.Right_extreme_value = std::min<std::int64_t>(w.Left_extreme_value + width, T - 1);
        }
    }
    window_changed(wb);
}

// Alt drag: the window slides, keeping its width, its centre on the split sample under the
// pointer and at least half a window from either end.
void slide_window(Workbench& wb, const TracePointer& t) {
    TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    const std::int64_t width = w.Right_extreme_value - w.Left_extreme_value;
    const std::int64_t h = width / 2;
    std::int64_t c = std::max<std::int64_t>(static_cast<std::int64_t>(t.f * static_cast<double>(T)), 1);
    c = std::clamp<std::int64_t>(c, h, std::max<std::int64_t>(h, T - 1 - (width - h)));
    w.Left_extreme_value = c - h;
    w.Right_extreme_value = w.Left_extreme_value + width;
    w.Centre_bar_value = c;
    window_changed(wb);
}

// The right white line follows the pointer and the range between the white lines is marked
// with the current marked-event value (Shift + Alt, right button).
void mark_with_pointer(Workbench& wb, const TracePointer& t) {
    const TraceWindow& w = wb.traces.window;
    if (t.trace_area) set_white_line(wb, false, window_sample(t.f, w.Left_extreme_value, w.Right_extreme_value));
    else if (t.left_of_columns && t.sy > -1.43) set_white_line(wb, false, 0);
    else if (t.right_of_columns && t.sy > -1.43)
        set_white_line(wb, false, static_cast<double>(w.Right_extreme_value - w.Left_extreme_value));
    manual_create_marked_events_selected(wb);
}

// Horizontal line k (0 or 1) at scene height y; its fill follows when the line is on.
void set_horiz_line(Workbench& wb, int k, double y) {
    HorizLineState& h = wb.traces.horiz;
    (k == 0 ? h.horiz_white_line1_f : h.horiz_white_line2_f) = static_cast<float>(y);
    const HorizWhiteLineControls& c = h.horiz_white_line_controls;
    if (k == 0 ? c.line1_on : c.line2_on) regenerate_horiz_line_fill(wb);
    frame(wb);
}

// An edge of the band whose height mode is on (the first matching of white lines, bookmarks,
// marked events): the first edge with the left button, the second with the right.
void set_band_edge(Workbench& wb, bool first, double y) {
    TraceViewState& tv = wb.vis.trace_view;
    const float v = static_cast<float>(y);
    if (wb.vis.white_lines_adjust_height) {
        (first ? tv._3d_white_lines_end1 : tv._3d_white_lines_end2) = v;
    } else if (wb.vis.bookmarks_adjust_height) {
        (first ? tv._3d_bookmarks_end1 : tv._3d_bookmarks_end2) = v;
    } else {
        (first ? wb.traces._3d_marked_events_end1 : wb.traces._3d_marked_events_end2) = v;
        _3d_2d_marked_events_graph_height_adjust(wb.traces);
    }
    frame(wb);
}

void press_traces(Workbench& wb, const PointerInput& in, PressButton b) {
    if (!split_in_memory(wb)) return;
    const TracePointer t = locate(wb, in);
    const Modifiers& m = in.mods;
    const TraceWindow& w = wb.traces.window;
    const double i = window_sample(t.f, w.Left_extreme_value, w.Right_extreme_value);
    if (b == PressButton::Left) {
        if (m.ctrl && m.shift && m.alt) {
            if (wb.traces.which_3d_show_2d_trace && wb.vis.which_3d_engaged == 0 &&
                !wb.vis.trace_view._3d_2d_split_navigate_enabled) {
                zoom_to_white_lines(wb);
                fire(wb, ViewAction::ZoomToWhiteLines);
            }
            return;
        }
        if (m.ctrl && m.alt && !m.shift && wb.vis.which_3d_engaged == 0) {
            set_horiz_line(wb, 0, t.sy);
            fire(wb, ViewAction::HorizLine1);
            return;
        }
        if (!trace_gate(wb)) return;
        if (band_mode_on(wb) && m.none() && t.band_handles) {
            set_band_edge(wb, true, t.sy);
            fire(wb, ViewAction::BandEdge);
            return;
        }
        if (band_mode_on(wb) || !m.none()) return;
        if (t.time_strip) {
            time_strip_edge(wb, t, true);
            fire(wb, ViewAction::TimeStripLeft);
        } else if (t.trace_area && wb.vis._2d_graphs_controllable) {
            set_white_line(wb, true, i);
            fire(wb, ViewAction::LeftWhiteLine);
        }
    } else if (b == PressButton::Right) {
        // Alt (alone, or with Ctrl or Shift) over the traces picks the bookmark under the
        // pointer and flips its magnetometer-correction mark.
        if (m.alt && !(m.ctrl && m.shift) && t.in_columns && wb.traces.which_3d_show_2d_trace && wb.vis.which_3d_engaged == 0) {
            if (bookmark_indicator_lookup(wb, i, true)) {
                fire(wb, ViewAction::BookmarkMagMark);
                frame(wb);
            }
        }
        if (m.alt && !m.ctrl && !m.shift) {
            ia(wb).acc_0g_line_show = !ia(wb).acc_0g_line_show;
            fire(wb, ViewAction::ZeroGLine);
            frame(wb);
            return;
        }
        if (m.ctrl && m.alt && !wb.vis.trace_view._3d_2d_split_navigate_enabled) {
            set_horiz_line(wb, 1, t.sy);
            fire(wb, ViewAction::HorizLine2);
            return;
        }
        if (!trace_gate(wb)) return;
        if (m.shift && m.alt && !m.ctrl) {
            mark_with_pointer(wb, t);
            fire(wb, ViewAction::MarkBetweenWhiteLines);
            return;
        }
        if (!m.none()) return;
        if (band_mode_on(wb)) {
            if (!t.band_handles) return;
            set_band_edge(wb, false, t.sy);
            fire(wb, ViewAction::BandEdge);
            return;
        }
        if (t.time_strip) {
            time_strip_edge(wb, t, false);
            fire(wb, ViewAction::TimeStripRight);
        } else if (t.trace_area) {
            set_white_line(wb, false, i);
            fire(wb, ViewAction::RightWhiteLine);
        }
    }
}

void drag_traces(Workbench& wb, const PointerInput& in) {
    InteractionState& s = ia(wb);
    if (!s.mouse_down_sliders || !split_in_memory(wb) || !trace_gate(wb)) return;
    const TracePointer t = locate(wb, in);
    const Modifiers& m = in.mods;
    const TraceWindow& w = wb.traces.window;
    const double i = window_sample(t.f, w.Left_extreme_value, w.Right_extreme_value);
    // Ctrl + Alt (Shift may be held): the horizontal lines follow the pointer's height.
    if (m.ctrl && m.alt) {
        if (in.left) set_horiz_line(wb, 0, t.sy);
        else if (in.right) set_horiz_line(wb, 1, t.sy);
        return;
    }
    if (band_mode_on(wb)) {
        if (!m.none() || !(in.left || in.right)) return;
        set_band_edge(wb, in.left, t.sy);
        return;
    }
    if (in.left && m.alt && !m.ctrl && !m.shift && t.in_columns) {
        slide_window(wb, t);
    } else if (in.left && m.none()) {
        if (t.trace_area && s.mouse_left_down && wb.vis._2d_graphs_controllable) set_white_line(wb, true, i);
        else if (t.sy < -1.43) time_strip_edge(wb, t, true);
    } else if (in.right && m.shift && m.alt && !m.ctrl) {
        mark_with_pointer(wb, t);
    } else if (in.right && m.none()) {
        if (t.trace_area) set_white_line(wb, false, i);
        else if (t.sy < -1.43) time_strip_edge(wb, t, false);
    }
}

}  // namespace

void navigator_split_range(const Workbench& wb, int p, std::int64_t& first, std::int64_t& last) {
    first = std::max<std::int64_t>(split_start(wb.split, p + 1), 0);
    last = std::min<std::int64_t>(first + split_length(wb.split, p + 1), std::max<std::int64_t>(wb.split.total_events - 1, 0));
}

bool view_input_refused(Workbench& wb) {
    const bool busy = wb.loop.phase == LoopPhase::Loading || wb.loop.store_actions_blocked;
    std::string& notice = ia(wb).notice;
    if (busy) {
        if (notice != loading_notice) {
            notice = loading_notice;
            frame(wb);
        }
    } else if (!notice.empty()) {
        notice.clear();
        frame(wb);
    }
    return busy;
}

void panel1_MouseMove(Workbench& wb, const PointerInput& in) {
    InteractionState& s = ia(wb);
    wb.base.view.which_3d_adjust_wheel_sensitivity = false;
    s.send_mouseX = in.px;
    s.send_mouseY = in.py;
    if (view_input_refused(wb)) return;
    if (!in.left && !in.right) update_hover(wb, in);
    else if (wb.vis.trace_view._3d_2d_split_navigate_enabled) update_hover(wb, in);
    const bool inside = in.px >= 0 && in.py >= 0 && in.px < in.W && in.py < in.H;
    if (inside && in.mods.ctrl && in.mods.shift && !in.mods.alt && !in.left && !in.right && !wb.rules.markers.empty() &&
        trace_gate(wb) && split_in_memory(wb))
        track_time_series(wb, in);
    const StripPointer strip = strip_pointer(wb, in);
    const bool on_open_strip = wb.audio.audio_variables.panel_open && strip.in_strip;
    // Cells of a 2D histogram being picked take the move from every drag.
    const bool picking = hist_cell_pick_move(wb, in);
    if (on_open_strip && strip.on_markers && (in.left || in.right)) move_play_markers(wb, strip, in.left, in.right);
    else if (inside && in.left && s.menu.title_drag) settings_menu_drag(wb, in);
    else if (inside && (in.left || in.right) && !on_open_strip && !picking) drag_traces(wb, in);
    // A brush being dragged on parallel coordinates takes the move from the slot's turn.
    const bool brushing = in.left && pcoords_drag_move(wb, in);
    if (!brushing && !picking && (in.left || in.right)) slot_drag_move(wb, in);
    s.mouse_x_location_store = in.px;
    s.mouse_y_location_store = in.py;
    s.mouse_move = true;
    frame(wb);
}

void panel1_MouseDown(Workbench& wb, const PointerInput& in, PressButton button) {
    InteractionState& s = ia(wb);
    s.fired.clear();
    ++s.presses;
    if (view_input_refused(wb)) return;
    // The flags a press acts on are those at the press position, never those of an older move.
    update_hover(wb, in);
    s.send_mouseX = in.px;
    s.send_mouseY = in.py;
    s.mouse_x_location_store = in.px;
    s.mouse_y_location_store = in.py;
    if (button == PressButton::Left) {
        s.mouse_left_down = true;
        s.which_3d_left_mouse_button_down = true;
    } else if (button == PressButton::Right) {
        s.mouse_right_down = true;
    }
    s.mouse_down_sliders = true;

    if (button == PressButton::Middle) {
        if (!in.mods.ctrl) {
            s._3d_2d_display_overlay_enabled = !s._3d_2d_display_overlay_enabled;
            fire(wb, ViewAction::OverlayToggle);
        } else if (in.mods.alt) {
            // The first horizontal line is shown or hidden; hiding it hides the second too.
            HorizWhiteLineControls& c = wb.traces.horiz.horiz_white_line_controls;
            c.line1_on = c.line1_on ? 0 : 1;
            if (c.line1_on) regenerate_horiz_line_fill(wb);
            else c.line2_on = 0;
            fire(wb, ViewAction::HorizLineToggle);
        } else if (!in.mods.shift && trace_gate(wb) && split_in_memory(wb)) {
            zoom_to_white_lines(wb);
            fire(wb, ViewAction::ZoomToWhiteLines);
        }
        frame(wb);
        return;
    }
    if (button == PressButton::Other) return;

    // A press on the audio strip: the left button opens or closes its panel (opened, its markers
    // and window start at the whole strip); on the open panel the right button puts the right
    // play marker at the pointer.
    if (const StripPointer strip = strip_pointer(wb, in); strip.in_strip) {
        AudioVariables& av = wb.audio.audio_variables;
        // The panel's small buttons left of the strip: the top one plays the sound between the
        // play markers, the bottom one stops it.
        const bool button_column = av.panel_open && strip.x > -2.08 && strip.x < -2.03;
        if (button == PressButton::Left && button_column && strip.y >= 0.18 && strip.y <= 0.24) {
            play_between_markers(wb);
            s.mouse_left_down = false;
            s.mouse_down_sliders = false;
            frame(wb);
            return;
        }
        if (button == PressButton::Left && button_column && strip.y >= -0.13 && strip.y <= -0.08) {
            if (wb.platform.audio != nullptr) wb.platform.audio->stop();
            s.mouse_left_down = false;
            s.mouse_down_sliders = false;
            frame(wb);
            return;
        }
        if (button == PressButton::Left) {
            av.panel_open = !av.panel_open;
            if (av.panel_open) {
                av.left_marker = -1.0f;
                av.right_marker = 1.0f;
                av.window_left = -2.0f;
                av.window_right = 2.0f;
            }
            s.mouse_left_down = false;
            s.mouse_down_sliders = false;
            frame(wb);
            return;
        }
        if (av.panel_open && strip.on_markers) {
            move_play_markers(wb, strip, false, true);
            s.mouse_down_sliders = false;
            frame(wb);
            return;
        }
    }

    // The open selector ring takes the next left press: it closes, keeping the preview.
    if (button == PressButton::Left && selector_ring_open(wb)) {
        fire(wb, selector_ring_close(wb));
        s.mouse_left_down = false;
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }
    // A dead-reckoned track's number panel lies over the menu it was opened from, and is part of
    // the options page it was opened from (the page stays open).
    if (dr_panel_press(wb, in, button) || hist_limits_panel_press(wb, in, button)) {
        s.mouse_left_down = false;
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }
    // A left press ends the reset cell's held values, unless it is on one of the cells that use
    // them (its value rows and the kinds' own options).
    if (button == PressButton::Left) {
        // The common cells come first in the menu's table.
        const int k = s.menu.hovered;
        const bool common_cell = k >= 0 && static_cast<std::size_t>(k) < settings_menu_common_cells().size();
        if (k < 0 || (common_cell && std::string_view(settings_menu_cells()[static_cast<std::size_t>(k)]->flag) !=
                                         "which_3d_selected_ready1"))
            clear_menu_holds(wb);
    }
    // One cell, one action: the settings menu of the engaged slot first.
    if (settings_menu_press(wb, in, button)) {
        s.mouse_left_down = false;
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }
    const Modifiers& m = in.mods;
    const bool ctrl_alone = m.ctrl && !m.shift && !m.alt;
    if (button == PressButton::Left && ctrl_alone && s.menu.which_3d_selected > 0) {
        const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(s.menu.which_3d_selected - 1)];
        if (v.menu_open) {
            engage_slot(wb, s.menu.which_3d_selected);
            fire(wb, ViewAction::Engage);
            s.mouse_left_down = false;
            s.mouse_down_sliders = false;
            frame(wb);
            return;
        }
    }
    // Ctrl + right press on the background: the ring opens or closes when nothing is engaged,
    // else the engaged slot is released.
    if (button == PressButton::Right && m.ctrl && !m.alt && s.menu.which_3d_selected == 0 && hovered_bar_cell(wb) == nullptr &&
        !band_mode_on(wb) && !wb.vis.trace_view.which_3d_2d_graphs_controls_ready) {
        if (selector_ring_open(wb)) {
            selector_ring_toggle(wb);
            fire(wb, ViewAction::RingClose);
        } else if (wb.vis.which_3d_engaged == 0) {
            selector_ring_toggle(wb);
            fire(wb, ViewAction::RingOpen);
        } else {
            release_slot(wb);
            fire(wb, ViewAction::Release);
        }
        s.mouse_right_down = false;
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }

    // The open panel's widgets and the corner buttons: a press on them starts no drag.
    if (panel_press(wb, in, button) || corner_press(wb, in, button)) {
        s.mouse_left_down = false;
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }
    // One cell, one action: the navigator's cells, then the bar, then the traces.
    if (wb.vis.trace_view._3d_2d_split_navigate_enabled && button == PressButton::Left && press_navigator(wb, in)) {
        s.mouse_left_down = false;  // a cell press starts no drag
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }
    if (wb.vis.trace_view.which_3d_2d_graphs_controls_ready && wb.vis.which_3d_engaged == 0 &&
        press_trace_control(wb, button, in.mods)) {
        s.mouse_left_down = false;
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }
    if (const HitCell* c = hovered_bar_cell(wb)) {
        press_bar(wb, *c, button, in.mods);
        s.mouse_left_down = false;
        s.mouse_down_sliders = false;
        frame(wb);
        return;
    }
    // With Alt held on a 2D histogram in cell selection, a press paints or clears its cell.
    if (hist_cell_pick_press(wb, in, button)) {
        frame(wb);
        return;
    }
    // A left press on an axis of engaged parallel coordinates starts a brush, not a turn.
    if (button == PressButton::Left && pcoords_drag_press(wb, in)) {
        frame(wb);
        return;
    }
    // A left press on a sub-sphere of engaged full magnetometry chooses it, not a turn.
    if (button == PressButton::Left && full_mag_press(wb, in)) {
        frame(wb);
        return;
    }
    slot_drag_press(wb, in, button);
    press_traces(wb, in, button);
    frame(wb);
}

void panel1_MouseUp(Workbench& wb, const PointerInput& in, PressButton button) {
    InteractionState& s = ia(wb);
    s.which_3d_translating = false;
    s.mouse_down_sliders = false;
    s.menu.title_drag = false;
    if (wb.platform.prompts != nullptr) show_pending_vis_warnings(wb.vis, *wb.platform.prompts);
    if (button == PressButton::Right) {
        s.mouse_right_down = false;
    } else if (button == PressButton::Left) {
        s.mouse_left_down = false;
        s.which_3d_left_mouse_button_down = false;
        // The band-height modes toggle on release over their buttons; at most one is on.
        update_hover(wb, in);
        const HitCell* c = hovered_bar_cell(wb);
        VisState& vs = wb.vis;
        if (c != nullptr && c->action == ViewAction::WhiteLinesHeight && s.which_3d_2d_white_lines_height_ready) {
            vs.white_lines_adjust_height = !vs.white_lines_adjust_height;
            vs.marked_events_adjust_height = vs.bookmarks_adjust_height = false;
        } else if (c != nullptr && c->action == ViewAction::MarkedEventsBand && in.mods.none()) {
            vs.marked_events_adjust_height = !vs.marked_events_adjust_height;
            vs.white_lines_adjust_height = vs.bookmarks_adjust_height = false;
        } else if (c != nullptr && c->action == ViewAction::BookmarksBand && in.mods.none()) {
            vs.bookmarks_adjust_height = !vs.bookmarks_adjust_height;
            vs.white_lines_adjust_height = vs.marked_events_adjust_height = false;
        }
        s.which_3d_2d_white_lines_height_ready = false;
    }
    if (button == PressButton::Left) pcoords_drag_release(wb);
    slot_drag_release(wb, in, button);
    run_track_menu_requests(wb);
    run_cascade_menu_requests(wb);
    run_vis_export_requests(wb);
    run_hist_menu_requests(wb, in.mods);
    frame(wb);
}

void panel1_MouseWheel(Workbench& wb, const PointerInput& in, int delta, int lines) {
    if (view_input_refused(wb)) return;
    update_hover(wb, in);
    const int s = delta * lines / 120;
    // Rows that answer wherever the pointer is come first; they never zoom (all take modifiers).
    apply_wheel_rows(wb, ViewAction::None, in.mods, s);
    // An engaged slot takes the wheel over its menu (the traces and their cells are passed over).
    settings_menu_wheel(wb, in, s);
    const HitCell* c = hovered_bar_cell(wb);
    if (ia(wb).panels.hovered > 0) {
        apply_wheel_rows(wb, ViewAction::PanelWidget, in.mods, s);
    } else if (ia(wb).panels.hovered_corner >= 0) {
        apply_wheel_rows(wb, ViewAction::CornerButton, in.mods, s);
    } else if (c != nullptr) {
        apply_wheel_rows(wb, c->action, in.mods, s);
    } else if (wb.vis.trace_view.which_3d_2d_graphs_controls_ready && wb.vis.which_3d_engaged == 0) {
        apply_wheel_rows(wb, ViewAction::TraceControl, in.mods, s);
    } else if (in.mods.none() && trace_gate(wb) && split_in_memory(wb) && !band_mode_on(wb)) {
        const TracePointer t = locate(wb, in);
        if (t.in_columns) {
            TraceWindow& w = wb.traces.window;
            zoom_about(ia(wb).zoom_steps, w, wb.store.target_events, in.px, t.f, s);
            window_changed(wb);
        }
    }
    frame(wb);
}

void panel1_MouseEnter(Workbench& wb) {
    ia(wb).opengl_window_enter = true;
    wb.loop.pointer_in_view = true;
    // A key typed before the pointer came over the view was meant for somewhere else.
    wb.requests.keypressed = false;
    wb.vis.opengl_window_enter = true;
    // Dynamic sizing: the view takes the size it had when the sizing was switched on.
    const CornerState& c = ia(wb).panels.corner;
    if (c.dynamic_window_sizing && c.dynamic_width > 0 && c.dynamic_height > 0)
        request_view_size(wb, c.dynamic_width, c.dynamic_height);
    frame(wb);
}

void panel1_MouseLeave(Workbench& wb) {
    InteractionState& s = ia(wb);
    s.opengl_window_enter = false;
    wb.vis.opengl_window_enter = false;
    wb.loop.pointer_in_view = false;
    // Nothing stays hovered once the pointer has left.
    clear_bar_hover(wb.vis.trace_view);
    clear_panel_hover(wb);
    wb.vis.trace_view.which_3d_2d_graphs_controls_ready = false;
    s.hovered_cell = -1;
    s.hovered_split = -1;
    s.time_strip_hovered = false;
    // Dynamic sizing: away from the pointer the view keeps its height and the narrowest width.
    const CornerState& c = s.panels.corner;
    if (c.dynamic_window_sizing && c.dynamic_height > 0 && wb.vis.render3d) {
        request_view_size(wb, dynamic_leave_width, c.dynamic_height);
        set_control_text(wb.controls, ctl::opengl_3d_width, std::to_string(dynamic_leave_width));
        set_control_text(wb.controls, ctl::opengl_3d_height, std::to_string(c.dynamic_height));
    }
    frame(wb);
}

void view_focus_changed(Workbench& wb, bool focused) { ia(wb).has_focus = focused; }

bool panel1_KeyDown(Workbench& wb, int key, Modifiers mods) {
    if (!ia(wb).has_focus || view_input_refused(wb)) return false;
    if (panel_key(wb, key, mods)) return true;
    return apply_key_rows(wb, key, mods) > 0;
}

}  // namespace vekt
