#pragma once
// The option cells of the track kinds in the settings menu: GPS (kind 9), dead reckoning (kind 11)
// and the centripetal track (kind 17). Rows of the menu table (frame/settings_menu_cells.h); their
// actions are app/view/track_menu_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_track_cells();

}  // namespace vekt
