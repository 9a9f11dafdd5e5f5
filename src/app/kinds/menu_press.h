#pragma once
// A press on a settings-menu cell as the kinds' actions receive it, and the row that ties a cell's
// flag to its action. Each kind lists its cells' actions in one table of these rows; the view's
// settings menu finds the action of the cell under the pointer in those tables.
#include "app/common/pointer_input.h"

namespace vekt {

struct Workbench;

// One press on a cell: the engaged slot (0-based), the button and the modifiers.
struct MenuPress {
    int slot = 0;
    PressButton button = PressButton::Left;
    Modifiers mods;
    int px = 0, py = 0, W = 1, H = 1;
};

// A cell's action; true when the press did something (a press the cell does not answer, for
// example a right press on a cell that takes only the left button, returns false).
using MenuHandler = bool (*)(Workbench& wb, const MenuPress& p);

struct MenuActionRow {
    const char* flag;  // the cell's flag (frame/settings_menu_cells.h)
    MenuHandler act;
};

}  // namespace vekt
