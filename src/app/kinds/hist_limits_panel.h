#pragma once
// The 1D/2D histogram's limits panel as the hand uses it: opened at the pointer from the
// histogram's range cell, a press on a box chooses it, typed digits, a decimal point and a minus
// sign (Backspace and Delete edit) go into it, and Enter commits the number to the engaged
// histogram, which is counted again.
#include "app/kinds/menu_press.h"
#include "app/common/pointer_input.h"
#include "frame/track_scene_draw.h"

namespace vekt {

struct Workbench;

// The range cell without Ctrl: the panel opened or closed at the pointer.
bool hist_limits_panel_cell(Workbench& wb, const MenuPress& p);

// The open panel of the engaged histogram as the view draws it (closed when none): the user
// limits, the bins and the user bin widths.
DrPanelDraw hist_limits_panel_draw(const Workbench& wb);

// A left press on a box of the open panel chooses that box; true when the press was on it.
bool hist_limits_panel_press(Workbench& wb, const PointerInput& in, PressButton button);

bool hist_limits_panel_box_chosen(const Workbench& wb);

// A key typed into the chosen box: '0' .. '9', '.', '-', Backspace ('\b') or Delete (0x7f,
// empties the box). At most 10 characters are kept.
void hist_limits_panel_type(Workbench& wb, int key);

// Enter: the typed number becomes the chosen box's value (an unparsable text commits 0). Boxes
// 1 .. 4 the user's x min, x max, y min, y max with the bin width of that axis recomputed as
// (max - min) / bins; 5 and 6 the x and y bins (kept within 1 .. 400); 7 and 8 the x and y bin
// widths (0 becomes 1), the maximum moved to min + bins x width. A bin width below 0 is refused
// with a message and the box stays chosen. The panel closes and the histogram is counted again.
// False when no box was chosen.
bool hist_limits_panel_commit(Workbench& wb, double value);

// The panel closed (the slot let go of, the board changed).
void close_hist_limits_panel(Workbench& wb);

}  // namespace vekt
