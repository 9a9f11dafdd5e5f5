#pragma once
// The 1D/2D histogram slot (kind 4) on the workbench: its build from the slot's channels and
// range, the difference of two histograms, and what its settings-menu cells and wheel rows do.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds slot v when it is a kind-4 slot: counts the samples of its range, keeps the ranges in
// `hist_limits`, the islands when island detection is on, and the drawing; a difference slot
// takes the difference of its two histograms. Difference slots that read slot v follow it.
void create_1d2d_hist_new_vis(Workbench& wb, int v);

std::span<const MenuActionRow> settings_menu_hist_actions();

// Wheel rows of the histogram cells.
double hist_bins_x(Workbench& wb, int v);
void set_hist_bins_x(Workbench& wb, int v, double x);
double hist_bins_y(Workbench& wb, int v);
void set_hist_bins_y(Workbench& wb, int v, double x);
void hist_rebuild(Workbench& wb, int v);
// Ctrl: y takes the same bins as x; Ctrl + Shift: every other tracking histogram takes both.
void hist_square_bins(Workbench& wb, int v, int s);
void hist_all_bins(Workbench& wb, int v, int s);
// The hull cell's wheel: the water level is shown with a 2D histogram's hull or in island
// division. With the level curve on it steps the level's percent (0 .. 100), else the chosen
// threshold (a step of the wheel up chooses a lower one); Ctrl + Shift gives every other histogram
// the same percent; Ctrl + Shift + Alt steps the threshold 1/20 of the list at a time.
bool hist_water_level_shown(Workbench& wb, int v);
bool hist_level_curve_off(Workbench& wb, int v);
void hist_water_level_step(Workbench& wb, int v, int s);
void hist_water_level_all(Workbench& wb, int v, int s);
void hist_water_level_coarse(Workbench& wb, int v, int s);
// The 1D cut's row, within the rows of the histogram; the cut's scale given to every histogram.
void hist_cut_row_step(Workbench& wb, int v, int s);
void hist_cut_scale_to_all(Workbench& wb, int v);
// The data-selection kind 0..2 counted round; kind 0 (island division) turns island detection on.
void hist_selection_kind_step(Workbench& wb, int v, int s);
// The divider cell of a 2D histogram: without keys in line division the first divider, counted
// round the grid's edge (0 .. 2 (bins_x + bins_y) - 1); Alt the island a push takes (1 .. the
// number of islands); Ctrl the value a push gives its samples (at least 1).
bool hist_divider_shown(Workbench& wb, int v);
bool hist_line_division(Workbench& wb, int v);
void hist_divider_step(Workbench& wb, int v, int s);
void hist_island_step(Workbench& wb, int v, int s);
void hist_push_value_step(Workbench& wb, int v, int s);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> hist_1d2d_wheel_rows();

}  // namespace vekt
