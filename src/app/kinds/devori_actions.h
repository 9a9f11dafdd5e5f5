#pragma once
// The device-orientation slot (kind 13): its drawing, the orientation list and axis wheels, and
// the press that applies the chosen orientation to the heading computation.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds the drawing of slot v (the board turned to its orientation and its animal, turned to
// the heading at the left white line); nothing for a slot of another kind.
void create_device_orientation_new_vis(Workbench& wb, int v);
// The smoothed heading (degrees) of the sample at the left white line; 0 without one.
double heading_at_left_line(const Workbench& wb);
// After the white lines moved: slot v's animal turned again when the heading at the line changed.
void devori_follow_left_line(Workbench& wb, int v);

// The press cells of kind 13.
std::span<const MenuActionRow> settings_menu_devori_actions();

// Applies the orientation the slot's three axes matched: the axis selections, signs and
// inversions of its parameter row, the heading recomputed, the orientation and housing kept as
// the last applied. False (nothing changed) unless all three axes matched.
bool apply_device_orientation(Workbench& wb, int v);

// Wheel rows: conditions and follow-ups.
bool devori_reset_held(Workbench& wb, int v);       // a kind-13 slot with the reset cell held
void devori_from_list(Workbench& wb, int v);         // the axes from the orientation list
void devori_axes_changed(Workbench& wb, int v);      // the axis check after a surge/heave/sway step
void devori_rebuild(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> devori_wheel_rows();

}  // namespace vekt
