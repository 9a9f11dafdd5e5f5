#pragma once
// The option cells of the dot plots (kind 1 XY plot, kind 2 XYZ plot, kind 12 rotation correction)
// and their clustering in the settings menu. Rows of the menu table (frame/settings_menu_cells.h);
// their actions are app/view/dot_plot_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_dot_cells();

}  // namespace vekt
