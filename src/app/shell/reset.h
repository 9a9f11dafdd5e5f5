#pragma once
// Start values of the process-wide state, the per-load combo-box defaults and the screen limits.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/control_names.h"

namespace vekt {

struct Workbench;

struct ScreenLimits {
    std::int32_t windows_max_horiz_res = 0;
    std::int32_t windows_max_vert_res = 0;
};

// Limits for a desktop of the given size: width - 20 and height - 90, where the 630 of a
// 720-pixel-high desktop becomes 2100.
ScreenLimits screen_limits(int desktop_width, int desktop_height);

// Restores every start value (at construction and after "Load new file"). Never frees the
// per-file arrays: the next load re-plans them.
void reset_base_variables(Workbench& wb);

// The drop-down lists and the entry each one starts on at every load.
const std::vector<std::pair<ControlId, int>>& combo_box_start_entries();

// Puts every drop-down list on its start entry (lists not in the window are skipped).
// `elevation_loaded`: GPS elevation data is loaded, which starts the GPS colour on "Pressure".
void initialise_combo_boxes(Workbench& wb, bool elevation_loaded = false);

// The serial-port lists: `findPorts` only enumerates; `findports_realtime` fills the drop-down of
// the realtime page and disables the capture controls when there is no port.
void findPorts(Workbench& wb);
void findports_realtime(Workbench& wb);

// The 27 cover rectangles the reset hides.
const std::vector<ControlId>& cover_rectangles();

}  // namespace vekt
