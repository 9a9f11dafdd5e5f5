/*
 * Keeps the trace window, its sliders and its text boxes in step, and carries smoothing settings
 * from the trace table to the channels. The window holds two extremes and a centre as sample
 * indexes, and two white lines as offsets from the left extreme. Moves of the bars or lines are
 * clamped to the loaded split or the window before the texts are written. Heavier work that
 * follows, such as differentials and redrawing, is asked for through flags in wb.derived and
 * wb.requests.
 */
#include "app/view/trace_window_actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/channels/channel_settings.h"
#include "app/common/workbench.h"
#include "app/channels/derived_channels.h"
#include "channels/pressure.h"
#include "app/export/multisession_tables.h"
#include "store/split_state.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

struct SmoothingSlider {
    int row;
    ControlId slider;
};

// Fixed rows whose smoothing window is carried by a slider of the channel pages; moving the
// slider runs the channel's recomputation in the channel change pass.
constexpr SmoothingSlider smoothing_sliders[] = {
    {0, ctl::vedba_slider},
    {1, ctl::magnetometer_smoothing},
    {3, ctl::pressure_smoothing_slider},
    {4, ctl::vedba_smoothing},
    {5, ctl::vesba_smoothing},
    {6, ctl::odba_smoothing},
    {7, ctl::animal_g_smoothing},
    {8, ctl::pitch_smoothing},
    {9, ctl::roll_smoothing},
    {10, ctl::heading_smoothing},
    {11, ctl::variance_smoothing_slider},
    {13, ctl::analogue_smoothing_slider},
    {20, ctl::compass_heading_acc_smoothing_slider},
};

std::string hms(const ChannelStore& st, std::int64_t i) {
    // The time is read from channels 12, 11 and 10, so 13 full channels must be present: 13000
    // values for 1000 samples. Otherwise the box stays empty. The parts are not padded, so 9, 5
    // and 3 give 9:5:3.
    if (i < 0 || i >= st.target_events || static_cast<std::int64_t>(st.graph_data.size()) < 13 * std::int64_t{st.target_events})
        return {};
    return std::to_string(st.at(12, i)) + ":" + std::to_string(st.at(11, i)) + ":" + std::to_string(st.at(10, i));
}

// Writes the stored text and the control together, so the two cannot drift apart.
void set_box(Workbench& wb, ControlId name, std::string& field, const std::string& text) {
    field = text;
    wb.controls.set_text(name, text);
}

// For L = 0, R = 999 and C = 499 the range shows 1000 and the centre 500 in both modes. The
// extremes show 1 and 1000 with plus_one, 0 and 999 without.
void write_bar_texts(Workbench& wb, bool plus_one) {
    const TraceWindow& w = wb.traces.window;
    WindowBarTexts& t = wb.traces.bar_texts;
    const std::int64_t L = w.Left_extreme_value, R = w.Right_extreme_value, C = w.Centre_bar_value;
    set_box(wb, ctl::target_range, t.target_range, std::to_string(R - L + 1));
    set_box(wb, ctl::slider1_val_Text, t.slider1_val_Text, std::to_string(L + (plus_one ? 1 : 0)));
    set_box(wb, ctl::slider2_val_Text, t.slider2_val_Text, std::to_string(R + (plus_one ? 1 : 0)));
    set_box(wb, ctl::slider3_val, t.slider3_val, std::to_string(C + 1));
    set_box(wb, ctl::values_slider_delta_Text, t.values_slider_delta_Text, std::to_string(R - L + 1));
    set_box(wb, ctl::slider1_time, t.slider1_time, hms(wb.store, L));
    set_box(wb, ctl::slider2_time, t.slider2_time, hms(wb.store, R));
    set_box(wb, ctl::slider3_time, t.slider3_time, hms(wb.store, C));
}

void refresh_window(Workbench& wb) {
    TraceSources src;
    src.parallel_coordinates_temp_marked_events = wb.vis.pcoords_marks.parallel_coordinates_temp_marked_events;
    recalc_3d_accel_trace(wb.traces, wb.store, wb.colours2d.scheme, src);
    wb.requests.opengl_state_change = true;
}

}  // namespace

// An empty result means the row has no slider, and _3d_2d_actuate_smoothing then tries its other
// cases.
std::string smoothing_slider_of_row(int row) {
    for (const SmoothingSlider& s : smoothing_sliders)
        if (s.row == row) return s.slider;
    return {};
}

// Applies the smoothing of the locked row by one of four routes: a differential channel, a row
// with a slider, row 25 or row 32. False means that no route fits, and the row's pending mark then
// stays set.
bool _3d_2d_actuate_smoothing(Workbench& wb) {
    TraceTable& t = wb.traces.table;
    const int row = t.which_3d_2d_graphs_controls_locked_val;
    // Rows from the controls' total up to the end of the table are differential channels. With a
    // total of 40 and 52 rows, these are rows 40 to 51.
    const bool differential = row >= t.which_3d_2d_graphs_controls_total && row < t.rows();
    if (row < 0 || !t.has_row(row) || (row >= t.which_3d_2d_graphs_controls_total && !differential)) return false;

    // The derived channels read window, circular handling and repeats of the fixed rows.
    for (int r = 0; r < TraceSmoothingRows::count && r < t.rows(); ++r) {
        // All fixed rows are copied, not just the locked one, and before any recomputation below
        // reads them.
        TraceSmoothing& ts = wb.derived.trace_rows.rows[static_cast<std::size_t>(r)];
        ts.window = t.at(r, tf_window);
        ts.circular = t.at(r, tf_group3_ticks);
        ts.repeats = t.at(r, tf_repeats);
    }

    if (differential) {
        // The differential channels pick the window up when they are recomputed.
        wb.traces.differential_smoothing_window = std::max(1, static_cast<int>(t.at(row, tf_window)));
        wb.derived.calc_differentials = true;
    } else if (const std::string slider = smoothing_slider_of_row(row); !slider.empty()) {
        ControlState& st = wb.controls.state(slider);
        const int lo = st.minimum;
        // The slider is put at its minimum before its range changes, because that value fits the
        // new range whatever the upper end turns out to be.
        wb.controls.set_value(slider, lo);
        if (t.at(row, tf_window_max) < static_cast<float>(lo)) t.at(row, tf_window_max) = static_cast<float>(lo);
        const int hi = std::max(lo, static_cast<int>(t.at(row, tf_window_max)));
        wb.controls.set_range(slider, lo, hi);
        // With limits of 1 and 40, a window of 80 sets the slider to 40. hi was held at lo or
        // above, which clamp requires.
        const int w = std::clamp(static_cast<int>(t.at(row, tf_window)), lo, hi);
        wb.controls.set_value(slider, w);
        // The recomputation runs now. When only the repeat count or the circular choice changed,
        // the slider equals its mirror and the change pass would skip it: run its reaction.
        const int i = wb.controls.index_of(slider);
        const ControlDef& def = wb.controls.table().rows()[static_cast<std::size_t>(i)];
        const bool moved = def.mirror && def.mirror.differs(wb.controls.state(i), wb.mirrors);
        const ChannelReaction* reaction = channel_reaction_for(slider);
        // Run by hand just when the slider has not moved; a moved slider gets its reaction from
        // the pass below, and running both would do the work twice.
        if (!moved && reaction != nullptr) reaction->react(wb, reaction->arg);
        channel_change_pass(wb);
        // Rows 1, 8, 9 and 10, the magnetometer, pitch, roll and heading sliders, do not ask for
        // new differentials.
        if (row != 1 && row != 8 && row != 9 && row != 10) wb.derived.calc_differentials = true;
    } else if (row == 25) {
        wb.traces.turning_point_window_width = std::max(1, static_cast<int>(t.at(row, tf_window)));
        wb.derived.calc_differentials = true;
        wb.derived.rebuild_visualisations = true;
    } else if (row == 32) {
        // The pressure-difference window is never below 2.
        if (t.at(row, tf_window_max) < 2.0f) t.at(row, tf_window_max) = 2.0f;
        t.at(row, tf_window) = std::clamp(t.at(row, tf_window), 2.0f, t.at(row, tf_window_max));
        // The copy at the top was taken before the clamp, so it is renewed before smooth_pressure
        // runs.
        wb.derived.trace_rows.rows[32].window = t.at(row, tf_window);
        smooth_pressure(wb);
        wb.derived.calc_differentials = true;
        wb.derived.rebuild_visualisations = true;
    } else {
        return false;
    }
    wb.derived.traces_dirty = true;
    invalidate_trace_data(wb.traces);
    // The range blocks supply the variances for the text boxes, so they are dropped once the
    // channels beneath them have changed.
    wb.derived.range_blocks.clear();
    wb.requests.opengl_state_change = true;
    t.at(row, tf_smoothing_pending) = 0.0f;
    return true;
}

void update_slider_bar_checkboxes(Workbench& wb, WindowBar moved) {
    TraceWindow& w = wb.traces.window;
    // With no data this is 0, which keeps the bounds of the clamps below valid.
    const std::int64_t last = std::max<std::int64_t>(wb.store.target_events - 1, 0);
    std::int64_t L = std::clamp<std::int64_t>(w.Left_extreme_value, 0, last);
    std::int64_t R = std::clamp<std::int64_t>(w.Right_extreme_value, 0, last);
    switch (moved) {
        case WindowBar::Centre: {
            // Half the width goes to each side of the centre. A window of 100 to 201 moved to
            // centre 300 becomes 250 to 350; at centre 10 it is cut to 0 to 60 rather than
            // shifted.
            const std::int64_t width = std::abs(R - L);
            const std::int64_t C = std::clamp<std::int64_t>(w.Centre_bar_value, 0, last);
            L = std::max<std::int64_t>(C - width / 2, 0);
            R = std::min<std::int64_t>(C + width / 2, last);
            break;
        }
        case WindowBar::Left:
            // The moved bar gives way, not the other one: dragging Left to 70 with Right at 50
            // puts Left at 49.
            if (L >= R) L = std::max<std::int64_t>(R - 1, 0);
            w.Centre_bar_value = L + (R - L) / 2;
            break;
        case WindowBar::Right:
            // Right is pushed just past Left but not past the last sample, so both are equal when
            // Left is already there.
            if (R <= L) R = std::min<std::int64_t>(L + 1, last);
            w.Centre_bar_value = L + (R - L) / 2;
            break;
    }
    w.Left_extreme_value = L;
    w.Right_extreme_value = std::max(L, R);
    // The trace is recalculated from the window, so the new extremes have to be stored before
    // this.
    refresh_window(wb);
    write_bar_texts(wb, true);
}

// The overload taking the traces and the store resets the window; this one then shows the extremes
// counted from 0, unlike after a bar has moved.
void reset_slider_bars(Workbench& wb) {
    reset_slider_bars(wb.traces, wb.store);
    write_bar_texts(wb, false);
    refresh_window(wb);
}

// Gathers the figures for the samples between the white lines and hands them to the overload that
// fills the boxes. Returns false before any work when either line falls outside the loaded
// samples.
bool update_text_value_boxes_with_slider_and_time_position(Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    const std::int64_t n = wb.store.target_events;
    const std::int64_t iL = w.Left_extreme_value + w.values_slider_value;
    const std::int64_t iR = w.Left_extreme_value + w.values2_slider_value;
    if (n <= 0 || iL < 0 || iR < 0 || iL >= n || iR >= n) return false;

    // Has to run first: the sums, means and sample range read from the readout below come from
    // this call.
    calculate_vedba_sum(wb);

    const VedbaReadout& r = wb.derived.readout;
    ReadoutInputs in;
    in.split_start = split_first_sample(wb.split);
    in.file_sector_divisor = wb.split.file_sector_divisor;
    in.magxoff = wb.derived.magxoff;
    in.magyoff = wb.derived.magyoff;
    in.magzoff = wb.derived.magzoff;
    in.disp_press_metres = wb.mirrors.disp_press_metres_val;
    in.keller = wb.derived.facts.keller ? 1 : 0;
    in.ground_pressure = wb.mirrors.ground_pressure_val;
    WhiteLineStats& st = in.stats;
    st.acc_sm_mean = r.mean_static;
    st.acc_variance = r.var_acc;
    st.acc_stddev = r.stan_dev_acc;
    st.vecsum_plus_mean = r.acc_vect_sum_plus_mean;
    st.sm_vecsum_plus_mean = r.acc_sm_vect_sum_plus_mean;
    st.vedba_sum = r.vedba_sum_value;
    st.vedba_sm_sum = r.vedba_smoothed_sum_value;
    st.vedba_mean = r.mean_vedba;
    st.vedba_sm_mean = r.mean_vedba_smoothed;
    st.vesba_sum = r.vesba_sum_value;
    st.vesba_mean = r.mean_vesba;
    st.odba_sum = r.odba_sum_value;
    st.odba_sm_sum = r.odba_sm_sum_value;
    st.odba_mean = r.mean_odba;
    st.odba_sm_mean = r.mean_odba_sm;
    st.vesbap_sum = r.animal_stat_sum_value;
    st.vesbap_sm_sum = r.animal_sm_stat_sum_value;
    st.vesbap_mean = r.animal_stat_mean;
    st.vesbap_sm_mean = r.animal_sm_stat_mean;
    st.pressure_min = r.min_pressure;
    st.pressure_max = r.max_pressure;
    st.pressure_sm_min = r.min_pressure_sm;
    st.pressure_sm_max = r.max_pressure_sm;
    // Variances and standard deviations of VeDBA, VeSBA and VeSBA+ over the same samples as
    // the sums.
    RangeBlocks& blocks = wb.derived.range_blocks;
    // Uses r.first and r.last from the readout rather than the raw line offsets, so the spread and
    // the sums describe the same samples.
    const double var_vedba = blocks.population_variance(wb.store, 9, r.first, r.last, 4096.0);
    const double var_vesba = blocks.population_variance(wb.store, 28, r.first, r.last, 4096.0);
    const double var_vesbap = blocks.population_variance(wb.store, 47, r.first, r.last, 4096.0);
    st.vedba_variance = var_vedba;
    st.vedba_stddev = std::sqrt(var_vedba);
    st.vesba_variance = var_vesba;
    st.vesba_stddev = std::sqrt(var_vesba);
    st.vesbap_variance = var_vesbap;
    st.vesbap_stddev = std::sqrt(var_vesbap);
    st.heading_mean = r.compass_heading_mean;
    st.heading_sm_mean = r.compass_heading_sm_mean;
    const bool ok = update_text_value_boxes_with_slider_and_time_position(wb.traces, wb.store, in);
    if (ok) wb.requests.opengl_state_change = true;
    return ok;
}

void white_line_slider_moved(Workbench& wb) {
    TraceWindow& w = wb.traces.window;
    const ControlModel& c = wb.controls;
    // Held at 0 or more so that the clamps below have valid bounds. In a window of 200 to 500 a
    // slider at 350 gives an offset of 300.
    const std::int64_t width = std::max<std::int64_t>(0, w.Right_extreme_value - w.Left_extreme_value);
    w.values_slider_value = std::clamp<std::int64_t>(c.value(ctl::values_slider), 0, width);
    w.values2_slider_value = std::clamp<std::int64_t>(c.value(ctl::values2_slider), 0, width);
    update_text_value_boxes_with_slider_and_time_position(wb);
    // Asked for even when the boxes could not be updated, because the lines themselves have moved.
    wb.requests.opengl_state_change = true;
}

// The opposite direction to white_line_slider_moved: the window's offsets are put on the sliders.
// Call it after the window has changed, since the slider range is the window's width.
void show_white_lines_on_sliders(Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    ControlModel& c = wb.controls;
    const int width = static_cast<int>(std::clamp<std::int64_t>(w.Right_extreme_value - w.Left_extreme_value, 0,
                                                                std::numeric_limits<int>::max()));
    const int left = static_cast<int>(std::clamp<std::int64_t>(w.values_slider_value, 0, width));
    const int right = static_cast<int>(std::clamp<std::int64_t>(w.values2_slider_value, 0, width));
    // The ranges go first so that the values are set against the new width and not the old one.
    c.set_range(ctl::values_slider, 0, width);
    c.set_range(ctl::values2_slider, 0, width);
    c.set_value(ctl::values_slider, left);
    c.set_value(ctl::values2_slider, right);
    // The mirrors are set to the same values, so the change pass sees no difference and does not
    // take this for a move by the user.
    wb.mirrors.values_slider_value = left;
    wb.mirrors.values2_slider_value = right;
}

}  // namespace vekt
