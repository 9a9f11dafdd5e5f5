#pragma once
// Entry points of the derived channels for the load pipeline and the main loop.
//
// Post-load: `derive_all_after_load` recomputes the acceleration family in the post-load order
// (acceleration scales, acceleration hub with forced offsets, compass acceleration and
// orientation); the pressure and late steps below run at their own places. It applies the scale
// boxes to the freshly decoded acceleration itself, so the load pipeline must not scale again.
//
// Change pass: every watched control of this area has a reaction in `channel_reactions()`. The
// main loop runs the reaction of each control that differs from its mirror *before* resync (the
// acceleration hub compares the offset sliders with their mirrors), then resyncs. A reaction first
// copies into the mirrors the settings it computes from. `channel_change_pass` does exactly that
// for this area alone and is what the tests drive. Pending flags raised by the "Set" buttons
// (`DerivedState::set_acc_offsets`, the hidden `set_vedba_level_cb`) are served by the same pass.
//
// Buttons call their handlers directly (see channel_controls.cpp); the handlers recompute at once.
#include <string>
#include <vector>

#include "channels/derived_state.h"
#include "controls/control_id.h"

namespace vekt {

struct Workbench;

// Recomputes the acceleration family and the orientation for a freshly decoded split.
void derive_all_after_load(Workbench& wb);
// The same in two parts: the acceleration and magnetometer families and the compass acceleration
// (what the traces of a split's first frame show), then the orientation (pitch, roll, heading and
// what follows them). Run one after the other they compute exactly what `derive_all_after_load`
// computes. Within a load's post-load chain the second part first takes what the chain left for
// after the split's first frame (the median channels, the pressure family past channel 32, the
// compass acceleration), from the same inputs.
void derive_shown_after_load(Workbench& wb);
void derive_orientation_after_load(Workbench& wb);
// The other post-load steps of this area, each at its own place of the post-load chain:
// the pressure constant and extremes before resync, the smoothed pressure and altitude family
// and the distance-selection ranges after it, and after the acceleration family the PPAM of
// imported headings, the smoothed analogue channel, the variance channel and the cumulative
// heading.
void mean_pressure_after_load(Workbench& wb);
void smooth_pressure_after_load(Workbench& wb);
void min_max_pressure_after_load(Workbench& wb);
void derive_late_after_load(Workbench& wb);

// One reaction of the change pass. Reactions with the same function and argument run once per
// pass even when several of their controls changed (the three offset sliders, for example).
struct ChannelReaction {
    ControlId control;
    void (*react)(Workbench&, int arg);
    int arg;
};
const std::vector<ChannelReaction>& channel_reactions();

// The reaction of one control, or nullptr.
const ChannelReaction* channel_reaction_for(const std::string& control);

// One change pass over this area's controls: serve pending "Set" flags, run the reaction of each
// watched control that differs from its mirror, then copy this area's controls into their mirrors.
// Returns true when anything ran.
bool channel_change_pass(Workbench& wb);

// Copies this area's controls into their mirrors (this area's share of resync).
void resync_channel_mirrors(Workbench& wb);

// Reactions, callable on their own.
void react_recalc_vedba(Workbench& wb, int);                 // offset sliders
void react_set_acc_offsets(Workbench& wb, int);              // offsets "Set" pending
void react_acc_smoothing(Workbench& wb, int);                // vedba_slider
void react_set_vedba_level(Workbench& wb, int);              // hidden set_vedba_level_cb
void react_vedba_window(Workbench& wb, int);                 // vedba_window_width_slider
void react_component_box(Workbench& wb, int box);            // family * 3 + axis; family 3 = vec sum
void react_force_power(Workbench& wb, int);
void react_smoothed_channel(Workbench& wb, int which);       // 0 VeDBA, 1 ODBA, 2 VeSBA, 3 VeSBA+
void react_variance_smoothing(Workbench& wb, int);
void react_ppam(Workbench& wb, int);                         // PPAM source settings
void react_ppam_smoothing(Workbench& wb, int);
void react_compass_acc_smoothing(Workbench& wb, int);
void react_orientation_axes(Workbench& wb, int);             // axis combos and invert boxes
void react_angle_smoothing(Workbench& wb, int which);        // 0 pitch, 1 roll, 2 heading
void react_angular_velocity(Workbench& wb, int);
void react_heading_recompute(Workbench& wb, int);            // median filter, heave correction
void react_kalman_display(Workbench& wb, int);
void react_cumulative_heading(Workbench& wb, int);
void react_point_heading(Workbench& wb, int);
void react_pressure_smoothing(Workbench& wb, int);
void react_depth_switch(Workbench& wb, int which);           // 0 depth box, 1 metres box
void react_analogue(Workbench& wb, int);

// "Set using above values" and the magnetometer step of every split load: the three offset boxes
// (0 when unparsable, written back) become `magxoff`, `magyoff`, `magzoff` and their mirrors,
// channels 83-85 and 137 follow, then the hub re-smooths (108-110) and renormalises (73-75) the
// magnetometer with the acceleration offsets forced; after a load the heading follows at once.
void do_geomag_offsets(Workbench& wb);
void react_mag_smoothing(Workbench& wb, int);               // magnetometer_smoothing
void react_mag_normalise(Workbench& wb, int);               // normalisation source, heading median
void react_redraw_only(Workbench& wb, int);                 // display choices of the overlay

// Post-load step "Clean mag Y data": rebuilds a saturated magnetometer Y from X and Z.
void mag_y_cleanup_step(Workbench& wb);

// White-line statistics into wb.derived.readout (with the cumulative heading when ticked).
void calculate_vedba_sum(Workbench& wb);
// The visible window and white lines as the derived channels read them, taken from their one
// owner, the traces' window.
WhiteLineRange white_line_range(const Workbench& wb);

// Multiplies channels 0-2 and 49-51 by the scale boxes (1.0 when unparsable, written back). Part of
// `derive_all_after_load`; the scale "Set" reloads the split so the new scales meet fresh data.
void apply_acc_scales(Workbench& wb);

}  // namespace vekt
