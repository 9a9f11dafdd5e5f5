#pragma once
// What the cells of the settings menu do (the cells themselves, their places and when they are
// shown, are the table of frame/settings_menu_cells.h). Each action is found by its cell's flag;
// a kind group adds one handler table to `settings_menu_action_groups()`.
#include <span>
#include <vector>

#include "app/kinds/menu_press.h"
#include "app/view/view_input.h"
#include "frame/settings_menu_cells.h"

namespace vekt {

struct Workbench;

std::span<const MenuActionRow> settings_menu_common_actions();
std::vector<std::span<const MenuActionRow>> settings_menu_action_groups();
// The action of the cell with this flag, null when none.
MenuHandler settings_menu_action(const char* flag);

// The state the cells' "shown" conditions read.
MenuContext settings_menu_context(const Workbench& wb);

// Recomputes which menu cell lies under the pointer (none unless a slot is engaged and the
// selector ring is closed). Called on every move and again at every press.
void settings_menu_hover(Workbench& wb, const PointerInput& in);

// A press over the menu: the hovered cell's action, once. True when the press landed on a cell
// (it then goes no further, whether or not the cell answered this button).
bool settings_menu_press(Workbench& wb, const PointerInput& in, PressButton button);

// A left press elsewhere than on the reset cell's value rows ends the held selections.
void clear_menu_holds(Workbench& wb);

// The menu cell whose values the wheel steps over the value rows; at most one is held.
enum class HeldCell : unsigned char { None, Reset, Sphere, Vector, Cogs, Quads, Axes };
// Holds `cell` and lets go of every other (None lets go of all); the options page is left as it is.
void hold_menu_cell(Workbench& wb, HeldCell cell);
HeldCell held_menu_cell(const Workbench& wb);

// Dragging the menu by its title bar: the title follows the pointer.
void settings_menu_drag(Workbench& wb, const PointerInput& in);

}  // namespace vekt
