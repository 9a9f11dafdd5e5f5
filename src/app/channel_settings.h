#pragma once
// The derived-channel calculations as the window runs them. Each family's settings are read from
// the controls here (nothing written), the calculation in channels/ runs on those values, and
// what the window must show afterwards (a fallback in place of an unparsable box, a slider moved,
// a window size) is written back here, only when the calculation used it.
#include "channels/pressure.h"
#include "controls/control_model.h"

namespace vekt {

struct Workbench;

// The pressure slider and `ground_pressure` (1 when unparsable).
PressureSettings pressure_settings_from(const ControlModel& c);

// The calculations run from the workbench's controls.
void smooth_pressure(Workbench& wb);
// "Set" beside the pressure smoothing box: a window outside 2..2000 is ignored.
void pressure_smoothing_set_actual(Workbench& wb);
void pressure_is_depth_not_barometric_cb_CheckedChanged(Workbench& wb);
void depth_is_metres_not_pressure_cb_CheckedChanged(Workbench& wb);
void analogue_smoothing_button_actual(Workbench& wb);

}  // namespace vekt
