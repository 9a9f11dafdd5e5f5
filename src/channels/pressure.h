#pragma once
// Pressure, depth, altitude and analogue channels: smoothed pressure (32), barometric altitude in
// centimetres (33), pressure and altitude change over a step (34, 35), the second pressure sensor
// (174) and the difference of the two sensors (176, 177), and the smoothed analogue input (141).
#include <cstdint>

#include "channels/channel_mirrors.h"
#include "channels/derived_state.h"
#include "store/channel_store.h"
#include "controls/control_model.h"

namespace vekt {

// Altitude in centimetres of a pressure p (channel units) against the reference p0 (mbar):
// (1 - (p / (p0 x 100000))^0.190295) x 4433000.
double pressure_altitude_cm(double p, double p0);

// Reads the pressure slider and `ground_pressure` (1 when unparsable), then computes 32-35,
// 174, 176 and 177.
void smooth_pressure(ChannelStore& store, ControlModel& controls, ChannelMirrors& m, DerivedState& d);
// The same with the reference pressure p0 and the mirrors given.
void smooth_pressure_with(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, double p0);

// "Set" beside the pressure smoothing box: a window outside 2..2000 is ignored.
void pressure_smoothing_set_actual(ChannelStore& store, ControlModel& controls, ChannelMirrors& m, DerivedState& d);

void calculate_mean_pressure(const ChannelStore& store, DerivedState& d);
void calculate_min_max_pressure(const ChannelStore& store, DerivedState& d);

// Channel 7 loses `pressure_subtract_tb_val` x 100000 (rounded toward zero).
void subtract_pressure_constant(ChannelStore& store, const ChannelMirrors& m);

// "Set" beside the subtraction box. Returns true when the split must be reloaded (the file has
// more than one split and the load pipeline applies the constant after decoding).
bool pressure_subtract_set_button_Click(ChannelStore& store, ControlModel& controls, ChannelMirrors& m,
                                        DerivedState& d);

void pressure_is_depth_not_barometric_cb_CheckedChanged(ControlModel& controls, ChannelMirrors& m, DerivedState& d);
void depth_is_metres_not_pressure_cb_CheckedChanged(ControlModel& controls, ChannelMirrors& m, DerivedState& d);

void smooth_analogue_channel(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void analogue_smoothing_button_actual(ChannelStore& store, ControlModel& controls, ChannelMirrors& m, DerivedState& d);

}  // namespace vekt
