#pragma once
// The option cells of the behavioural cascade (kind 14) in the settings menu. Rows of the menu
// table (frame/settings_menu_cells.h); their actions are app/view/cascade_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_cascade_cells();

}  // namespace vekt
