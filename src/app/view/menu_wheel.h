#pragma once
// The wheel over the settings menu of the engaged slot: one row per value that a menu cell's wheel
// steps (the cell, the modifiers, the value, the change per event, the bounds, clamped or wrapped,
// and the rebuild that the value feeds). The cells are those of the press table
// (frame/settings_menu_cells.h and its kind groups) and the wheel-only cells
// (frame/settings_menu_wheel_cells.h). With nothing of the menu under the pointer the wheel
// resizes the engaged slot.
#include <span>

#include "app/view/view_input.h"

namespace vekt {

struct Workbench;

enum class MenuWheelStep : unsigned char {
    Add,     // + num * s / den (times the pointer sensitivity when `by_sensitivity`), then the bounds
    Toggle,  // flips a yes/no value
    Custom,  // the row's own rule
};

// Which modifiers a row answers to; a key not named may be held or not.
enum class MenuMods : unsigned char { Any, None, NoCtrl, NoShift, Ctrl, CtrlNoShift, ShiftAny, ShiftNoCtrl,
                                      ShiftNoCtrlAlt, ShiftAltNoCtrl, NoCtrlShift, AltNoShift, CtrlShift,
                                      CtrlShiftNoAlt, CtrlShiftAlt, ShiftNoAlt, AltAlone, CtrlAlone, CtrlAlt };
bool menu_mods_match(MenuMods rule, const Modifiers& m);

struct MenuWheelRow {
    const char* flag;  // the hovered cell
    MenuMods mods;
    const char* value;  // what the row steps, for diagnostics and tests
    MenuWheelStep step;
    double num, den;      // change per event: num * s / den; a negative num steps against the wheel
    bool by_sensitivity;  // the change is multiplied by `mouse_sensitivity`
    bool whole;           // an integer value: old + change truncated toward zero
    double lo, hi;        // bounds
    bool wrap;            // past a bound: count round to the other one (integer values)
    double (*get)(Workbench&, int slot);
    void (*set)(Workbench&, int slot, double);
    void (*then)(Workbench&, int slot);         // follow-up, or nullptr
    bool (*when)(Workbench&, int slot);         // the row's condition, or nullptr
    void (*custom)(Workbench&, int slot, int s);  // for MenuWheelStep::Custom
};

std::span<const MenuWheelRow> menu_wheel_rows();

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
