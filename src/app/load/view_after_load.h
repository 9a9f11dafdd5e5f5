#pragma once
// Brings the view's data up to date after a split has loaded: the trace planes from the channel
// store, the trace table on first use, and the visible window over the whole split.
namespace vekt {

struct Workbench;

void refresh_view_after_load(Workbench& wb);

}  // namespace vekt
