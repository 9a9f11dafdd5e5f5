#pragma once
// The frame renderer: draws one complete frame of the view from a RenderState with OpenGL 1.x
// calls into the current context's back buffer (or bound framebuffer). It reads nothing else.
#include "frame/render_state.h"

namespace vekt {

void Render_new_viz(const RenderState& state, RenderOutputs& out);

// The view's fixed GL state and projection: clear colour black (alpha 0.5), depth 1, depth test
// with less-or-equal, nicest perspective hint; viewport = whole surface (height 0 counts as 1);
// orthographic x in +-1.5 W/H, y in +-1.5, z -30 .. 20; model-view identity.
void setup_view_projection(int W, int H);

// Reads the current frame (W x H) as RGB, bottom row first, rows packed without padding.
void read_frame_rgb(int W, int H, std::vector<std::uint8_t>& pixels);

}  // namespace vekt
