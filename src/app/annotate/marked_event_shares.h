#pragma once
// The marked-event shares drawn over the traces, from the loaded split.
namespace vekt {

struct Workbench;

// Marked-event shares of the visible window and the split, and of the whole file.
void create_marked_events_new_vis(Workbench& wb);
void update_full_data_marked_events_pie(Workbench& wb);

}  // namespace vekt
