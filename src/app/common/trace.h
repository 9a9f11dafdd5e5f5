#pragma once
// The two function traces: the console trace (one line on standard output per traced call: the
// local date and time, a blank and the routine's name) and the in-window trace list (newest
// line first, numbered).
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;

struct TraceState {
    std::int32_t debug_textbox_counter = 0;
    std::string debug_textbox_fn_list;  // the hidden list's text, newest line first
};

// The prologue of a traced routine.
void trace(Workbench& wb, const char* routine);

// "dd/mm/yyyy hh:mm:ss name": the console trace line for a local time.
std::string format_trace_line(std::int64_t seconds_since_epoch_local, const char* routine);

// Handlers of the hidden trace controls.
void debug_clear_Click(Workbench& wb);                 // empties the in-window list
void debug_console_fns_CheckedChanged(Workbench& wb);  // console trace on or off
void debug_console_CheckedChanged(Workbench& wb);      // "Console": nothing to bring up here
void bring_up_console_fn();
// "Spill 112": writes sample number and bookmark colour (channel 112) between the white lines.
void button3_Click(Workbench& wb);

}  // namespace vekt
