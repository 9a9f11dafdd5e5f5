#pragma once
// The axis selections of a slot read from the workbench: the loaded split, the magnetometer
// offsets, the differential channels and the secondary smoothed acceleration.
#include <cstdint>

#include "vis/channel_selection.h"

namespace vekt {

struct Workbench;

ChannelSelectionSources channel_selection_sources(const Workbench& wb);

// The x, y, z values of sample `sample` for slot `slot` (0-based) with its scale mode, limits and
// subtraction; all 0 for a slot that is not created.
ChannelAxes get_channel_axes(const Workbench& wb, int slot, std::int64_t sample, int select_x, int select_y, int select_z);

}  // namespace vekt
