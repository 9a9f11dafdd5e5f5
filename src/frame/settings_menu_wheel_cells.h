#pragma once
// Cells of the settings menu that only the wheel works: a press on them does nothing, so they stay
// out of the press table (frame/settings_menu_cells.h) and the press walks past them, but they are
// laid out, drawn and hovered with the same grid and the same test. Their values and steps are the
// rows of app/view/menu_wheel.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_wheel_cells();

// The first applicable wheel cell under the pointer (index into settings_menu_wheel_cells()), -1
// when none.
int settings_menu_wheel_cell_at(const MenuContext& ctx, const MenuAnchor& a, int W, int H, int mx, int my);

// Index of the wheel cell with this flag, -1 when none.
int settings_menu_wheel_cell_index(const char* flag);

}  // namespace vekt
