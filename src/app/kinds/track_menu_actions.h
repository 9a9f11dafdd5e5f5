#pragma once
// What the option cells of the track kinds do (GPS, dead reckoning, centripetal track; the cells
// are view/settings_menu_cells_tracks.*). Exports are only requested by the press and written at
// the release, so that no question or file write runs while the button is held.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct Workbench;

std::span<const MenuActionRow> settings_menu_track_actions();

// The release: each requested export of the engaged slot runs once and its request is cleared.
void run_track_menu_requests(Workbench& wb);

}  // namespace vekt
