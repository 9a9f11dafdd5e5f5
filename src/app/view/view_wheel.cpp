/*
 * Steps a value when the wheel turns over a cell of the view. Two tables are searched, the one
 * here and then the panels' one, and every row that fits the cell, the modifiers and its own
 * condition is applied. An ordinary row reads its value with `get`, adds the step, brings the
 * result within bounds, stores it with `set` and then runs its follow-up, often a redraw request.
 * Custom rows skip that path and do their own bounding and refreshing.
 */
#include "app/view/view_wheel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/annotate/marked_events_actions.h"
#include "app/view/panel_wheel.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "vis/horiz_lines.h"
#include "controls/control_access.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

// Upper bound of the rows that have no limit; clamping against it leaves a large value as it is.
constexpr double inf = std::numeric_limits<double>::infinity();

InteractionState& ia(Workbench& wb) { return wb.interaction(); }

// The marking value shown in the bookmarks page's box; a text that is not a number 0..9 counts
// as 1.
double marking_value(Workbench& wb) {
    const int v = control_int_or(wb.controls, ctl::bookmarks_me_value_tb, 1);
    return v >= 0 && v <= 9 ? v : 1;
}
// After writing the text this runs the box's change handler itself, so what depends on the value
// follows a wheel step as well.
void set_marking_value(Workbench& wb, double v) {
    wb.controls.set_text(ctl::bookmarks_me_value_tb, std::to_string(static_cast<int>(v)));
    marked_event_value_box_changed(wb, ctl::bookmarks_me_value_tb);
}

// A negative index from the combo, as when nothing is selected, counts as category 0, so stepping
// starts from a valid entry.
double category(Workbench& wb) { return std::max(wb.controls.selected(ctl::bookmark_category_combo), 0); }
// Three combos show the category while `category` reads just the first, so all are written
// together to stay in step.
void set_category(Workbench& wb, double v) {
    const int k = static_cast<int>(v);
    for (ControlId combo : {ctl::bookmark_category_combo, ctl::time_series_expression_builder_bookmark_category_combo,
                              ctl::expression_build_bookmark_categories_combo})
        wb.controls.set_selected(combo, k);
}

// Ctrl over the marked-events band button: every positive mark between the white lines moves by
// the step, unless that would reach 10.
void adjust_marks_between_white_lines(Workbench& wb, int s) {
    std::int64_t a = 0, b = 0;
    // Without a usable range between the white lines no mark is touched. Both ends of the range
    // are included in the loop.
    if (!marked_events_white_line_range(wb, a, b)) return;
    std::int32_t* me = wb.store.channel(ch::marked_events);
    for (std::int64_t i = a; i <= b; ++i) {
        if (me[i] <= 0) continue;
        // With s = 3 a mark of 4 becomes 5 and a 9 stays 9, since 10 is refused. With s = -6 a
        // mark of 1 would be -1 and is stored as 0. A mark that reaches 0 is skipped from then on,
        // so turning the wheel back does not restore it.
        const int v = static_cast<int>(me[i] + s / 3.0);
        if (v < 10) me[i] = std::max(v, 0);
    }
    refresh_marked_events(wb);
}

void redraw(Workbench& wb) { wb.requests.opengl_state_change = true; }

// Over the trace-control cell: the chosen trace row steps against the wheel through the fixed,
// user-channel and differential rows, and the trace controls follow it.
void choose_trace_row(Workbench& wb, int s) {
    TraceViewState& tv = wb.vis.trace_view;
    TraceTable& t = wb.traces.table;
    // Kept at 0 or above because the clamp below needs an upper bound no smaller than its lower
    // one, even when the tables are empty.
    const int last = std::max(t._3d_2d_diffs_count + t.which_3d_2d_graphs_controls_total - 1, 0);
    // Subtracting makes the list run against the wheel: from row 5, s = 3 gives row 4, and row 0
    // stays 0.
    const int v = static_cast<int>(std::clamp(std::trunc(tv.which_3d_2d_graphs_controls - s / 3.0), 0.0, static_cast<double>(last)));
    tv.which_3d_2d_graphs_controls = v;
    t.which_3d_2d_graphs_controls_locked_val = v;
    redraw(wb);
}

HorizWhiteLineControls& horiz(Workbench& wb) { return wb.traces.horiz.horiz_white_line_controls; }
bool first_horiz_line_shown(Workbench& wb) { return horiz(wb).line1_on != 0; }

// The horizontal lines' areas and fills follow a switch; with crossings marked, channel 87
// changed and its shares follow.
void regenerate_horiz_fill(Workbench& wb) {
    const HorizWhiteLineControls& c = horiz(wb);
    if (c.line1_on || c.line2_on) {
        generate_horiz_line_acc_fill(wb.traces, wb.store, wb.marks.marked_event_value);
        if (c.line1_on && c.mark_crossings) refresh_marked_events(wb);
    }
    redraw(wb);
}

// The MarkedEventsBand rows name exact modifier combinations, so one event steps at most one of
// its values; a looser rule there would make two rows act together. Custom rows leave `get` and
// `set` null, every other step needs both.
constexpr WheelRow rows[] = {
    {ViewAction::TraceControl, WheelMods::Any, "trace row", WheelStep::Custom, -1, 0, inf, false, nullptr, nullptr, nullptr,
     choose_trace_row, nullptr},
    {ViewAction::TraceLayout, WheelMods::None, "overlay line thickness", WheelStep::Third, 1, 1, 5, false,
     [](Workbench& wb) -> double { return ia(wb)._3d_2d_display_overlay_line_thickness; },
     [](Workbench& wb, double v) { ia(wb)._3d_2d_display_overlay_line_thickness = static_cast<int>(v); }, redraw, nullptr, nullptr},
    {ViewAction::TraceLayout, WheelMods::Ctrl, "overlay line dots", WheelStep::Third, 1, 0, 2, true,
     [](Workbench& wb) -> double { return ia(wb)._3d_2d_display_overlay_line_dots; },
     [](Workbench& wb, double v) { ia(wb)._3d_2d_display_overlay_line_dots = static_cast<int>(v); }, redraw, nullptr, nullptr},
    {ViewAction::ValuesOverlay, WheelMods::Ctrl, "overlay opaque", WheelStep::Toggle, 1, 0, 1, false,
     [](Workbench& wb) -> double { return ia(wb)._3d_2d_display_overlay_opaque ? 1 : 0; },
     [](Workbench& wb, double v) { ia(wb)._3d_2d_display_overlay_opaque = v != 0; }, redraw, nullptr, nullptr},
    {ViewAction::ValuesOverlay, WheelMods::None, "overlay scale", WheelStep::Hundred, 1, 0.1, inf, false,
     [](Workbench& wb) -> double { return ia(wb).which_3d_2d_overlay_display_scale; },
     [](Workbench& wb, double v) { ia(wb).which_3d_2d_overlay_display_scale = static_cast<float>(v); }, redraw, nullptr, nullptr},
    {ViewAction::ValuesOverlay, WheelMods::ShiftNoCtrl, "text thickness", WheelStep::Third, 1, 1, 5, false,
     [](Workbench& wb) -> double { return ia(wb).text_thickness; },
     [](Workbench& wb, double v) { ia(wb).text_thickness = static_cast<int>(v); }, redraw, nullptr, nullptr},
    {ViewAction::WhiteLinesHeight, WheelMods::Any, "white-line fill strength", WheelStep::Twice, 1, 0, 100, false,
     [](Workbench& wb) -> double { return wb.vis.trace_view.white_line_fill_strength; },
     [](Workbench& wb, double v) { wb.vis.trace_view.white_line_fill_strength = static_cast<int>(v); }, redraw, nullptr, nullptr},
    {ViewAction::BookmarksBand, WheelMods::Any, "bookmark category", WheelStep::Third, 1, 0, 13, false, category,
     set_category, redraw, nullptr, nullptr},
    {ViewAction::MarkedEventsBand, WheelMods::None, "marking value", WheelStep::Third, 1, 0, 9, false, marking_value,
     set_marking_value, redraw, nullptr, nullptr},
    {ViewAction::MarkedEventsBand, WheelMods::CtrlAlone, "marks between the white lines", WheelStep::Custom, 1, 0, 9,
     false, nullptr, nullptr, nullptr, adjust_marks_between_white_lines, nullptr},
    {ViewAction::MarkedEventsBand, WheelMods::ShiftAlone, "mark every", WheelStep::Third, 1, 1, inf, false,
     [](Workbench& wb) -> double { return ia(wb).me_mark_every; },
     [](Workbench& wb, double v) { ia(wb).me_mark_every = static_cast<int>(v); }, redraw, nullptr, nullptr},
    {ViewAction::MarkedEventsBand, WheelMods::CtrlShift, "mark offset", WheelStep::Third, 1, 0, inf, false,
     [](Workbench& wb) -> double { return ia(wb).me_mark_offset; },
     [](Workbench& wb, double v) { ia(wb).me_mark_offset = static_cast<int>(v); }, redraw, nullptr, nullptr},
    {ViewAction::MarkedEventsBand, WheelMods::AltAlone, "global change from", WheelStep::Third, 1, 1, 9, false,
     [](Workbench& wb) -> double { return ia(wb).me_global_from; },
     [](Workbench& wb, double v) { ia(wb).me_global_from = static_cast<int>(v); }, redraw, nullptr, nullptr},
    {ViewAction::MarkedEventsBand, WheelMods::ShiftAlt, "global change to", WheelStep::Third, 1, 1, 9, false,
     [](Workbench& wb) -> double { return ia(wb).me_global_to; },
     [](Workbench& wb, double v) { ia(wb).me_global_to = static_cast<int>(v); }, redraw, nullptr, nullptr},
    // Wherever the pointer is, while the first horizontal line is shown.
    {ViewAction::None, WheelMods::CtrlAltNoShift, "second horizontal line shown", WheelStep::Toggle, 1, 0, 1, false,
     [](Workbench& wb) -> double { return horiz(wb).line2_on; },
     [](Workbench& wb, double v) { horiz(wb).line2_on = v != 0 ? 1 : 0; }, regenerate_horiz_fill, nullptr,
     first_horiz_line_shown},
    {ViewAction::None, WheelMods::CtrlShiftAlt, "crossings of the first horizontal line marked", WheelStep::Toggle, 1, 0,
     1, false, [](Workbench& wb) -> double { return horiz(wb).mark_crossings; },
     [](Workbench& wb, double v) { horiz(wb).mark_crossings = v != 0 ? 1 : 0; }, regenerate_horiz_fill, nullptr,
     first_horiz_line_shown},
};

}  // namespace

// On a wrapping range of 0..2, n is 3: a value of 3 comes back as 0, 4 as 1 and -1 as 2. `fmod`
// keeps the sign of its first argument, hence the added n for negative remainders. Wrapping needs
// finite bounds and whole values, since 2.5 would come back as 2.5, above the upper bound.
double wheel_bounded(double v, double lo, double hi, bool wrap) {
    if (!wrap) return std::clamp(v, lo, hi);
    if (v >= lo && v <= hi) return v;
    const double n = hi - lo + 1;
    const double k = std::fmod(v - lo, n);
    return lo + (k < 0 ? k + n : k);
}

double wheel_bounded(const WheelRow& r, double v) { return wheel_bounded(v, r.lo, r.hi, r.wrap); }

// Ctrl ignores Shift and Alt, and ShiftNoCtrl ignores Alt; the rules ending in Alone exclude the
// other two modifiers.
bool wheel_mods_match(WheelMods rule, const Modifiers& m) {
    switch (rule) {
        case WheelMods::Any: return true;
        case WheelMods::None: return m.none();
        case WheelMods::Ctrl: return m.ctrl;
        case WheelMods::ShiftNoCtrl: return m.shift && !m.ctrl;
        case WheelMods::CtrlAlone: return m.ctrl && !m.shift && !m.alt;
        case WheelMods::ShiftAlone: return m.shift && !m.ctrl && !m.alt;
        case WheelMods::AltAlone: return m.alt && !m.ctrl && !m.shift;
        case WheelMods::CtrlShift: return m.ctrl && m.shift && !m.alt;
        case WheelMods::ShiftAlt: return m.shift && m.alt && !m.ctrl;
        case WheelMods::CtrlAltNoShift: return m.ctrl && m.alt && !m.shift;
        case WheelMods::CtrlShiftAlt: return m.ctrl && m.shift && m.alt;
    }
    return false;
}

std::span<const WheelRow> wheel_rows() { return rows; }

// Rows marked `ViewAction::None` are compared like any other, so they run only when `cell` is
// None. A caller that wants them while the pointer is over a cell has to make a separate call with
// None.
int apply_wheel_rows(Workbench& wb, ViewAction cell, const Modifiers& m, int s) {
    int applied = 0;
    const std::span<const WheelRow> spans[] = {rows, panel_wheel_rows()};
    for (const std::span<const WheelRow> span : spans)
    for (const WheelRow& r : span) {
        if (r.cell != cell || !wheel_mods_match(r.mods, m) || (r.when != nullptr && !r.when(wb))) continue;
        // Counts rows that matched, even if a bound then leaves the value unchanged.
        ++applied;
        switch (r.step) {
            case WheelStep::Custom: r.custom(wb, s); break;
            // The size and direction of s play no part: each event flips the value.
            case WheelStep::Toggle: r.set(wb, r.get(wb) != 0 ? 0 : 1); break;
            case WheelStep::Third: r.set(wb, wheel_bounded(r, std::trunc(r.get(wb) + r.sign * s / 3.0))); break;
            // Not truncated, because this step is for real values: s = 3 moves a scale of 1.0 to
            // 1.01.
            case WheelStep::Hundred: r.set(wb, wheel_bounded(r, r.get(wb) + r.sign * s / 300.0)); break;
            case WheelStep::Unit: r.set(wb, wheel_bounded(r, std::trunc(r.get(wb) + r.sign * s))); break;
            case WheelStep::Twice:
                // The second step reads the value just stored, so bounds apply after each one:
                // from 50, s = 3 gives 53 and then 56; from 98 it gives 100 twice.
                r.set(wb, wheel_bounded(r, std::trunc(r.get(wb) + r.sign * s)));
                r.set(wb, wheel_bounded(r, std::trunc(r.get(wb) + r.sign * s)));
                break;
        }
        if (r.then != nullptr) r.then(wb);
    }
    return applied;
}

}  // namespace vekt
