#pragma once
// The frame cells of the settings menu: the frame style, the axes, the cogs and the grid, rows 1
// to 4 of column 0 for the kinds that draw a frame round their scene. A right press holds a cell;
// while it is held, the value rows of column 1 (the same rows the reset cell uses) step its
// values with the wheel (app/view/menu_wheel.*). Their actions are app/view/frame_menu_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_frame_cells();

}  // namespace vekt
