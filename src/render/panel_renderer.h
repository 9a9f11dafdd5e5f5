#pragma once
// The open control panel and the corner buttons, drawn from the widget table (frame/panel_widgets.h)
// that the hover test and the press read, so each widget is drawn exactly where it answers.
#include "frame/render_state.h"

namespace vekt {

void draw_open_panel(const RenderState& s, RenderOutputs& out);
void draw_corner_buttons(const RenderState& s, RenderOutputs& out);

}  // namespace vekt
