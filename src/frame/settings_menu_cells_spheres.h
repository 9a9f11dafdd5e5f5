#pragma once
// The option cells of the 3D histogram (kind 8) and the sphere family (ball 3, Dubai plot 5,
// orientation sphere 6) in the settings menu. Rows of the menu table (frame/settings_menu_cells.h);
// their actions are app/view/hist_3d_actions.* and app/view/sphere_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_sphere_cells();

}  // namespace vekt
