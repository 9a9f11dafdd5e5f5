/*
 * Handles the buttons of the derived-channel panels. A typical handler checks the typed value,
 * writes the accepted one back to box, slider and mirror, runs the calculation and then requests a
 * redraw. The order matters, since the calculations are given the mirrors and not the typed text.
 * A few handlers only raise flags in the workbench and leave the work to a later load or redraw.
 */
#include "app/channels/channel_handlers.h"

#include <algorithm>
#include <cmath>

#include "app/channels/channel_settings.h"
#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "channels/acceleration.h"
#include "app/channels/derived_channels.h"
#include "channels/fixed_point.h"
#include "channels/orientation.h"
#include "channels/pressure.h"
#include "channels/variance_ppam.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Raises a counter and a flag and draws nothing itself, so it can be called once the data is
// ready.
void redraw(Workbench& wb) {
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

// A window box: `fallback` when unparsable or below `lo`, `hi` above it; the value is written back
// into the box, the slider and the mirror.
int set_window(Workbench& wb, ControlId box, ControlId slider_name, int ChannelMirrors::*mirror, int lo, int hi,
               int fallback) {
    int v = parse_int_or(wb.controls.text(box), fallback);
    // Too small gives the fallback, not lo, while too large is cut to hi. With 2..200 and fallback
    // 2, "500" gives 200, and both "1" and "abc" give 2.
    if (v < lo) v = fallback;
    if (v > hi) v = hi;
    wb.controls.set_text(box, std::to_string(v));
    wb.controls.set_value(slider_name, v);
    static_cast<ChannelMirrors&>(wb.mirrors).*mirror = v;
    return v;
}

}  // namespace

void acc_offsets_set_Click(Workbench& wb) {
    // Leaves a flag and does not touch the channels here. The redraw count is raised so that the
    // change gets a new frame.
    wb.derived.set_acc_offsets = true;
    ++wb.requests.redraw_screen;
}

void acc_scale_set_button_Click(Workbench& wb) {
    wb.derived.apply_scales_after_load = true;
    wb.requests.load_new_data = true;
}

void button6_Click(Workbench& wb) {
    wb.controls.set_checked(ctl::set_vedba_level_cb, true);
    ++wb.requests.redraw_screen;
}

void vedba_smoothing_actual_set_button_Click(Workbench& wb) {
    int v = parse_int_or(wb.controls.text(ctl::vedba_smoothing_actual_tb), 5);
    // Values outside the range go to 5 and not to the nearest limit: "1200" gives 5, not 1000.
    if (v < 1 || v > 1000) v = 5;
    wb.controls.set_text(ctl::vedba_smoothing_actual_tb, std::to_string(v));
    wb.controls.set_value(ctl::vedba_window_width_slider, v);
    wb.mirrors.vedba_window_width_val = v;
    // Must be raised before recalc_vedba runs, together with the new mirror value above.
    wb.derived.vedba_changed = true;
    recalc_vedba(wb);
    wb.derived.rebuild_visualisations = true;
    request_view(wb, ViewRequest::RebuildAfterVedbaWindow);
    redraw(wb);
}

void vedba_smooth_set_Click(Workbench& wb) {
    // The window is stored first, because the calculation gets the workbench and not the typed
    // value.
    set_window(wb, ctl::vedba_smooth_tb, ctl::vedba_smoothing, &ChannelMirrors::vedba_smoothing_val, 2, 200, 2);
    calc_smooth_vedba(wb);
    redraw(wb);
}

void odba_smooth_set_Click(Workbench& wb) {
    set_window(wb, ctl::odba_smoothing_tb, ctl::odba_smoothing, &ChannelMirrors::odba_smoothing_val, 2, 200, 2);
    calc_smooth_odba(wb.store, wb.mirrors, wb.derived);
    redraw(wb);
}

void vesba_smoothing_set_Click(Workbench& wb) {
    set_window(wb, ctl::vesba_smoothing_tb, ctl::vesba_smoothing, &ChannelMirrors::vesba_smoothing_val, 2, 200, 2);
    calculate_vesba_smoothing(wb.store, wb.mirrors, wb.derived);
    redraw(wb);
}

void animal_g_smoothing_set_Click(Workbench& wb) {
    set_window(wb, ctl::animal_g_smoothing_tb, ctl::animal_g_smoothing, &ChannelMirrors::animal_g_smoothing_val, 2, 200, 2);
    calculate_animal_g_smoothing(wb.store, wb.mirrors, wb.derived);
    redraw(wb);
}

void recalculate_activity_button_Click(Workbench& wb) {
    double secs = parse_double_or(wb.controls.text(ctl::activity_tb), std::nan(""));
    // NaN marks text that did not parse, so a typed 0 or negative number is not mistaken for a
    // failure and is passed on as it is.
    if (std::isnan(secs)) {
        secs = 60.0;
        wb.controls.set_text(ctl::activity_tb, "60");
    }
    calculate_activity(wb.store, secs, wb.time.global_sampling_freq);
    redraw(wb);
}

void create_variance_channel_button_Click(Workbench& wb) {
    create_user_variance_channel_actual(wb);
    redraw(wb);
}

void variance_smoothing_set_button_Click(Workbench& wb) {
    variance_channel_smoothing_actual(wb);
    redraw(wb);
}

void calculate_ppam_button_Click(Workbench& wb) {
    calculate_pam_actual(wb);
    // Requested after the calculation, so that the rebuild is asked for with the new channel in
    // place.
    request_view(wb, ViewRequest::RebuildAfterPpam);
    redraw(wb);
}

void ppam_smoothing_set_button_Click(Workbench& wb) {
    ppam_smoothing_actual(wb);
    redraw(wb);
}

void pam_amplitude_scale_tb_TextChanged(Workbench& wb) {
    wb.mirrors.pam_amplitude_scale_tb_val = parse_double_or(wb.controls.text(ctl::pam_amplitude_scale_tb), 1.0);
    redraw(wb);
}

void compass_neg_button_Click(Workbench& wb, int which) {
    int* signs[5] = {&wb.mirrors.compass_1_neg_val, &wb.mirrors.compass_2_neg_val, &wb.mirrors.compass_3_neg_val,
                     &wb.mirrors.compass_4_neg_val, &wb.mirrors.compass_5_neg_val};
    // Has to come before the array access below, which is indexed with which - 1.
    if (which < 1 || which > 5) return;
    int& s = *signs[which - 1];
    // Flips between 1 and -1. A stored 0 counts as positive and becomes -1, so after a press the
    // sign is never 0.
    s = s < 0 ? 1 : -1;
    // A sign chosen by hand ends the automatic orientation, and both flags must be down before the
    // heading is recalculated.
    wb.derived.qm_orientation_auto = false;
    wb.derived.orientation_qm_rev_roll = false;
    calculate_magnetic_heading(wb);
    redraw(wb);
}

void Compass_offset_set_button_Click(Workbench& wb) {
    apply_heading_correction_change(wb);
    redraw(wb);
}

void CB1_offset_button_Click(Workbench& wb) {
    calculate_magnetic_heading(wb);
    redraw(wb);
}

void compass_heading_acc_smoothing_set_Click(Workbench& wb) {
    int v = parse_int_or(wb.controls.text(ctl::compass_heading_acc_smoothing_tb), 80);
    // Outside 2..1000 the window becomes 80 rather than the nearest limit, so "1500" gives 80.
    if (v < 2 || v > 1000) v = 80;
    wb.controls.set_text(ctl::compass_heading_acc_smoothing_tb, std::to_string(v));
    wb.controls.set_value(ctl::compass_heading_acc_smoothing_slider, v);
    wb.mirrors.compass_heading_acc_smoothing_slider_val = v;
    // The acceleration is smoothed first, as the heading calculated next is meant to follow the
    // new window.
    smooth_acc_for_compass_heading(wb.store, wb.mirrors, wb.derived);
    calculate_magnetic_heading(wb);
    redraw(wb);
}

void angle_smoothing_set_Click(Workbench& wb, int which) {
    static constexpr ControlId boxes[3] = {ctl::pitch_smoothing_tb, ctl::roll_smoothing_tb, ctl::heading_smoothing_tb};
    static constexpr ControlId sliders[3] = {ctl::pitch_smoothing, ctl::roll_smoothing, ctl::heading_smoothing};
    static int ChannelMirrors::*const mirrors[3] = {&ChannelMirrors::pitch_smoothing_val, &ChannelMirrors::roll_smoothing_val,
                                                     &ChannelMirrors::heading_smoothing_val};
    // A number out of range is moved to the nearest angle, so 7 would act on heading and the
    // arrays are never overrun.
    const int k = std::clamp(which, 0, 2);
    set_window(wb, boxes[k], sliders[k], mirrors[k], 2, 200, 2);
    if (k == 0) calculate_pitch_smoothing(wb);
    else if (k == 1) calculate_roll_smoothing(wb.store, wb.mirrors, wb.derived);
    else calculate_heading_smoothing(wb.store, wb.mirrors, wb.derived);
    // Runs after any of the three angles has been smoothed again, so it has to stay behind the
    // branches above.
    calculate_aav(wb.store, wb.mirrors);
    redraw(wb);
}

void aav_stepping_set_button_Click(Workbench& wb) {
    constexpr ControlId boxes[3] = {ctl::aav_dh_tb, ctl::aav_dp_tb, ctl::aav_dr_tb};
    int* vals[3] = {&wb.mirrors.aav_dh_tb_val, &wb.mirrors.aav_dp_tb_val, &wb.mirrors.aav_dr_tb_val};
    for (int k = 0; k < 3; ++k) {
        int v = parse_int_or(wb.controls.text(boxes[k]), 5);
        // There is a lower limit but no upper one: "1" and "abc" give 5, while "900" stays 900.
        if (v < 2) v = 5;
        wb.controls.set_text(boxes[k], std::to_string(v));
        *vals[k] = v;
    }
    calculate_aav(wb.store, wb.mirrors);
    redraw(wb);
}

void override_imported_heading_button_Click(Workbench& wb) {
    // Overridden for the rest of the file: later splits are computed as well.
    wb.input.do_not_calc_heading = false;
    wb.derived.do_not_calc_heading = false;
    // Cleared before the calculation, as with the sign buttons, so the heading is worked out with
    // the user's settings.
    wb.derived.qm_orientation_auto = false;
    calculate_magnetic_heading(wb);
    redraw(wb);
}

void pressure_smoothing_set_Click(Workbench& wb) {
    pressure_smoothing_set_actual(wb);
    redraw(wb);
}

void ground_pressure_changed(Workbench& wb) {
    // Updates the mirror alone. Smoothing waits for one of the two buttons below.
    wb.mirrors.ground_pressure_val = ground_pressure_from_text(wb.controls.text(ctl::ground_pressure));
}

void ground_pressure_set_Click(Workbench& wb) {
    ground_pressure_changed(wb);
    // Returns without smoothing when the typed window is outside 2..2000. The call after it makes
    // sure that the new ground pressure is still applied in that case.
    pressure_smoothing_set_actual(wb);
    smooth_pressure(wb);
    redraw(wb);
}

void ground_pressure_smooth_Click(Workbench& wb) {
    ground_pressure_changed(wb);
    smooth_pressure(wb);
    redraw(wb);
}

void pressure_subtract_set_button_Click(Workbench& wb) {
    double v = parse_double_or(wb.controls.text(ctl::pressure_subtract_tb), std::nan(""));
    // The box is reset to "0" together with the value, so the window shows the constant that was
    // really used.
    if (std::isnan(v)) {
        v = 0.0;
        wb.controls.set_text(ctl::pressure_subtract_tb, "0");
    }
    // A true result means the new constant needs the data loaded again, so the load is requested
    // here instead of recalculating in place.
    if (set_pressure_subtraction(wb.store, v, pressure_settings_from(wb.controls, wb.mirrors), wb.mirrors, wb.derived))
        wb.requests.load_new_data = true;
    redraw(wb);
}

void analogue_smoothing_set_Click(Workbench& wb) {
    analogue_smoothing_button_actual(wb);
    wb.requests.opengl_state_change = true;
    redraw(wb);
}

}  // namespace vekt
