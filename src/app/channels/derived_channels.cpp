#include "app/channels/derived_channels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/channels/channel_settings.h"
#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "channels/acceleration.h"
#include "channels/fixed_point.h"
#include "channels/magnetometer.h"
#include "channels/orientation.h"
#include "channels/pressure.h"
#include "channels/variance_ppam.h"
#include "channels/white_line_stats.h"
#include "app/common/control_areas.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "store/parallel.h"

namespace vekt {

WhiteLineRange white_line_range(const Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    WhiteLineRange r;
    r.Left_extreme_value = w.Left_extreme_value;
    r.Right_extreme_value = w.Right_extreme_value;
    r.values_slider_value = w.values_slider_value;
    r.values2_slider_value = w.values2_slider_value;
    r.show_heading = wb.traces.which_3d_show_2d_trace;
    return r;
}

namespace {

// This area's rows, for its share of resync.
const ControlTable& own_controls() {
    static const ControlTable t = [] {
        ControlTable table;
        add_channel_controls(table);
        return table;
    }();
    return t;
}

// Copies one control into its mirror so a reaction computes from the new setting.
void pull(Workbench& wb, ControlId name) {
    const int i = declared_control(wb.controls, name);
    const ControlDef& def = wb.controls.table().rows()[static_cast<std::size_t>(i)];
    if (def.mirror) def.mirror.assign(wb.controls.state(i), wb.mirrors);
}

// Copies a slider into its mirror and shows the mirrored value in the slider's text box.
void pull_shown(Workbench& wb, ControlId slider, ControlId box, const int& mirrored) {
    pull(wb, slider);
    wb.controls.set_text(box, std::to_string(mirrored));
}

void recalc(Workbench& wb) {
    recalc_vedba(wb);
    if (wb.mirrors.cumulative_heading_cb_val) react_cumulative_heading(wb, 0);
}

void heading(Workbench& wb) { calculate_magnetic_heading(wb); }

void redraw(Workbench& wb) {
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

// The rows of the window's table that are this area's mirrored controls, found by name once per
// table: the resync runs at every pass of the loop.
const std::vector<int>& own_mirrored_rows(const ControlModel& c) {
    thread_local const ControlTable* found_in = nullptr;
    thread_local std::size_t found_size = 0;
    thread_local std::vector<int> rows;
    if (found_in != &c.table() || found_size != c.table().size()) {
        rows.clear();
        for (const ControlDef& def : own_controls().rows())
            if (def.mirror) rows.push_back(declared_control(c, def.name));
        found_in = &c.table();
        found_size = c.table().size();
    }
    return rows;
}

}  // namespace

void resync_channel_mirrors(Workbench& wb) {
    const auto& table = wb.controls.table().rows();
    for (const int i : own_mirrored_rows(wb.controls))
        table[static_cast<std::size_t>(i)].mirror.assign(wb.controls.state(i), wb.mirrors);
}

// While a split loads, some channels no trace of its first frame shows are taken after that
// frame, at the head of the orientation step (derive_after_first_frame), from the same inputs.
// A file that brings its own heading has PPAM follow the smoothed VeDBA before the frame, and
// PPAM may read any channel: such a load derives everything in its order.
static bool deferring_after_first_frame(const Workbench& wb) {
    return wb.loop.pre_enter_main_loop && !wb.input.do_not_calc_heading;
}

// The median channels 52-55 are read before the first frame only by the normalised magnetometer,
// when it takes them as its source; a clip correction rewrites the magnetometer they are taken
// from before that.
static bool median_channels_after_first_frame(const Workbench& wb) {
    return deferring_after_first_frame(wb) && wb.mirrors.combo_data_set_norm_raw_or_smooth_val != 2 &&
           !(wb.magcal.tdo_loaded && wb.controls.checked(ctl::mag_clip_correct_cb));
}

// The pressure family past channel 32 (the second sensor, the difference, altitude and changes)
// is read before the first frame only by the traces of rows 30 and 32 (second sensor, pressure
// difference); with neither switched on it follows the frame. Taking it again after the frame
// when it was taken before gives the same values (its inputs do not change in between).
static bool pressure_family_after_first_frame(const Workbench& wb) {
    const auto& on = wb.traces.table._3d_2d_channels_enabled;
    const auto shown = [&on](std::size_t row) { return row < on.size() && on[row] != 0; };
    return deferring_after_first_frame(wb) && !shown(30) && !shown(32);
}

// Channels 52-55 with the window of the "median_filter_window" box (7 when unparsable, an even
// window raised by one, written back). The heading's edge margin grows with it.
static void pressure_geomagnetism_median_filter(Workbench& wb) {
    int W = parse_int_or(wb.controls.text(ctl::median_filter_window), 7);
    if (W < 1) W = 7;
    if (W % 2 == 0) ++W;
    wb.controls.set_text(ctl::median_filter_window, std::to_string(W));
    wb.derived.median_filter_window = W;
    if (!median_channels_after_first_frame(wb)) median_channels(wb.store, W);
    wb.derived.mag_smoothing_changed = true;
}

void do_geomag_offsets(Workbench& wb) {
    DerivedState& d = wb.derived;
    const ControlId boxes[3] = {ctl::geomag_offset_x_tb, ctl::geomag_offset_y_tb, ctl::geomag_offset_z_tb};
    std::array<double, 3> off{};
    for (int a = 0; a < 3; ++a) {
        double v = parse_double_or(wb.controls.text(boxes[a]), std::nan(""));
        if (!std::isfinite(v)) {
            v = 0.0;
            wb.controls.set_text(boxes[a], "0");
        }
        off[static_cast<std::size_t>(a)] = v;
        d._2d_graphs_acc_mag_corrections_acc_offset_scale_vals[static_cast<std::size_t>(6 + a)] = static_cast<float>(v);
    }
    d.magxoff = static_cast<float>(off[0]);
    d.magyoff = static_cast<float>(off[1]);
    d.magzoff = static_cast<float>(off[2]);
    geomag_offset_channels(wb.store, {d.magxoff, d.magyoff, d.magzoff});
    // Saturated samples are rebuilt only with the field strength of a time/date/offsets file.
    if (wb.magcal.tdo_loaded && wb.controls.checked(ctl::mag_clip_correct_cb))
        mag_clip_correct(wb.store, {d.magxoff, d.magyoff, d.magzoff}, wb.magcal.magnetic_vec_sum_mean * 4096.0);
    d.reload_set_accel_mag_offsets = true;
    d.mag_smoothing_changed = true;
    recalc(wb);
    d.reload_set_accel_mag_offsets = false;
    if (!d.facts.before_main_loop) redraw(wb);
}

void react_mag_smoothing(Workbench& wb, int) {
    pull_shown(wb, ctl::magnetometer_smoothing, ctl::magnetometer_smoothing_tb, wb.mirrors.magnetometer_smoothing_val);
    wb.derived.mag_smoothing_changed = true;
    react_recalc_vedba(wb, 0);
}

void react_mag_normalise(Workbench& wb, int) {
    // The median slider also carries its window into the median channels.
    if (wb.controls.value(ctl::geomag_median_filter_slider) != wb.mirrors.geomag_median_filter_slider_val) {
        wb.controls.set_text(ctl::median_filter_window, std::to_string(wb.controls.value(ctl::geomag_median_filter_slider)));
        pressure_geomagnetism_median_filter(wb);
        wb.derived.mag_smoothing_changed = false;
    }
    for (ControlId n : {ctl::combo_data_set_norm_raw_or_smooth, ctl::geomag_median_filter_slider, ctl::apply_mag_med_x_cb,
                          ctl::apply_mag_med_y_cb, ctl::apply_mag_med_z_cb})
        pull(wb, n);
    normalise_mag_data(wb.store, wb.mirrors, wb.derived);
    heading(wb);
    redraw(wb);
}

void react_redraw_only(Workbench& wb, int) { redraw(wb); }

void mag_y_cleanup_step(Workbench& wb) {
    auto say = [&wb](const std::string& line) {
        if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
    };
    say("Begin mag Y channel cleanup");
    const auto t0 = std::chrono::steady_clock::now();
    const DerivedState& d = wb.derived;
    clean_mag_y(wb.store, {d.magxoff, d.magyoff, d.magzoff});
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    say("Time to cleanup: " + std::to_string(ms) + " ms");
    say("End mag Y channel cleanup");
}

void react_recalc_vedba(Workbench& wb, int) {
    recalc(wb);
    redraw(wb);
}

void react_set_acc_offsets(Workbench& wb, int) {
    wb.derived.set_acc_offsets = false;
    const ControlId boxes[3] = {ctl::acc_cor_x, ctl::acc_cor_y, ctl::acc_cor_z};
    const ControlId sliders[3] = {ctl::accx_offset_slider, ctl::accy_offset_slider, ctl::accz_offset_slider};
    for (int a = 0; a < 3; ++a) {
        double v = parse_double_or(wb.controls.text(boxes[a]), 0.0);
        if (!(v >= -0.25 && v <= 0.25)) v = 0.0;
        wb.controls.set_value(sliders[a], static_cast<int>(std::lround(v * 1000.0)) + 250);
    }
    react_recalc_vedba(wb, 0);
}

void react_acc_smoothing(Workbench& wb, int) {
    wb.derived.acc_smoothing_level_adjusted = true;
    react_recalc_vedba(wb, 0);
}

void react_set_vedba_level(Workbench& wb, int) {
    ControlModel& c = wb.controls;
    if (!c.checked(ctl::set_vedba_level_cb)) return;
    int v = parse_int_or(c.text(ctl::textBox1), 80);
    if (v < 2 || v > 450) {
        v = std::clamp(v, 2, 450);
        c.set_text(ctl::textBox1, std::to_string(v));
    }
    c.set_value(ctl::vedba_slider, v);
    c.set_checked(ctl::set_vedba_level_cb, false);
    wb.mirrors.smooth_Range = v;
    c.set_value(ctl::magnetometer_smoothing, std::clamp(parse_int_or(c.text(ctl::magnetometer_smoothing_tb), 2), 2, 500));
    react_acc_smoothing(wb, 0);
}

void react_vedba_window(Workbench& wb, int) {
    pull(wb, ctl::vedba_window_width_slider);
    wb.derived.vedba_changed = true;
    react_recalc_vedba(wb, 0);
    wb.derived.rebuild_visualisations = true;
    request_view(wb, ViewRequest::RebuildAfterVedbaWindow);
}

void react_component_box(Workbench& wb, int box) {
    static const ControlId names[4][3] = {{ctl::vedba_component_x_cb, ctl::vedba_component_y_cb, ctl::vedba_component_z_cb},
                                      {ctl::vesba_component_x_cb, ctl::vesba_component_y_cb, ctl::vesba_component_z_cb},
                                      {ctl::odba_component_x_cb, ctl::odba_component_y_cb, ctl::odba_component_z_cb},
                                      {ctl::acc_vec_sum_consists_x, ctl::acc_vec_sum_consists_y, ctl::acc_vec_sum_consists_z}};
    const int family = std::clamp(box / 3, 0, 3), axis = box % 3;
    std::array<bool, 3> ticks{};
    for (int k = 0; k < 3; ++k) ticks[static_cast<std::size_t>(k)] = wb.controls.checked(names[family][k]);
    retick_component_triple(ticks, axis, family == 3);
    for (int k = 0; k < 3; ++k) {
        wb.controls.set_checked(names[family][k], ticks[static_cast<std::size_t>(k)]);
        pull(wb, names[family][k]);
    }
    if (family == 3) wb.derived.traces_dirty = true;
    wb.derived.vedba_changed = true;
    react_recalc_vedba(wb, 0);
}

void react_force_power(Workbench& wb, int) {
    pull(wb, ctl::vecsum_force_power_cb);
    // The hub recomputes the vector sums only when one of its inputs changed; the power switch
    // changes channel 143 alone, so the sums are recomputed here.
    compute_vector_sums(wb.store, wb.mirrors, wb.derived);
    redraw(wb);
}

void react_smoothed_channel(Workbench& wb, int which) {
    static const ControlId sliders[4] = {ctl::vedba_smoothing, ctl::odba_smoothing, ctl::vesba_smoothing, ctl::animal_g_smoothing};
    pull(wb, sliders[std::clamp(which, 0, 3)]);
    switch (which) {
    case 0: calc_smooth_vedba(wb); break;
    case 1: calc_smooth_odba(wb.store, wb.mirrors, wb.derived); break;
    case 2: calculate_vesba_smoothing(wb.store, wb.mirrors, wb.derived); break;
    default: calculate_animal_g_smoothing(wb.store, wb.mirrors, wb.derived); break;
    }
    redraw(wb);
}

void react_variance_smoothing(Workbench& wb, int) {
    pull(wb, ctl::variance_smoothing_slider);
    variance_channel_smoothing(wb.store, wb.mirrors, wb.derived);
    redraw(wb);
}

void react_ppam(Workbench& wb, int) {
    calculate_pam_actual(wb);
    redraw(wb);
}

void react_ppam_smoothing(Workbench& wb, int) {
    pull_shown(wb, ctl::ppam_smoothing_slider, ctl::ppam_smoothing_tb, wb.mirrors.ppam_smoothing_slider_val);
    ppam_smoothing(wb.store, wb.mirrors, wb.derived);
    redraw(wb);
}

void react_compass_acc_smoothing(Workbench& wb, int) {
    pull(wb, ctl::compass_heading_acc_smoothing_slider);
    smooth_acc_for_compass_heading(wb.store, wb.mirrors, wb.derived);
    heading(wb);
    redraw(wb);
}

void react_orientation_axes(Workbench& wb, int) {
    for (ControlId n : {ctl::mag_heading_combo1, ctl::mag_heading_combo2, ctl::mag_heading_combo3, ctl::mag_heading_pitch_combo,
                          ctl::mag_heading_roll_combo, ctl::mag_compass_final_pitch_invert_cb, ctl::mag_compass_final_roll_invert_cb})
        pull(wb, n);
    wb.derived.qm_orientation_auto = false;
    wb.derived.orientation_qm_rev_roll = false;
    heading(wb);
    redraw(wb);
}

void react_angle_smoothing(Workbench& wb, int which) {
    static const ControlId sliders[3] = {ctl::pitch_smoothing, ctl::roll_smoothing, ctl::heading_smoothing};
    pull(wb, sliders[std::clamp(which, 0, 2)]);
    if (which == 0) calculate_pitch_smoothing(wb);
    else if (which == 1) calculate_roll_smoothing(wb.store, wb.mirrors, wb.derived);
    else calculate_heading_smoothing(wb.store, wb.mirrors, wb.derived);
    calculate_aav(wb.store, wb.mirrors);
    redraw(wb);
}

void react_angular_velocity(Workbench& wb, int) {
    pull_shown(wb, ctl::angular_velocity_stepping_slider, ctl::angular_velocity_stepping_tb,
               wb.mirrors.angular_velocity_stepping_slider_val);
    calculate_angular_velocity(wb.store, wb.mirrors);
    request_view(wb, ViewRequest::RebuildAfterAngularVelocityStepping);
    redraw(wb);
}

void react_heading_recompute(Workbench& wb, int) {
    pull(wb, ctl::apply_median_filter_heading_mag_cb);
    pull(wb, ctl::heading_heave_1g_correction_cb);
    pull(wb, ctl::heading_heave_1g_correction_tb);
    normalise_mag_data(wb.store, wb.mirrors, wb.derived);  // the median choice changes 73-75
    heading(wb);
    redraw(wb);
}

void react_kalman_display(Workbench& wb, int) {
    pull(wb, ctl::kalman_filter_smoothed_heading_cb);
    calculate_heading_smoothing(wb.store, wb.mirrors, wb.derived);
    request_view(wb, ViewRequest::RebuildAfterHeadingSmoothing);
    redraw(wb);
}

void react_cumulative_heading(Workbench& wb, int) {
    pull(wb, ctl::cumulative_heading_cb);
    if (!wb.mirrors.cumulative_heading_cb_val) return;
    const WhiteLineRange r = white_line_range(wb);
    calculate_cumulative_heading_percentage(wb.store, r.Left_extreme_value + r.values_slider_value,
                                            r.Left_extreme_value + r.values2_slider_value, wb.derived);
    redraw(wb);
}

void react_point_heading(Workbench& wb, int) {
    pull(wb, ctl::quilmar_3d_heading_cb);
    const WhiteLineRange r = white_line_range(wb);
    const std::int64_t i = r.Left_extreme_value + r.values_slider_value;
    if (i < 0 || i >= wb.store.target_events) return;
    const double h = wb.store.at(ch::heading_sm, i) / g_counts;
    wb.derived.compass_heading_to3d = h;
    wb.derived.compass_heading_pitch = wb.store.at(ch::pitch_sm, i) / angle_counts * 3.14159265358979323846 / 180.0;
    wb.derived.compass_heading_roll = wb.store.at(ch::roll_sm, i) / angle_counts * 3.14159265358979323846 / 180.0;
    wb.controls.set_text(ctl::quilmar_3d_heading_tb, number_text(h));
}

void react_pressure_smoothing(Workbench& wb, int) {
    smooth_pressure(wb);
    wb.controls.set_text(ctl::pressure_smoothing_tb, std::to_string(wb.mirrors.pressure_smoothing_slider_val));
    request_view(wb, ViewRequest::RebuildAfterPressure);
    redraw(wb);
}

void react_depth_switch(Workbench& wb, int which) {
    if (which == 0) pressure_is_depth_not_barometric_cb_CheckedChanged(wb);
    else depth_is_metres_not_pressure_cb_CheckedChanged(wb);
    redraw(wb);
}

void react_analogue(Workbench& wb, int) {
    pull(wb, ctl::analogue_smoothing_slider);
    pull(wb, ctl::CB5b);
    smooth_analogue_channel(wb.store, wb.mirrors, wb.derived);
    redraw(wb);
}

const std::vector<ChannelReaction>& channel_reactions() {
    static const std::vector<ChannelReaction> r = {
        {ctl::accx_offset_slider, react_recalc_vedba, 0},
        {ctl::accy_offset_slider, react_recalc_vedba, 0},
        {ctl::accz_offset_slider, react_recalc_vedba, 0},
        {ctl::vedba_slider, react_acc_smoothing, 0},
        {ctl::set_vedba_level_cb, react_set_vedba_level, 0},
        {ctl::vedba_window_width_slider, react_vedba_window, 0},
        {ctl::vedba_component_x_cb, react_component_box, 0},
        {ctl::vedba_component_y_cb, react_component_box, 1},
        {ctl::vedba_component_z_cb, react_component_box, 2},
        {ctl::vesba_component_x_cb, react_component_box, 3},
        {ctl::vesba_component_y_cb, react_component_box, 4},
        {ctl::vesba_component_z_cb, react_component_box, 5},
        {ctl::odba_component_x_cb, react_component_box, 6},
        {ctl::odba_component_y_cb, react_component_box, 7},
        {ctl::odba_component_z_cb, react_component_box, 8},
        {ctl::acc_vec_sum_consists_x, react_component_box, 9},
        {ctl::acc_vec_sum_consists_y, react_component_box, 10},
        {ctl::acc_vec_sum_consists_z, react_component_box, 11},
        {ctl::vecsum_force_power_cb, react_force_power, 0},
        {ctl::vedba_smoothing, react_smoothed_channel, 0},
        {ctl::odba_smoothing, react_smoothed_channel, 1},
        {ctl::vesba_smoothing, react_smoothed_channel, 2},
        {ctl::animal_g_smoothing, react_smoothed_channel, 3},
        {ctl::variance_smoothing_slider, react_variance_smoothing, 0},
        {ctl::ppam_invert_cb, react_ppam, 0},
        {ctl::ppam_smoothing_slider, react_ppam_smoothing, 0},
        {ctl::compass_heading_acc_smoothing_slider, react_compass_acc_smoothing, 0},
        {ctl::mag_heading_combo1, react_orientation_axes, 0},
        {ctl::mag_heading_combo2, react_orientation_axes, 0},
        {ctl::mag_heading_combo3, react_orientation_axes, 0},
        {ctl::mag_heading_pitch_combo, react_orientation_axes, 0},
        {ctl::mag_heading_roll_combo, react_orientation_axes, 0},
        {ctl::mag_compass_final_pitch_invert_cb, react_orientation_axes, 0},
        {ctl::mag_compass_final_roll_invert_cb, react_orientation_axes, 0},
        {ctl::heading_heave_1g_correction_cb, react_heading_recompute, 0},
        {ctl::apply_median_filter_heading_mag_cb, react_heading_recompute, 0},
        {ctl::pitch_smoothing, react_angle_smoothing, 0},
        {ctl::roll_smoothing, react_angle_smoothing, 1},
        {ctl::heading_smoothing, react_angle_smoothing, 2},
        {ctl::angular_velocity_stepping_slider, react_angular_velocity, 0},
        {ctl::cumulative_heading_cb, react_cumulative_heading, 0},
        {ctl::kalman_filter_smoothed_heading_cb, react_kalman_display, 0},
        {ctl::quilmar_3d_heading_cb, react_point_heading, 0},
        {ctl::pressure_smoothing_slider, react_pressure_smoothing, 0},
        {ctl::pressure_is_depth_not_barometric_cb, react_depth_switch, 0},
        {ctl::depth_is_metres_not_pressure_cb, react_depth_switch, 1},
        {ctl::magnetometer_smoothing, react_mag_smoothing, 0},
        {ctl::combo_data_set_norm_raw_or_smooth, react_mag_normalise, 0},
        {ctl::geomag_median_filter_slider, react_mag_normalise, 0},
        {ctl::apply_mag_med_x_cb, react_mag_normalise, 0},
        {ctl::apply_mag_med_y_cb, react_mag_normalise, 0},
        {ctl::apply_mag_med_z_cb, react_mag_normalise, 0},
        {ctl::disp_press_metres, react_redraw_only, 0},
        {ctl::analogue_smoothing_slider, react_analogue, 0},
        {ctl::CB5b, react_analogue, 0},
    };
    return r;
}

const ChannelReaction* channel_reaction_for(const std::string& control) {
    for (const ChannelReaction& r : channel_reactions())
        if (control == r.control.name()) return &r;
    return nullptr;
}

bool channel_change_pass(Workbench& wb) {
    bool any = false;
    if (wb.derived.set_acc_offsets) {
        react_set_acc_offsets(wb, 0);
        any = true;
    }
    // Decide what changed before any reaction runs, so a reaction that writes another control
    // (the re-tick rule, the offset sliders) does not trigger a second reaction in this pass.
    std::vector<std::pair<void (*)(Workbench&, int), int>> due;
    for (const ChannelReaction& r : channel_reactions()) {
        const int i = declared_control(wb.controls, r.control);
        const ControlDef& def = wb.controls.table().rows()[static_cast<std::size_t>(i)];
        if (!def.watched || !def.mirror || !def.mirror.differs(wb.controls.state(i), wb.mirrors)) continue;
        const std::pair<void (*)(Workbench&, int), int> key{r.react, r.arg};
        if (std::find(due.begin(), due.end(), key) == due.end()) due.push_back(key);
    }
    for (const auto& [react, arg] : due) react(wb, arg);
    resync_channel_mirrors(wb);
    return any || !due.empty();
}

void derive_all_after_load(Workbench& wb) {
    derive_shown_after_load(wb);
    derive_orientation_after_load(wb);
}

// Orientation. The compass acceleration (130-132) smooths 0-2 exactly as the hub has smoothed
// them into 14-16 when the window and repeat count agree (nothing has written 0-2 since), so it
// is copied then.
static void compass_acceleration(Workbench& wb) {
    DerivedState& d = wb.derived;
    ChannelStore& s = wb.store;
    const bool same_smoothing = wb.mirrors.compass_heading_acc_smoothing_slider_val == wb.mirrors.vedba_slider_val &&
                                d.trace_rows.repeats(20) == d.trace_rows.repeats(0);
    if (!d.facts.undersampled && same_smoothing) {
        parallel_blocks(s.target_events, 1 << 16, [&s](std::int64_t from, std::int64_t to) {
            for (int a = 0; a < 3; ++a)
                std::copy(s.channel(ch::acc_sm_x + a) + from, s.channel(ch::acc_sm_x + a) + to, s.channel(ch::compass_acc_x + a) + from);
        });
        d.traces_dirty = true;
    } else {
        smooth_acc_for_compass_heading(s, wb.mirrors, d);
    }
}

// The channels the chain left for after the split's first frame, in their order.
static void derive_after_first_frame(Workbench& wb) {
    if (!deferring_after_first_frame(wb)) return;
    DerivedState& d = wb.derived;
    if (median_channels_after_first_frame(wb)) median_channels(wb.store, d.median_filter_window);
    if (!d.facts.undersampled) {
        d.facts.before_main_loop = true;
        smooth_pressure_family(wb.store, wb.mirrors, d, pressure_settings_from(wb.controls, wb.mirrors).ground_pressure);
        d.facts.before_main_loop = false;
    }
    d.facts.before_main_loop = true;
    compass_acceleration(wb);
    d.facts.before_main_loop = false;
}

void derive_orientation_after_load(Workbench& wb) {
    DerivedState& d = wb.derived;
    derive_after_first_frame(wb);
    d.facts.before_main_loop = true;
    heading(wb);
    d.facts.before_main_loop = false;
    redraw(wb);
}

void derive_shown_after_load(Workbench& wb) {
    DerivedState& d = wb.derived;
    d.facts.before_main_loop = true;
    resync_channel_mirrors(wb);
    apply_acc_scales(wb);
    d.vedba_first_set = false;
    d.magnetic_heading_correction = false;
    // A file that brings its own heading (a vekt container's heading code) keeps it: the decoded
    // heading, pitch and roll are not recomputed until the user overrides them. Whether channel
    // 133 is written at all follows the file's magnetometry.
    d.do_not_calc_heading = wb.input.do_not_calc_heading;
    d.heading_or_magnetometry_present = wb.input.heading_or_magnetometry_present;

    // The pressure channels and the late channels (PPAM, analogue, variance) are computed by
    // their own steps of the post-load chain, at their places around this one.

    // The angular-velocity step follows the sampling rate (at most the slider's 100).
    const std::int32_t rate = wb.time.global_sampling_freq;
    const int step = std::clamp(rate > 0 ? rate : 40, 1, 100);
    wb.controls.set_value(ctl::angular_velocity_stepping_slider, step);
    pull(wb, ctl::angular_velocity_stepping_slider);

    // Magnetometer offsets, then a full pass of the hub with the acceleration offsets forced
    // (it smooths and normalises the magnetometer).
    d.acc_smoothing_level_adjusted = true;
    do_geomag_offsets(wb);

    // The compass acceleration the orientation reads follows the first frame when it may.
    if (!deferring_after_first_frame(wb)) compass_acceleration(wb);
    // The redraw is asked for once the orientation follows.
    d.facts.before_main_loop = false;
}

void mean_pressure_after_load(Workbench& wb) {
    DerivedState& d = wb.derived;
    subtract_pressure_constant(wb.store, wb.mirrors);
    if (!d.facts.undersampled) calculate_mean_pressure(wb.store, d);
}

void smooth_pressure_after_load(Workbench& wb) {
    DerivedState& d = wb.derived;
    pressure_geomagnetism_median_filter(wb);
    if (d.facts.undersampled) return;
    d.facts.before_main_loop = true;
    if (pressure_family_after_first_frame(wb)) {
        wb.mirrors.pressure_smoothing_slider_val = pressure_settings_from(wb.controls, wb.mirrors).smoothing;
        smooth_pressure_channel(wb.store, wb.mirrors, d);
    } else {
        smooth_pressure(wb);
    }
    d.facts.before_main_loop = false;
}

void min_max_pressure_after_load(Workbench& wb) { calculate_min_max_pressure(wb.store, wb.derived); }

void derive_late_after_load(Workbench& wb) {
    DerivedState& d = wb.derived;
    ChannelStore& s = wb.store;
    d.facts.before_main_loop = true;
    // PPAM follows the smoothed pitch, which the orientation hub has recomputed (and PPAM with
    // it); only an imported heading leaves it to be done here.
    if (d.do_not_calc_heading || d.facts.realtime) calculate_pam_actual(wb);
    smooth_analogue_channel(s, wb.mirrors, d);
    create_user_variance_channel_actual(wb);
    if (wb.mirrors.cumulative_heading_cb_val) react_cumulative_heading(wb, 0);
    d.facts.before_main_loop = false;
    redraw(wb);
}

void calculate_vedba_sum(Workbench& wb) {
    WhiteLineRange range = white_line_range(wb);
    calculate_vedba_sum(wb.store, wb.mirrors, wb.derived, range, wb.mirrors.ground_pressure_val);
    if (wb.mirrors.cumulative_heading_cb_val) react_cumulative_heading(wb, 0);
}

void apply_acc_scales(Workbench& wb) {
    const ControlId boxes[3] = {ctl::acc_scale_x_tb, ctl::acc_scale_y_tb, ctl::acc_scale_z_tb};
    std::array<double, 3> scales{};
    for (std::size_t a = 0; a < 3; ++a) {
        scales[a] = parse_double_or(wb.controls.text(boxes[a]), std::nan(""));
        if (std::isnan(scales[a])) {
            scales[a] = 1.0;
            wb.controls.set_text(boxes[a], "1.0");
        }
    }
    apply_acc_scales(wb.store, scales, wb.derived);
}

}  // namespace vekt
