#pragma once
// Cells of a 2D histogram chosen with the pointer: with the engaged histogram two-dimensional, its
// data selection on and set to cell selection, and Alt held (alone, with Ctrl or with Shift), a
// move without a button shows the height of the cell under the pointer, and the left button paints
// cells into the selection while the right one clears them. The grid spans 0.70588 of the slot's
// size (times a third of the view's height, in pixels) either side of the slot's centre.
#include "app/common/pointer_input.h"

namespace vekt {

struct Workbench;

// A pointer move: the hovered cell (no button) or the cell painted or cleared (a button held).
// True when the move belonged to the cell selection, so no drag of the slot or the traces follows.
bool hist_cell_pick_move(Workbench& wb, const PointerInput& in);

// A left or right press: the cell under the pointer painted or cleared as a move with that button
// held would. True when the press belonged to the cell selection (no drag starts).
bool hist_cell_pick_press(Workbench& wb, const PointerInput& in, PressButton button);

}  // namespace vekt
