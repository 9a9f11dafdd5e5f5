#pragma once
// The 3D histogram slot (kind 8) on the workbench: its build from the slot's three channels and
// range, and what its settings-menu cells and wheel rows do.
#include <cstdint>
#include <span>
#include <vector>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds slot v when it is a kind-8 slot: counts the samples of its range into its block of
// cells, keeps the limits, half bins and the largest and smallest count, and the drawing.
void determine_3d_hist_graph_arrays_new_vis(Workbench& wb, int v);

// The samples of [start, end) the slot's filters keep (its marked-event value, and its cascade
// address while the cascade filter is on): one byte a sample, empty when no filter is on.
std::vector<std::uint8_t> slot_range_filter(const Workbench& wb, int v, std::int64_t start, std::int64_t end);

std::span<const MenuActionRow> settings_menu_hist3d_actions();
// The lock-ranges and copy-limits cells of a kind-8 slot (the 1D/2D histogram passes them on).
bool hist3d_lock_ranges(Workbench& wb, const MenuPress& p);
bool hist3d_copy_limits(Workbench& wb, const MenuPress& p);

// Wheel row of the bins cell.
double hist3d_bins_of(Workbench& wb, int v);
void set_hist3d_bins(Workbench& wb, int v, double x);
void hist3d_rebuild(Workbench& wb, int v);
bool is_hist3d(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> hist_3d_wheel_rows();

}  // namespace vekt
