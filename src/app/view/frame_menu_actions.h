#pragma once
// What the frame cells of the settings menu do (the cells are view/settings_menu_cells_frame.*):
// a left press switches the frame style, the axes, the cogs or the grid; a right press holds the
// cell (or lets it go), so that the wheel over the value rows steps its values.
#include <span>

#include "app/view/settings_menu_actions.h"

namespace vekt {

std::span<const MenuActionRow> settings_menu_frame_actions();

}  // namespace vekt
