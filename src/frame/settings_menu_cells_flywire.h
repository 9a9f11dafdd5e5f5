#pragma once
// The fly-wire press cells of the rotation-correction slot (kind 12): which sensor's matrix the
// Ctrl drag turns, and the store of the turned first sensor. Their actions are
// app/view/flywire_scene_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_flywire_cells();

}  // namespace vekt
