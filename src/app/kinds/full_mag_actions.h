#pragma once
// The full-magnetometry slot (kind 15): its drawing, its press cells and wheel rows, and the press
// in the view that chooses a sub-sphere. The whole-file load and the offsets it leads to belong to
// the calibration area and are reached through the pipeline's steps.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;
struct PointerInput;

// Builds the row of slot v from the whole file's magnetometer; nothing for a slot of another kind.
void create_full_mag_new_vis(Workbench& wb, int v);
// Every full-magnetometry slot built again (after a load or a change of the selection).
void rebuild_full_mag_slots(Workbench& wb);

// The press cells of kind 15.
std::span<const MenuActionRow> settings_menu_full_mag_actions();

// A left press without modifiers on an engaged full-magnetometry slot over a sub-sphere's column:
// that sub-sphere's flag toggles and the row is drawn again. False (the press goes on) elsewhere.
bool full_mag_press(Workbench& wb, const PointerInput& in);

// Wheel rows: conditions and follow-ups.
bool full_mag_slot_engaged(Workbench& wb, int v);  // slot v is of kind 15
void full_mag_rebuild(Workbench& wb, int v);
void full_mag_alignment_toggled(Workbench& wb, int v);  // the option's sphere size follows it

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> full_mag_wheel_rows();

}  // namespace vekt
