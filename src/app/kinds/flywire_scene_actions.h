#pragma once
// The fly-wire cells of the rotation-correction slot (kind 12): choosing which sensor's matrix a
// Ctrl drag turns, and storing the first sensor's points turned by the slot's view.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

std::span<const MenuActionRow> settings_menu_flywire_actions();

}  // namespace vekt
