#pragma once
// The wheel's zoom of the visible window about the pointer.
#include <cstdint>
#include <vector>

#include "vis/interaction_state.h"
#include "vis/trace_data.h"

namespace vekt {

// One wheel step over the traces: s > 0 narrows the window to 95 %, s <= 0 widens it to 105 %,
// keeping the sample under the pointer (fraction f along the traces) where it is. The window
// always changes by at least one sample, so a narrow window can be widened again, and stays
// within the split (0 .. T - 1, at least two samples). A widening step taken at the pixel column
// of the last narrowing step, from the window that step produced, returns exactly to the window
// before it. `steps` holds the narrowing steps to undo, or the last widening step alone; either
// way the notches keep one anchor, carried along as the pointer moves between them, so widening a
// window of a few samples one sample a notch grows it about the pointer, not on one side.
void zoom_about(std::vector<ZoomStep>& steps, TraceWindow& w, std::int64_t T, std::int32_t px, double f, int s);

}  // namespace vekt
