#pragma once
// The option cells of the 1D/2D histogram (kind 4) in the settings menu. Rows of the menu table
// (frame/settings_menu_cells.h); their actions are app/view/hist_1d2d_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_hist_cells();

}  // namespace vekt
