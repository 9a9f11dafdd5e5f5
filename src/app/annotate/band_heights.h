#pragma once
// The "Set visual height" buttons: a band of the in-view traces takes the vertical extent between
// the two horizontal lines, the lower line as its lower edge.
namespace vekt {

struct Workbench;

// "Set visual height of Bookmarks": the bookmark bands (`bookmark_start`, `bookmark_stop`).
void bookmark_set_height_button_Click(Workbench& wb);
// "Set visual height of Marked Events": the marked-event band (`marked_events_start`,
// `marked_events_stop`).
void marked_events_set_height_button_Click(Workbench& wb);
// "Set visual height of Behavioural Cascade on 2D graphs": the cascade band (`bc_events_start`,
// `bc_events_stop`).
void set_visual_height_bc_button_Click(Workbench& wb);

}  // namespace vekt
