#pragma once
// The cell of the magnetometer sphere (an XYZ plot of the magnetometer axes) in the settings menu:
// the reference sphere on or off, its radius on the wheel. Its action is app/view/mag_scene_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_mag_cells();

}  // namespace vekt
