#pragma once
// Making and engaging visualisations from the view: the selector ring (Ctrl + right press on an
// empty background opens it, hovering an item previews that kind, the next left press keeps the
// preview), the preset of its last item, engaging a slot (Ctrl + left press on its handle) and
// releasing it (Ctrl + right press on the background).
#include "app/kinds/slot_making.h"
#include "app/view/view_input.h"
#include "frame/view_hit_cells.h"
#include "vis/vis_slots.h"

namespace vekt {

struct Workbench;

// True while the ring is open.
bool selector_ring_open(const Workbench& wb);
// Opens the ring (nothing engaged), or closes it discarding any preview.
void selector_ring_toggle(Workbench& wb);
// The pointer over the open ring: the item under it is previewed (a slot of that kind is made
// and built), leaving the items removes the preview.
void selector_ring_hover(Workbench& wb, const PointerInput& in);
// The left press that closes the ring: the preview becomes a normal slot; the preset item makes
// the preset. Returns the action taken (RingClose or Preset).
ViewAction selector_ring_close(Workbench& wb);

// The preset: an XYZ plot of axes 5, 7, 9 and the three histograms of their pairs, side by side.
// Refused, with the limit's message, when four more slots do not fit.
bool create_vis_preset(Workbench& wb);

// The creating keys: a slot of `kind` in the middle of the view, engaged and built. Refused with
// the limit's message when the board is full; a second parallel-coordinates slot is refused
// silently. `ctrl` on an XYZ plot takes the acceleration axes 4, 6, 8. False when refused.
bool create_vis_from_key(Workbench& wb, VisKind kind, bool ctrl);

// Ctrl + left press on a slot's handle.
void engage_slot(Workbench& wb, std::int32_t selected);
// Ctrl + right press on the background.
void release_slot(Workbench& wb);

}  // namespace vekt
