#pragma once
// The XYZ plot's removal of the smoothed (static) acceleration: its cell, the force and depth-rate
// cells it opens, their wheel rows, and the smoothed series they read. The series are running means
// over the split with the slot's windows, made again when a window changes and after a split load.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

std::span<const MenuActionRow> settings_menu_dot_subtract_actions();

// Makes the smoothed acceleration of slot v (its window `acc_smoothing`) when the series held does
// not cover the loaded split.
void ensure_second_smoothed_acc(Workbench& wb, int v);

// Makes the series slot v reads that do not cover the loaded split: the smoothed acceleration
// while it subtracts it, the pitch and depth difference while it weights by the depth rate.
void prepare_dot_plot_series(Workbench& wb, int v);

// Forgets the series after a split was loaded or its channels changed.
void forget_dot_plot_series(Workbench& wb);

// Wheel rows: the acceleration window, the mass of the force columns, the depth-difference and
// pitch windows; each makes its series again and rebuilds the plot.
double acc_smoothing_of(Workbench& wb, int v);
void set_acc_smoothing(Workbench& wb, int v, double x);
double force_mass_of(Workbench& wb, int v);
void set_force_mass(Workbench& wb, int v, double x);
double depth_diff_window_of(Workbench& wb, int v);
void set_depth_diff_window(Workbench& wb, int v, double x);
double pitch_smoothing_of(Workbench& wb, int v);
void set_pitch_smoothing(Workbench& wb, int v, double x);
bool subtracting_acc(Workbench& wb, int v);
bool force_columns_on(Workbench& wb, int v);
bool depth_weighting_on(Workbench& wb, int v);
void smoothed_acc_changed(Workbench& wb, int v);
void force_mass_changed(Workbench& wb, int v);
void depth_diff_changed(Workbench& wb, int v);
void pitch_smoothing_changed(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> dot_subtract_wheel_rows();

}  // namespace vekt
