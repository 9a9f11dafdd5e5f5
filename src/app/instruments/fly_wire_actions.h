#pragma once
// The "Flywire Acc offsets" page: the offsets of the paired fly-wire accelerometers per sensor and
// axis on channels 90-95, their running mean 102-107, and the float working lists of the second
// fly-wire layout with the per-axis offset and scale boxes of the view.
#include <array>
#include <cstdint>

namespace vekt {

struct Workbench;

// "Set": the three boxes (g) of the sensor chosen in `fly_accel_offset_select` become its slider
// positions and offsets; its calibrated channels are raw + offset and the running mean is made
// anew. A box that holds no number, or no fly-wire file loaded: a message and nothing changes.
bool go_fly_accel_offset_set(Workbench& wb);
// After each split of a fly-wire file: the offsets kept for the file applied again, the running
// mean made; for the second layout the working lists made (`smooth_flywire`).
void fly_wire_after_load(Workbench& wb);
// The 20-sample means of the decoded lists, those of the marked samples of the visible window,
// then `flywire_acc_offsets_set_actual`.
void smooth_flywire(Workbench& wb);
// The twelve offset and scale boxes applied to the filtered and save lists.
bool flywire_acc_offsets_set_actual(Workbench& wb);
// The offsets of a time/date/offsets file (counts of g x 4096, sensor 1 X, Y, Z, sensor 2 X, Y, Z)
// into the boxes and sliders, sensor 1 then 2, each applied when a fly-wire file is loaded.
void restore_fly_wire_offsets(Workbench& wb, const std::array<std::int32_t, 6>& counts);

// Turns every saved point of the first sensor (x, y, z per sample) by the rotation in the 3x3
// part of the column-major matrix m: x' = m0 x + m4 y + m8 z, and so on.
void turn_fly_wire_saved_points(Workbench& wb, const std::array<float, 16>& m);

}  // namespace vekt
