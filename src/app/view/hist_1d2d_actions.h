#pragma once
// The 1D/2D histogram slot (kind 4) on the workbench: its build from the slot's channels and
// range, the difference of two histograms, and what its settings-menu cells and wheel rows do.
#include <span>

#include "app/view/settings_menu_actions.h"

namespace vekt {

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
// The data-selection kind 0..2 counted round; kind 0 (island division) turns island detection on.
void hist_selection_kind_step(Workbench& wb, int v, int s);

}  // namespace vekt
