#pragma once
// What every kind needs when it makes a slot: the workbench's values creation reads, the place
// of a slot just made, and the message when the board has no room left.
#include "vis/vis_slots.h"

namespace vekt {

struct Workbench;

// What creation needs, from the workbench.
VisEnv vis_env(const Workbench& wb);

// A slot just made: in the middle of the view, still, engaged and built.
void place_in_middle_engaged(Workbench& wb, int slot);

// The message shown when a visualisation cannot be made for want of room.
void show_vis_limit_message(Workbench& wb);

}  // namespace vekt
