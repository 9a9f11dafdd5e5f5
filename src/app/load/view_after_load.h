#pragma once
// Brings the view's data up to date after a split has loaded: the trace planes from the channel
// store, the trace table on first use, and the visible window over the whole split.
namespace vekt {

struct Workbench;

void refresh_view_after_load(Workbench& wb);

// The split's first frame, before the channels no trace shows are derived: the trace table on
// first use and the trace planes attached to the store, so the traces the view shows build from
// the split. The window, white lines and value boxes are left to refresh_view_after_load, which
// runs once every channel is derived (the steps before it read the white lines as they were).
void attach_traces_for_first_frame(Workbench& wb);

}  // namespace vekt
