#pragma once
// The option cells of parallel coordinates (kind 16) in the settings menu. Rows of the menu table
// (frame/settings_menu_cells.h); their actions are app/view/pcoords_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_pcoords_cells();

}  // namespace vekt
