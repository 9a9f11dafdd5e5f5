/*
 * Turns presses and wheel turns on three cells of an XYZ plot into new slot settings, remade
 * series and a rebuilt plot. Each slot keeps its own flags and windows, while the smoothed
 * acceleration, smoothed pitch and depth difference lie once in wb.traces.feeds and are shared by
 * the slots. A change runs in a fixed order: setting first, then the series that depends on it,
 * then create_dot_plot_new_vis. The prepare and ensure functions fill in series whose length does
 * not fit the event count, and forgetting them empties all three.
 */
#include "app/kinds/dot_subtract_actions.h"

#include <algorithm>

#include "app/kinds/menu_wheel_rows.h"
#include "app/common/workbench.h"
#include "app/kinds/dot_plot_actions.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "vis/view_feeds.h"
#include "vis/vis_slots.h"

namespace vekt {

namespace {

// Does no range check, so v must already be a valid slot index.
Visualisation& slot_at(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
// The range tests come first because slot_at indexes straight away; -1 or myVizCreated itself
// gives false without touching myViz.
bool xyz_slot(Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated && slot_at(wb, v).kind == VisKind::DotPlot3d; }

void make_depth_diff(Workbench& wb, int v) {
    second_depth_diff(wb.store, slot_at(wb, v).depth_diff_window, wb.time.global_sampling_freq, wb.traces.feeds);
}

// The smoothed acceleration with the slot's window (one series for the process, as the plot that
// asked last made it).
void make_smoothed_acc(Workbench& wb, int v) {
    // The window passed on is at least 1, so a setting of 0 still smooths with 1.
    second_smoothed_acc_loop(wb.store, std::max(slot_at(wb, v).acc_smoothing, 1), wb.traces.feeds);
}

// The pitch series and the depth difference that reads it.
void make_pitch_series(Workbench& wb, int v) {
    second_pitch_smoothing(wb.store, slot_at(wb, v).pitch_smoothing, wb.traces.feeds);
    // Must follow the smoothing, or the difference would be taken from the previous pitch series.
    make_depth_diff(wb, v);
}

// The subtraction on or off; on makes the smoothed acceleration with the slot's window.
bool subtract_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || !xyz_slot(wb, p.slot)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    // Switching off leaves the force and depth-weighting flags as they are, so they apply again
    // when subtraction comes back on.
    z.subtract_smoothed_acc = !z.subtract_smoothed_acc;
    if (z.subtract_smoothed_acc) make_smoothed_acc(wb, p.slot);
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

// The force columns of the points' file (the differences times the mass and g).
bool force_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || !xyz_slot(wb, p.slot)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    // Without subtraction there are no differences to convert, so the press returns true but
    // changes nothing and rebuilds nothing.
    if (!z.subtract_smoothed_acc) return true;
    z.export_force_columns = !z.export_force_columns;
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

// Depth-rate weighting of the differences; on makes the pitch and depth-difference series.
bool depth_weighting_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || !xyz_slot(wb, p.slot)) return false;
    Visualisation& z = slot_at(wb, p.slot);
    if (!z.subtract_smoothed_acc) return true;
    z.depth_rate_weighting = !z.depth_rate_weighting;
    // Remade even when a series of the right length exists, because another slot may have made it
    // with different windows.
    if (z.depth_rate_weighting) make_pitch_series(wb, p.slot);
    create_dot_plot_new_vis(wb, p.slot);
    return true;
}

constexpr MenuActionRow subtract_actions[] = {
    {"which_3d_3d_plot_subtract_second_smoothed_acc", subtract_cell},
    {"which_3d_3d_plot_subtract_second_mass_acc", force_cell},
    {"which_3d_3d_plot_subtract_second_pitch_acc", depth_weighting_cell},
};

}  // namespace

std::span<const MenuActionRow> settings_menu_dot_subtract_actions() { return subtract_actions; }

// Makes the series only when its length is wrong; one of the right length stays, whichever slot's
// window made it.
void ensure_second_smoothed_acc(Workbench& wb, int v) {
    ViewFeeds& f = wb.traces.feeds;
    // Three values per event: 1000 events need 3000. A negative count is taken as 0, which an
    // empty series already satisfies.
    const auto whole = static_cast<std::size_t>(std::max<std::int64_t>(wb.store.target_events, 0)) * 3;
    if (f.second_smoothed_acc.size() != whole) make_smoothed_acc(wb, v);
}

void prepare_dot_plot_series(Workbench& wb, int v) {
    const Visualisation& z = slot_at(wb, v);
    if (z.subtract_smoothed_acc) ensure_second_smoothed_acc(wb, v);
    const auto T = static_cast<std::size_t>(std::max<std::int64_t>(wb.store.target_events, 0));
    // One value per event here. Only the depth difference is measured, but both pitch and
    // difference are remade, since the second is derived from the first.
    if (z.depth_rate_weighting && wb.traces.feeds.second_depth_diff.size() != T) make_pitch_series(wb, v);
}

// Emptied series fail the length tests as soon as there are events, so the next prepare makes
// those the slot's flags call for.
void forget_dot_plot_series(Workbench& wb) {
    ViewFeeds& f = wb.traces.feeds;
    f.second_smoothed_acc.clear();
    f.second_pitch_smoothed.clear();
    f.second_depth_diff.clear();
}

double acc_smoothing_of(Workbench& wb, int v) { return slot_at(wb, v).acc_smoothing; }
// The cast drops the fraction, so 7.9 is stored as 7; the other two window setters do the same.
void set_acc_smoothing(Workbench& wb, int v, double x) { slot_at(wb, v).acc_smoothing = static_cast<std::int32_t>(x); }
// The mass shown by the wheel row is held in depth_rate_factor.
double force_mass_of(Workbench& wb, int v) { return slot_at(wb, v).depth_rate_factor; }
void set_force_mass(Workbench& wb, int v, double x) { slot_at(wb, v).depth_rate_factor = static_cast<float>(x); }
double depth_diff_window_of(Workbench& wb, int v) { return slot_at(wb, v).depth_diff_window; }
void set_depth_diff_window(Workbench& wb, int v, double x) {
    slot_at(wb, v).depth_diff_window = static_cast<std::int32_t>(x);
}
double pitch_smoothing_of(Workbench& wb, int v) { return slot_at(wb, v).pitch_smoothing; }
void set_pitch_smoothing(Workbench& wb, int v, double x) { slot_at(wb, v).pitch_smoothing = static_cast<std::int32_t>(x); }
bool subtracting_acc(Workbench& wb, int v) { return slot_at(wb, v).subtract_smoothed_acc; }
bool force_columns_on(Workbench& wb, int v) { return slot_at(wb, v).export_force_columns; }
bool depth_weighting_on(Workbench& wb, int v) { return slot_at(wb, v).depth_rate_weighting; }

void smoothed_acc_changed(Workbench& wb, int v) {
    make_smoothed_acc(wb, v);
    create_dot_plot_new_vis(wb, v);
}
// No series here depends on the mass, so a rebuild is enough.
void force_mass_changed(Workbench& wb, int v) { create_dot_plot_new_vis(wb, v); }
// The smoothed pitch does not depend on this window and is left alone. The difference is remade
// even with subtraction off, but the plot is rebuilt only when it is on.
void depth_diff_changed(Workbench& wb, int v) {
    make_depth_diff(wb, v);
    if (slot_at(wb, v).subtract_smoothed_acc) create_dot_plot_new_vis(wb, v);
}
void pitch_smoothing_changed(Workbench& wb, int v) {
    make_pitch_series(wb, v);
    if (slot_at(wb, v).subtract_smoothed_acc) create_dot_plot_new_vis(wb, v);
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// The pitch cell has two rows told apart by the modifier: Ctrl alone turns the depth difference
// window, Shift the pitch smoothing. Values are positional, so their order must follow the fields
// of MenuWheelRow.
constexpr MenuWheelRow wheel_rows[] = {
    // The XYZ plot's smoothed acceleration, the mass of its force columns and its depth-rate series.
    {"which_3d_3d_plot_subtract_second_smoothed_acc", MenuMods::Any, "smoothed acceleration window", MenuWheelStep::Add,
     1, 3, false, true, 5, wheel_inf, false, acc_smoothing_of, set_acc_smoothing, smoothed_acc_changed, subtracting_acc, nullptr},
    {"which_3d_3d_plot_subtract_second_mass_acc", MenuMods::Any, "mass of the force columns", MenuWheelStep::Add, 1, 30,
     false, false, 0.1, wheel_inf, false, force_mass_of, set_force_mass, force_mass_changed, force_columns_on, nullptr},
    {"which_3d_3d_plot_subtract_second_pitch_acc", MenuMods::CtrlAlone, "depth difference window", MenuWheelStep::Add, 1,
     3, false, true, 2, wheel_inf, false, depth_diff_window_of, set_depth_diff_window, depth_diff_changed, depth_weighting_on,
     nullptr},
    {"which_3d_3d_plot_subtract_second_pitch_acc", MenuMods::ShiftAny, "pitch smoothing window", MenuWheelStep::Add, 1, 3,
     true, true, 2, wheel_inf, false, pitch_smoothing_of, set_pitch_smoothing, pitch_smoothing_changed, depth_weighting_on,
     nullptr},
};

}  // namespace

std::span<const MenuWheelRow> dot_subtract_wheel_rows() { return wheel_rows; }

}  // namespace vekt
