#pragma once
// The pipeline's steps for logger files: the decode configuration of the load, the clock the
// file brings, and the decoding of one split (worker-safe).
#include "app/common/pipeline_hooks.h"

namespace vekt {

struct Workbench;
struct DecodeJob;

void prepare_logger_decoding(Workbench& wb);
void decode_logger_file_split(DecodeJob& job);
ClockSource clock_source_of_layout(const Workbench& wb);

// Post-load: replaces the step holds of the slower sensors (magnetometer, temperature, pressure)
// by straight lines between readings while "Interpolate undersampled data?" is ticked; the tick
// is read at every split load, so unticking it and loading again keeps the holds.
void interpolate_slow_sensors_step(Workbench& wb);
// Post-load: the MS5xxx pressure of the mini pressure layout settles over its first 20 samples;
// samples 0-19 of channel 7 take sample 20's value.
void settle_mini_pressure_step(Workbench& wb);

}  // namespace vekt
