#pragma once
// Drags of the engaged visualisation in the view: a left drag turns it (its orientation matrix by
// the trackball, its tilt and turn, or its spin with Alt at the press), moves it when the press
// was on its selection handle or Shift is held, and a right drag moves the camera sliders. The
// release commits the angles and, with "Auto quads" ticked, bakes the orientation of a dot plot
// into the acceleration of the loaded split.
#include "app/view/view_input.h"

namespace vekt {

struct Workbench;

// The press of a drag (called once the press reached no cell, panel or ring).
void slot_drag_press(Workbench& wb, const PointerInput& in, PressButton button);
// Every move with a button held; a left drag acts only while the pointer is inside the view.
void slot_drag_move(Workbench& wb, const PointerInput& in);
// The release of a button.
void slot_drag_release(Workbench& wb, const PointerInput& in, PressButton button);

// Bakes the engaged slot's orientation into channels 49-51 (and, through the offsets in use,
// 0-2), returns the slot to the identity orientation and recomputes what follows the
// acceleration. False (nothing changed) when no dot plot is engaged or no split is loaded.
bool do_quat(Workbench& wb);

}  // namespace vekt
