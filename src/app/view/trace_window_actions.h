#pragma once
// Workbench-level actions of the in-view traces: applying the smoothing of the control-panel row
// and bringing the visible window up to date after one of its bars moved.
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;

// Applies the smoothing window (field 5) of the control-panel row
// (`which_3d_2d_graphs_controls_locked_val`): carries it to the row's smoothing slider, recomputes
// the channel and clears the row's "changed" flag (field 29). Returns false when the row has no
// smoothing to apply.
bool _3d_2d_actuate_smoothing(Workbench& wb);

// The slider that carries the smoothing window of a fixed trace row, or empty.
std::string smoothing_slider_of_row(int row);

enum class WindowBar { Left, Right, Centre };

// Brings the visible window up to date after `moved` changed: the centre bar keeps the width, the
// end bars keep their order; then the window is refreshed and the bar boxes rewritten.
void update_slider_bar_checkboxes(Workbench& wb, WindowBar moved);
// Visible window = the whole split.
void reset_slider_bars(Workbench& wb);

// Every readout at the white lines: the white-line statistics of the derived channels first,
// then the values overlay and the time texts. False when a white line lies outside the split.
bool update_text_value_boxes_with_slider_and_time_position(Workbench& wb);

// "Left white line" / "Right white line" moved: the white lines take the sliders' positions
// (offsets from the first sample of the visible window, kept inside it) and every readout at
// them is brought up to date.
void white_line_slider_moved(Workbench& wb);
// Puts the white-line sliders on the white lines of the visible window (range and position),
// without running their reaction.
void show_white_lines_on_sliders(Workbench& wb);

}  // namespace vekt
