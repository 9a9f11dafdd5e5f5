#pragma once
// The derived-channel calculations as the window runs them. Each family's settings are read from
// the controls here (nothing written), the calculation in channels/ runs on those values, and
// what the window must show afterwards (a fallback in place of an unparsable box, a slider moved,
// a window size) is written back here, only when the calculation used it.
#include <string>

#include "channels/acceleration.h"
#include "channels/orientation.h"
#include "channels/pressure.h"
#include "channels/variance_ppam.h"
#include "controls/control_model.h"

namespace vekt {

struct Workbench;

// PPAM: the source, the invert switch, the coefficient boxes (0 when unparsable) and the smoothing
// box (5 when unparsable, held to 2..200). Shown: 0 in an unparsable coefficient box, the window
// in the smoothing box and on its slider.
PpamSettings ppam_settings_from(const ControlModel& c);
void show_ppam_settings(ControlModel& c, const PpamSettings& s);

// The user variance channel: the source, the width box (20 when unparsable, at least 2) and the
// smoothing slider. Shown: the width.
VarianceSettings variance_settings_from(const ControlModel& c);
void show_variance_settings(ControlModel& c, const VarianceSettings& s);

// The heading: the pitch, roll and correction boxes (0 when unparsable or missing), the AAV boxes
// (5 when unparsable or below 2) and PPAM's settings. Shown, when the angles were computed: 0 in an
// unparsable offset box and the AAV steps; PPAM's when it ran.
HeadingSettings heading_settings_from(const ControlModel& c);
void show_heading_outcome(ControlModel& c, const HeadingSettings& s, const HeadingOutcome& o);

// The VeDBA hub: the offset sliders and boxes, the scale boxes, the smoothing slider, the activity
// box and the heading's settings. Shown: the sliders where the hub left them, the offsets in their
// boxes when they came from the sliders, the smoothing window in "textBox1", then PPAM and the
// heading as they ran.
VedbaSettings vedba_settings_from(const ControlModel& c);
void show_vedba_outcome(ControlModel& c, const VedbaSettings& s, const VedbaOutcome& o);

// The pressure slider and the ground pressure's owner.
PressureSettings pressure_settings_from(const ControlModel& c, const ChannelMirrors& m);
// The ground pressure (mbar) a text gives: 1000, the box's starting value, for a text that is not
// a positive finite number, since p0 divides the pressure in the altitude.
double ground_pressure_from_text(const std::string& text);

// The calculations run from the workbench's controls.
void recalc_vedba(Workbench& wb);
void calc_smooth_vedba(Workbench& wb);
void calculate_magnetic_heading(Workbench& wb);
void apply_heading_correction_change(Workbench& wb);
void calculate_pitch_smoothing(Workbench& wb);
void calculate_pam_actual(Workbench& wb);
void ppam_smoothing_actual(Workbench& wb);
void create_user_variance_channel_actual(Workbench& wb);
void variance_channel_smoothing_actual(Workbench& wb);
void smooth_pressure(Workbench& wb);
// "Set" beside the pressure smoothing box: a window outside 2..2000 is ignored.
void pressure_smoothing_set_actual(Workbench& wb);
void pressure_is_depth_not_barometric_cb_CheckedChanged(Workbench& wb);
void depth_is_metres_not_pressure_cb_CheckedChanged(Workbench& wb);
void analogue_smoothing_button_actual(Workbench& wb);

}  // namespace vekt
