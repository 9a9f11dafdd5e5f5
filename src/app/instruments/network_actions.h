#pragma once
// The "NW" page: the network demonstration's settings, its generation and its result boxes.
#include "frame/render_state.h"

namespace vekt {

struct Workbench;

// A network from the page's settings; the result boxes show how it went.
void generate_brain(Workbench& wb);
// The network as the view draws it: shown while the display box is ticked and a network exists.
NetworkDraw network_draw(const Workbench& wb);

}  // namespace vekt
