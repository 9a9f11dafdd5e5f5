#pragma once
// The wheel over a settings-menu cell as the kinds' tables give it: one row per value that a
// cell's wheel steps (the cell, the modifiers, the value, the change per event, the bounds,
// clamped or wrapped, and the rebuild that the value feeds). Each kind lists the rows of its own
// cells; the view's menu wheel finds the rows of the cell under the pointer in those tables.
#include <limits>
#include <span>

#include "app/common/pointer_input.h"
#include "frame/visualisation.h"

namespace vekt {

struct Workbench;
struct VisSlotBlocks;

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

inline constexpr double wheel_inf = std::numeric_limits<double>::infinity();

// Slot v (0-based) and its blocks, as the rows' accessors take them.
Visualisation& menu_slot(Workbench& wb, int v);
VisSlotBlocks& menu_blocks(Workbench& wb, int v);
// The process-wide pointer sensitivity; never below 1.
double pointer_sensitivity(const Workbench& wb);
// The reset cell is held (its value rows take the wheel).
bool reset_cell_held(Workbench& wb, int v);
// The slot follows the data (its track or plot is built from the split).
bool slot_tracking(Workbench& wb, int v);

// Accessors of a slot field and of a field of its track settings, as the rows take them.
template <auto F>
double menu_slot_get(Workbench& wb, int v) {
    return static_cast<double>(menu_slot(wb, v).*F);
}
template <auto F>
void menu_slot_set(Workbench& wb, int v, double x) {
    auto& f = menu_slot(wb, v).*F;
    f = static_cast<std::remove_reference_t<decltype(f)>>(x);
}
template <auto F>
double menu_track_get(Workbench& wb, int v) {
    return static_cast<double>(menu_slot(wb, v).dr_settings.*F);
}
template <auto F>
void menu_track_set(Workbench& wb, int v, double x) {
    auto& f = menu_slot(wb, v).dr_settings.*F;
    f = static_cast<std::remove_reference_t<decltype(f)>>(x);
}
#define MENU_SLOT_FIELD(f) menu_slot_get<&Visualisation::f>, menu_slot_set<&Visualisation::f>
#define MENU_TRACK_FIELD(f) menu_track_get<&DrSettings::f>, menu_track_set<&DrSettings::f>

}  // namespace vekt
