#pragma once
// The files of the 1D/2D histogram, written at the release after their cells asked for them: the
// grid of the engaged histogram (with Ctrl alone held, of every histogram, one after another),
// the 1D histogram with its cumulative frequency, the convex hull's level table, and the 3D
// histogram's cells.
#include "app/common/pointer_input.h"

namespace vekt {

struct Workbench;

void run_hist_menu_requests(Workbench& wb, const Modifiers& mods);

}  // namespace vekt
