#pragma once
// Pressure, depth, altitude and analogue channels: smoothed pressure (32), barometric altitude in
// centimetres (33), pressure and altitude change over a step (34, 35), the second pressure sensor
// (174) and the difference of the two sensors (176, 177), and the smoothed analogue input (141).
#include <cstdint>

#include "channels/channel_mirrors.h"
#include "channels/derived_state.h"
#include "store/channel_store.h"

namespace vekt {

// Altitude in centimetres of a pressure p (channel units) against the reference p0 (mbar):
// (1 - (p / (p0 x 100000))^0.190295) x 4433000.
double pressure_altitude_cm(double p, double p0);

// The pressure smoothing window (its slider, kept in the mirror) and the reference pressure p0
// (mbar, from `ground_pressure`).
struct PressureSettings {
    int smoothing = 7;
    double ground_pressure = 1000.0;
};
// Channels 32-35, 174, 176 and 177 from the settings.
void smooth_pressure(ChannelStore& store, const PressureSettings& s, ChannelMirrors& m, DerivedState& d);
// The same with the reference pressure p0 and the mirrors given.
void smooth_pressure_with(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, double p0);
// Its two parts in their order: channel 32 alone (what the pressure trace draws), then from it and
// the second sensor the rest of the family (174, 176, 177 and 33-35).
void smooth_pressure_channel(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);
void smooth_pressure_family(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, double p0);

void calculate_mean_pressure(const ChannelStore& store, DerivedState& d);
void calculate_min_max_pressure(const ChannelStore& store, DerivedState& d);

// Channel 7 loses `pressure_subtract_tb_val` x 100000 (rounded toward zero).
void subtract_pressure_constant(ChannelStore& store, const ChannelMirrors& m);

// A new subtraction constant (bar). Returns true when the split must be reloaded (the file has
// more than one split and the load pipeline applies the constant after decoding); otherwise the
// pressure channels are recomputed with `s`.
bool set_pressure_subtraction(ChannelStore& store, double constant, const PressureSettings& s, ChannelMirrors& m,
                              DerivedState& d);

// The sensor switch "pressure is depth": a barometric sensor is never in metres, so switching it
// off returns true for the caller to untick the metres box.
bool set_pressure_is_depth(bool depth, ChannelMirrors& m, DerivedState& d);
// The metres switch; `depth` is the state of the sensor switch.
void set_depth_in_metres(bool metres, bool depth, ChannelMirrors& m, DerivedState& d);

void smooth_analogue_channel(ChannelStore& store, const ChannelMirrors& m, DerivedState& d);

}  // namespace vekt
