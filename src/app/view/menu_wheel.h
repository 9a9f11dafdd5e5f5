#pragma once
// The wheel over the settings menu of the engaged slot: the rows (app/kinds/menu_wheel_rows.h) of
// the cell under the pointer, the menu's common cells' here and each kind's in its own file. The
// cells are those of the press table
// (frame/settings_menu_cells.h and its kind groups) and the wheel-only cells
// (frame/settings_menu_wheel_cells.h). With nothing of the menu under the pointer the wheel
// resizes the engaged slot.
#include <span>
#include <vector>

#include "app/kinds/menu_wheel_rows.h"

#include "app/view/view_input.h"

namespace vekt {

struct Workbench;

// The rows of the menu's common cells, then each kind's (in the kinds' files).
std::vector<std::span<const MenuWheelRow>> menu_wheel_row_groups();

// Applies every row of the cell `flag` to slot `slot` (0-based) whose modifiers and condition
// match. Returns the number of rows applied.
int apply_menu_wheel_rows(Workbench& wb, int slot, const char* flag, const Modifiers& m, int s);

// The wheel while a slot is engaged: the pointer sensitivity (Shift), the rows of the menu cell
// under the pointer (found again for this pointer position), the resize of the slot, and the
// bounds every slot keeps. Returns false (and does nothing) when no slot is engaged.
bool settings_menu_wheel(Workbench& wb, const PointerInput& in, int s);

// The flag of the menu cell under the pointer (press cells first, then the wheel-only cells), or
// nullptr; reads the hover state that the last move or wheel event left.
const char* settings_menu_wheel_flag(Workbench& wb, const PointerInput& in);

}  // namespace vekt
