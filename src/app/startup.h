#pragma once
// The main window's construction order without the widgets: screen limits, reset of every start
// value, then the fixed buffers. The Qt window builds its controls first and then calls this.
namespace vekt {

struct Workbench;

// Returns false when a fixed buffer could not be allocated; the message was shown and the
// window is asked to end the program.
bool construct_main_window_state(Workbench& wb, int desktop_width, int desktop_height);

// The fixed buffers of the main window, allocated once; the same failure handling.
bool allocate_fixed_buffers(Workbench& wb);

}  // namespace vekt
