#pragma once
// The dead-reckoned track's two number panels as the hand uses them: a press on a box chooses it,
// typed digits, a decimal point and a minus sign (Backspace and Delete edit) go into it, and
// Enter commits the number to the engaged track, which is rebuilt.
#include "app/common/pointer_input.h"
#include "frame/track_scene_draw.h"

namespace vekt {

struct Workbench;

// The open panel of the engaged dead-reckoned track as the view draws it (closed when none).
DrPanelDraw dr_panel_draw(const Workbench& wb);

// A press on a box of the open panel chooses that box for typing; true when the press was on
// the panel.
bool dr_panel_press(Workbench& wb, const PointerInput& in, PressButton button);

// A box of the open panel is being typed into.
bool dr_panel_box_chosen(const Workbench& wb);

// A key typed into the chosen box, if one is chosen: '0' .. '9', '.', '-', Backspace ('\b') or
// Delete (0x7f, empties the box). At most 10 characters are kept.
void dr_panel_type(Workbench& wb, int key);

// Enter: the typed text becomes the chosen box's value (an unparsable text commits 0), the panel
// closes and the track is rebuilt. A value that cannot stand (a step threshold or coefficient
// below 0, a longitude outside -180 .. 180, a latitude outside -90 .. 90) is refused with a
// message and the box stays chosen. Returns false when no box was chosen.
bool dr_panel_commit(Workbench& wb, double value);

}  // namespace vekt
