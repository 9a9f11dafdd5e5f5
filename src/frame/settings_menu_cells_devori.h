#pragma once
// The press cells of the device-orientation slot (kind 13) and of the full magnetometry (kind 15).
// Their actions are app/view/devori_actions.*; the cells only the wheel works are in
// frame/settings_menu_wheel_cells.cpp.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_devori_cells();

}  // namespace vekt
