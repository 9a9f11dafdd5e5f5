#pragma once
// Drawing of the trace overlay of a RenderState: strips under the traces; captions, value boxes
// and white-line times over them.
#include "frame/render_state.h"

namespace vekt {

void draw_trace_strips(const RenderState& s);
void draw_trace_texts(const RenderState& s, RenderOutputs& out);

}  // namespace vekt
