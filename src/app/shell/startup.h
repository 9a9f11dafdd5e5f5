#pragma once
// The main window's construction order without the widgets: screen limits, reset of every start
// value, then the fixed buffers. The Qt window builds its controls first and then calls this.
#include <string>

namespace vekt {

struct Workbench;

// Message naming an array that could not be allocated, then a clean end of the program.
// `loading` picks the text that asks to lower the number of events (arrays sized by the file).
void report_allocation_failure(Workbench& wb, const std::string& array_name, bool loading);

// Returns false when a fixed buffer could not be allocated; the message was shown and the
// window is asked to end the program.
bool construct_main_window_state(Workbench& wb, int desktop_width, int desktop_height);

// The fixed buffers of the main window, allocated once; the same failure handling.
bool allocate_fixed_buffers(Workbench& wb);

}  // namespace vekt
