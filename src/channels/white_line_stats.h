#pragma once
// Statistics between the two white lines, shown in the value boxes.
#include "channels/channel_mirrors.h"
#include "channels/derived_state.h"
#include "store/channel_store.h"

namespace vekt {

// Fills d.readout from the samples between the white lines of `range`. `ground_pressure_mbar` is
// the reference of the altitude readouts. Clears `range.gps_ptp_values_sliders` once used.
void calculate_vedba_sum(const ChannelStore& store, const ChannelMirrors& m, DerivedState& d, WhiteLineRange& range,
                         double ground_pressure_mbar);

}  // namespace vekt
