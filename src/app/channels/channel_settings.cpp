/*
 * Runs the derived-channel calculations from the window's controls. The usual path is a snapshot
 * of the controls into a settings struct, the calculation on that snapshot, then a write back of
 * what the window must show. Settings that carry PPAM need one more step before the calculation,
 * because the chosen differential channel is found in the workbench and not in the controls. The
 * window-size buttons work the other way round: they settle box, slider and mirror first, since
 * their smoothing routines are handed the mirrors and no settings.
 */
#include "app/channels/channel_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/common/workbench.h"
#include "channels/fixed_point.h"
#include "channels/fly_wire.h"
#include "controls/control_access.h"
#include "controls/control_table.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The order is a contract with the pointer list in ppam_settings_from: a, b, c, d, minimum,
// constant. Reordering one without the other puts a typed value into the wrong coefficient.
constexpr ControlId ppam_boxes[6] = {ctl::pam_ax3_tb, ctl::pam_bx2_tb, ctl::pam_cx_tb,
                                       ctl::pam_d_tb, ctl::pam_minimum_pitch_tb, ctl::pam_minimum_pitch_vedba_val_tb};
// Same order as the offsets list in heading_settings_from: pitch, roll, correction.
constexpr ControlId heading_offset_boxes[3] = {ctl::compass_heading_pitch_offset_tb, ctl::compass_heading_roll_offset_tb,
                                                 ctl::orientation_scene_QM_compass_offset_tb};
constexpr ControlId aav_boxes[3] = {ctl::aav_dh_tb, ctl::aav_dp_tb, ctl::aav_dr_tb};
constexpr ControlId offset_sliders[3] = {ctl::accx_offset_slider, ctl::accy_offset_slider, ctl::accz_offset_slider};
constexpr ControlId offset_boxes[3] = {ctl::acc_cor_x, ctl::acc_cor_y, ctl::acc_cor_z};
constexpr ControlId scale_boxes[3] = {ctl::acc_scale_x_tb, ctl::acc_scale_y_tb, ctl::acc_scale_z_tb};

// NaN serves as the fallback because no usable number equals it, so a typed 0 is still told apart
// from an unparsable text.
bool unparsable(const ControlModel& c, ControlId name) {
    return std::isnan(parse_double_or(c.text(name), not_a_number));
}

// An unparsable number box shows its fallback.
void show_fallback(ControlModel& c, ControlId name, double fallback) {
    // A parsable box is left untouched, so the user's own way of writing a number, such as "1.50",
    // survives.
    if (unparsable(c, name)) c.set_text(name, number_text(fallback));
}

// A window box held to lo..hi (`fallback` when unparsable), shown in the box and on its slider,
// and kept in the mirror.
void take_window_box(ControlModel& c, ControlId box, ControlId slider, int fallback, int lo, int hi, int& mirror) {
    // With bounds 2..200 and fallback 5, "500" becomes 200, "1" becomes 2 and "abc" becomes 5.
    const int w = control_int_in(c, box, fallback, lo, hi);
    c.set_text(box, std::to_string(w));
    c.set_value(slider, w);
    // The smoothing that follows takes its window from this mirror. Having it agree with the
    // slider also keeps channel_change_pass from seeing a change and running the same smoothing
    // again.
    mirror = w;
}

// PPAM's source from entry 65 on is differential channel (entry - 65): its row.
void with_differential_source(const Workbench& wb, PpamSettings& s) {
    // With 65 built-in sources, selection 67 gives k = 2, the third differential row. A built-in
    // source gives a negative k.
    const int k = s.source_index - static_cast<int>(ppam_sources().size());
    const auto& rows = wb.differentials.rows;
    // An index outside the rows leaves s.differential as it was.
    if (k >= 0 && k < static_cast<int>(rows.size())) s.differential = rows[static_cast<std::size_t>(k)];
}

}  // namespace

PpamSettings ppam_settings_from(const ControlModel& c) {
    PpamSettings s;
    s.source_index = c.selected(ctl::ppam_combo);
    s.invert = c.checked(ctl::ppam_invert_cb);
    double* coefficients[6] = {&s.a, &s.b, &s.c, &s.d, &s.minimum, &s.constant};
    for (int k = 0; k < 6; ++k) *coefficients[k] = control_double_or(c, ppam_boxes[k], 0.0);
    s.smoothing = control_int_in(c, ctl::ppam_smoothing_tb, 5, 2, 200);
    return s;
}

// The smoothing window is always rewritten, unlike the coefficients, because the value in use may
// have been clamped: a typed 500 shows as 200.
void show_ppam_settings(ControlModel& c, const PpamSettings& s) {
    for (ControlId box : ppam_boxes) show_fallback(c, box, 0.0);
    c.set_text(ctl::ppam_smoothing_tb, std::to_string(s.smoothing));
    c.set_value(ctl::ppam_smoothing_slider, s.smoothing);
}

VarianceSettings variance_settings_from(const ControlModel& c) {
    VarianceSettings s;
    s.source_index = c.selected(ctl::variance_combo);
    // The fallback is applied before the lower bound: "abc" gives 20, while "1" and "-5" give 2.
    // No upper bound is set here.
    s.width = std::max(parse_int_or(c.text(ctl::variance_width_tb), 20), 2);
    s.smoothing = c.value(ctl::variance_smoothing_slider);
    return s;
}

void show_variance_settings(ControlModel& c, const VarianceSettings& s) {
    c.set_text(ctl::variance_width_tb, std::to_string(s.width));
}

HeadingSettings heading_settings_from(const ControlModel& c) {
    HeadingSettings s;
    double* offsets[3] = {&s.pitch_offset, &s.roll_offset, &s.correction};
    for (int k = 0; k < 3; ++k)
        *offsets[k] = control_double_or(c, heading_offset_boxes[k], 0.0);
    for (std::size_t t = 0; t < 3; ++t) {
        const int v = parse_int_or(c.text(aav_boxes[t]), 5);
        // A step that is too small goes to the default, not to the nearest allowed value: 1 gives
        // 5, 2 stays 2.
        s.aav[t] = v < 2 ? 5 : v;
    }
    s.ppam = ppam_settings_from(c);
    return s;
}

void show_heading_outcome(ControlModel& c, const HeadingSettings& s, const HeadingOutcome& o) {
    // The angles and PPAM are reported separately, so either part can be shown without the other.
    if (o.computed) {
        for (ControlId box : heading_offset_boxes)
            show_fallback(c, box, 0.0);
        for (std::size_t t = 0; t < 3; ++t)
            if (s.aav[t]) c.set_text(aav_boxes[t], std::to_string(*s.aav[t]));
    }
    if (o.ppam) show_ppam_settings(c, s.ppam);
}

VedbaSettings vedba_settings_from(const ControlModel& c) {
    VedbaSettings s;
    s.magnetometer_smoothing = c.value(ctl::magnetometer_smoothing);
    for (std::size_t a = 0; a < 3; ++a) {
        // Raw slider positions: 250 stands for no offset and one step for 0.001 g, so 350 is +0.1
        // g, the same scale react_set_acc_offsets writes.
        s.offset_sliders[a] = c.value(offset_sliders[a]);
        s.offset_boxes[a] = parse_double_or(c.text(offset_boxes[a]), 0.0);
        // An unparsable scale counts as 1, which leaves the axis unscaled, the same fallback
        // apply_acc_scales uses.
        s.scales[a] = parse_double_or(c.text(scale_boxes[a]), 1.0);
    }
    s.smoothing = c.value(ctl::vedba_slider);
    s.activity_seconds = control_double_or(c, ctl::activity_tb, 60.0);
    s.heading = heading_settings_from(c);
    return s;
}

namespace {

// The offset of an offset box as its "Set" applies it, in whole thousandths of a g.
double offset_as_set_reads(const std::string& text) {
    const double v = parse_double_or(text, 0.0);
    // "0.1234" gives 0.123 and "0.3" gives 0. NaN fails both comparisons, so it also ends as 0 and
    // never reaches lround.
    return v >= -0.25 && v <= 0.25 ? std::lround(v * 1000.0) / 1000.0 : 0.0;
}

// An offset beyond what the slider shows (+-0.25 g), typed or restored from a file: moving the
// slider must not silently replace it.
bool beyond_slider(const std::string& text) {
    const double v = parse_double_or(text, 0.0);
    // Exactly 0.25 is still within the slider. An infinite value is not counted as beyond it, so
    // such a box can be rewritten.
    return std::isfinite(v) && std::abs(v) > 0.25;
}

}  // namespace

// For example, a box holding "0.1004" reads as 0.1 and keeps its text while the slider's offset is
// 0.1; once the slider moves to 0.12 the box is rewritten. A box holding "0.4" stays as typed
// wherever the slider goes.
void show_vedba_outcome(ControlModel& c, const VedbaSettings& s, const VedbaOutcome& o) {
    for (std::size_t a = 0; a < 3; ++a) {
        if (o.offset_sliders[a] != c.value(offset_sliders[a])) c.set_value(offset_sliders[a], o.offset_sliders[a]);
        // A box is rewritten only where it disagrees with its slider as "Set" reads it, and never
        // while it holds an offset the slider cannot show.
        if (o.offsets_from_sliders && !beyond_slider(c.text(offset_boxes[a])) &&
            offset_as_set_reads(c.text(offset_boxes[a])) != o.offsets[a])
            c.set_text(offset_boxes[a], number_text(o.offsets[a]));
    }
    c.set_text(ctl::textBox1, std::to_string(o.smoothing));
    if (o.ppam) show_ppam_settings(c, s.heading.ppam);
    show_heading_outcome(c, s.heading, o.heading);
}

PressureSettings pressure_settings_from(const ControlModel& c, const ChannelMirrors& m) {
    PressureSettings s;
    s.smoothing = c.value(ctl::pressure_smoothing_slider);
    // Taken from the mirror that owns the value, so text still sitting in the box has no influence
    // here.
    s.ground_pressure = m.ground_pressure_val;
    return s;
}

double ground_pressure_from_text(const std::string& text) {
    const double v = parse_double_or(text, 1000.0);
    // "0", "-5", "inf" and "abc" all give 1000.
    return std::isfinite(v) && v > 0 ? v : 1000.0;
}

void recalc_vedba(Workbench& wb) {
    // The fly-wire running mean follows the same smoothing window.
    if (wb.input.flags.fly_wire_loaded && wb.store.target_events > 0 && !wb.store.graph_data.empty())
        calc_smooth_fly(wb.store, wb.store.target_events, std::clamp(wb.controls.value(ctl::vedba_slider), 2, 450));
    // The snapshot is kept until after the calculation, because show_vedba_outcome needs the PPAM
    // and AAV values that were actually used.
    VedbaSettings s = vedba_settings_from(wb.controls);
    // The rate and the differential row come from the workbench, so both must be filled in before
    // the hub runs.
    s.sampling_rate = wb.time.global_sampling_freq;
    with_differential_source(wb, s.heading.ppam);
    const VedbaOutcome o = recalc_vedba(wb.store, s, wb.mirrors, wb.derived);
    show_vedba_outcome(wb.controls, s, o);
}

void calc_smooth_vedba(Workbench& wb) {
    PpamSettings s = ppam_settings_from(wb.controls);
    with_differential_source(wb, s);
    // The PPAM boxes are touched only when the calculation reports true; otherwise an unparsable
    // coefficient stays visible as typed.
    if (calc_smooth_vedba(wb.store, s, wb.mirrors, wb.derived)) show_ppam_settings(wb.controls, s);
}

void calculate_magnetic_heading(Workbench& wb) {
    HeadingSettings s = heading_settings_from(wb.controls);
    with_differential_source(wb, s.ppam);
    show_heading_outcome(wb.controls, s, calculate_magnetic_heading(wb.store, s, wb.mirrors, wb.derived));
}

void apply_heading_correction_change(Workbench& wb) {
    HeadingSettings s = heading_settings_from(wb.controls);
    with_differential_source(wb, s.ppam);
    show_heading_outcome(wb.controls, s, apply_heading_correction_change(wb.store, s, wb.mirrors, wb.derived));
}

// PPAM settings go along because PPAM follows the smoothed pitch.
void calculate_pitch_smoothing(Workbench& wb) {
    PpamSettings s = ppam_settings_from(wb.controls);
    with_differential_source(wb, s);
    calculate_pitch_smoothing(wb.store, s, wb.mirrors, wb.derived);
    show_ppam_settings(wb.controls, s);
}

void calculate_pam_actual(Workbench& wb) {
    PpamSettings s = ppam_settings_from(wb.controls);
    with_differential_source(wb, s);
    update_ppam(wb.store, s, wb.mirrors, wb.derived);
    show_ppam_settings(wb.controls, s);
}

// Carries the box to the slider; react_ppam_smoothing goes from the slider to the box.
void ppam_smoothing_actual(Workbench& wb) {
    take_window_box(wb.controls, ctl::ppam_smoothing_tb, ctl::ppam_smoothing_slider, 5, 2, 200,
                    wb.mirrors.ppam_smoothing_slider_val);
    ppam_smoothing(wb.store, wb.mirrors, wb.derived);
}

void create_user_variance_channel_actual(Workbench& wb) {
    const VarianceSettings s = variance_settings_from(wb.controls);
    // Shown before the calculation, so the box already holds the width the channel is built with.
    show_variance_settings(wb.controls, s);
    create_user_variance_channel(wb.store, s, wb.mirrors, wb.derived);
}

void variance_channel_smoothing_actual(Workbench& wb) {
    take_window_box(wb.controls, ctl::variance_smoothing_set_tb, ctl::variance_smoothing_slider, 2, 2, 300,
                    wb.mirrors.variance_smoothing_slider_val);
    variance_channel_smoothing(wb.store, wb.mirrors, wb.derived);
}

// The window is read from the slider and not from the mirror, so a caller that wants another
// window must move the slider first.
void smooth_pressure(Workbench& wb) {
    smooth_pressure(wb.store, pressure_settings_from(wb.controls, wb.mirrors), wb.mirrors, wb.derived);
}

void pressure_smoothing_set_actual(Workbench& wb) {
    const int w = parse_int_or(wb.controls.text(ctl::pressure_smoothing_tb), 2);
    // Rejected, not clamped: 5000 returns before slider, mirror or channel is touched. An
    // unparsable box reads as 2 and is accepted.
    if (w < 2 || w > 2000) return;
    wb.controls.set_value(ctl::pressure_smoothing_slider, w);
    // Must precede the smoothing call, which gets the step through the mirrors.
    wb.mirrors.alt_press_delta_step_tb_val = parse_int_or(wb.controls.text(ctl::alt_press_delta_step_tb), 1);
    smooth_pressure(wb);
}

void pressure_is_depth_not_barometric_cb_CheckedChanged(Workbench& wb) {
    // A true result means the metres switch no longer applies, so its tick is cleared to match.
    if (set_pressure_is_depth(wb.controls.checked(ctl::pressure_is_depth_not_barometric_cb), wb.mirrors, wb.derived))
        wb.controls.set_checked(ctl::depth_is_metres_not_pressure_cb, false);
}

void depth_is_metres_not_pressure_cb_CheckedChanged(Workbench& wb) {
    set_depth_in_metres(wb.controls.checked(ctl::depth_is_metres_not_pressure_cb),
                        wb.controls.checked(ctl::pressure_is_depth_not_barometric_cb), wb.mirrors, wb.derived);
}

void analogue_smoothing_button_actual(Workbench& wb) {
    // The smallest window here is 1, where the PPAM and variance boxes stop at 2.
    take_window_box(wb.controls, ctl::analogue_smoothing_tb, ctl::analogue_smoothing_slider, 10, 1, 200,
                    wb.mirrors.analogue_smoothing_slider_val);
    smooth_analogue_channel(wb.store, wb.mirrors, wb.derived);
    // During loading no rebuild is requested from here; afterwards the visualisations must follow
    // the new smoothing.
    if (!wb.derived.facts.before_main_loop) wb.derived.rebuild_visualisations = true;
}

}  // namespace vekt
