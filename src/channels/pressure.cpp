#include "channels/pressure.h"
#include "channels/wide_clones.h"
#include "channels/pressure_edges.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "channels/fixed_point.h"
#include "channels/parallel_runs.h"
#include "channels/smoothing.h"
#include "store/parallel.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

constexpr std::int64_t altitude_block = 1024;  // samples that share one anchor of the altitude

void kernel(ChannelStore& store, DerivedState& d, int src, int dst, int window, int repeats) {
    // The mean of zeros is zero at every sample and every window: a sensor the logger does not
    // have smooths to nothing without its pages being read or written.
    if (channel_holds_nothing(store, src)) {
        clear_channel(store, dst);
        return;
    }
    channel_smooth_int(store.channel(src), 0, store.target_events, repeats, window, store.channel(dst),
                       store.target_events, d.graph_data_temp_for_smoothing);
}
// Channel 33 from channel 32: to_channel(pressure_altitude_cm(p, p0)) for samples first..last,
// mostly without exp and log. Near an anchor x_a whose power y_a = x_a^0.190295 was computed
// exactly, x^0.190295 = y_a (1 + d)^0.190295 with d = x / x_a - 1, |d| <= 1e-3, and the binomial
// series to d^4 is within 1e-16 of it. That estimate and the exact formula both lie within
// 1e-12 x 4433000 x (y + 1) cm of the true altitude (the library's exp and log are good to about
// 1e-16), so when the whole interval around the estimate truncates to one integer, that integer
// is exactly what the formula stores. Any anchor serves, so each block takes its first usable
// sample; the estimates run as one vectorised loop, and the samples whose interval straddles an
// integer, lie too far from the anchor or have no positive ratio get the formula itself.
VEKT_WIDE_CLONES
void altitude_channel(const std::int32_t* p, std::int32_t* alt, std::int64_t first, std::int64_t last, double p0) {
    const double scale = p0 * 100000.0;  // the formula's own ratio is p / scale
    constexpr double a = 0.190295;
    constexpr double c1 = a, c2 = c1 * (a - 1) / 2, c3 = c2 * (a - 2) / 3, c4 = c3 * (a - 3) / 4;
    constexpr std::int64_t block = altitude_block;
    std::int32_t exact[block];
    for (std::int64_t b = first; b <= last; b += block) {
        const std::int64_t count = std::min(block, last - b + 1);
        const std::int32_t* pb = p + b;
        std::int32_t* out = alt + b;
        // The anchor's reciprocal turns the ratio to the anchor into a product: a rounding more,
        // some 1e-16 relative, far inside the margin. An anchor too large for a normal
        // reciprocal is not taken.
        double anchor_x = std::nan(""), anchor_y = std::nan(""), to_anchor = std::nan("");
        for (std::int64_t j = 0; j < count; ++j) {
            const double x = pb[j] / scale;
            if (x > 0.0 && x < 1e300) {
                anchor_x = x;
                anchor_y = std::exp(a * std::log(x));
                to_anchor = 1.0 / anchor_x;
                break;
            }
        }
        std::int32_t any_exact = 0;
        for (std::int64_t j = 0; j < count; ++j) {
            const double x = pb[j] / scale;
            const double d = x * to_anchor - 1.0;
            const double y = anchor_y * (1.0 + d * (c1 + d * (c2 + d * (c3 + d * c4))));
            const double estimate = (1.0 - y) * 4433000.0;
            const double margin = 1e-12 * 4433000.0 * (y + 1.0);
            const std::int32_t lo = to_channel(estimate - margin), hi = to_channel(estimate + margin);
            // to_channel is monotone, so lo == hi means every value in between stores lo.
            const bool near = std::fabs(d) <= 1e-3;  // false for a non-number
            exact[j] = (lo != hi) | !near | !(x > 0.0);
            any_exact |= exact[j];
            out[j] = lo;
        }
        if (any_exact != 0)
            for (std::int64_t j = 0; j < count; ++j)
                if (exact[j]) out[j] = to_channel(pressure_altitude_cm(pb[j], p0));
    }
}

// out[i] = v[i + k] - v[i] for samples from..to-1, stored as to_channel stores the difference: the
// difference of two int32 values is exact in int64 and in double, so storing it is clamping it to
// the int32 range.
VEKT_WIDE_CLONES
void change_over_step(const std::int32_t* __restrict v, std::int32_t* __restrict out, std::int64_t from, std::int64_t to,
                      std::int64_t k) {
    for (std::int64_t i = from; i < to; ++i) {
        const std::int64_t d = static_cast<std::int64_t>(v[i + k]) - v[i];
        out[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
    }
}

}  // namespace

double pressure_altitude_cm(double p, double p0) {
    // x^0.190295 as exp(0.190295 ln x): for pressures near p0 the exponent is tiny, and this
    // agrees with pow to far below a centimetre at a fraction of its cost. Non-positive ratios
    // have no altitude (a non-number, stored as 0).
    const double x = p / (p0 * 100000.0);
    if (x == 0.0) return 4433000.0;
    if (!(x > 0.0)) return std::nan("");
    return (1.0 - std::exp(0.190295 * std::log(x))) * 4433000.0;
}

std::int64_t smoothed_pressure_edge(int window, int repeats, std::int64_t target_events) {
    // With repeated passes an even window is widened by one, which widens the edge with it.
    const int kernel_w = std::max(window, 1) + (window % 2 == 0 && repeats > 1 ? 1 : 0);
    return repeats > 0 ? kernel_w / 2 : target_events;
}

void pressure_with_nearest_edges(std::span<const std::int32_t> smoothed, std::int64_t edge, std::vector<std::int32_t>& out) {
    out.assign(smoothed.begin(), smoothed.end());
    const auto n = static_cast<std::int64_t>(out.size());
    if (edge <= 0 || n - edge <= edge) return;
    std::fill(out.begin(), out.begin() + edge, out[static_cast<std::size_t>(edge)]);
    std::fill(out.end() - edge, out.end(), out[static_cast<std::size_t>(n - 1 - edge)]);
}

void smooth_pressure_with(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, double p0) {
    smooth_pressure_channel(store, m, d);
    smooth_pressure_family(store, m, d, p0);
}

void smooth_pressure_channel(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    kernel(store, d, ch::pressure, ch::pressure_sm, m.pressure_smoothing_slider_val, d.trace_rows.repeats(3));
    d.traces_dirty = true;
    if (!d.facts.before_main_loop) d.rebuild_visualisations = true;
}

void smooth_pressure_family(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, double p0) {
    const std::int64_t T = store.target_events;
    const int w = m.pressure_smoothing_slider_val;
    kernel(store, d, ch::pressure2, ch::pressure2_sm, w, d.trace_rows.repeats(3));

    const std::int32_t* p1 = store.channel(ch::pressure_sm);
    const std::int32_t* p2 = store.channel(ch::pressure2_sm);
    std::int32_t* diff = store.channel(ch::pressure_diff);
    std::int32_t* alt = store.channel(ch::altitude_sm);
    const std::int64_t first = std::max(w, 1) / 2, last = T - std::max(w, 1) / 2 - 1;
    // Without a second sensor the difference is the first pressure itself.
    const bool one_sensor = channel_holds_nothing(store, ch::pressure2_sm);
    // Every sample below reads only the smoothed channels; the altitude takes its anchors per
    // block of altitude_block samples from `first`, so blocks of whole such blocks run on all
    // cores with the values of one pass.
    const std::int64_t runs = last >= first ? (last - first) / altitude_block + 1 : 0;
    parallel_runs(runs, std::max<std::int64_t>(1, parallel_min_samples / altitude_block), [&](std::int64_t r0, std::int64_t r1) {
        const std::int64_t a = first + r0 * altitude_block, b = std::min(last, first + r1 * altitude_block - 1);
        if (one_sensor) {
            for (std::int64_t i = a; i <= b; ++i) diff[i] = to_channel(static_cast<double>(p1[i]));
        } else {
            for (std::int64_t i = a; i <= b; ++i)
                diff[i] = to_channel(static_cast<double>(static_cast<std::int64_t>(p1[i]) - p2[i]));
        }
        altitude_channel(p1, alt, a, b, p0);
    });
    const TraceSmoothing& row32 = d.trace_rows.rows[32];
    kernel(store, d, ch::pressure_diff, ch::pressure_diff_sm, static_cast<int>(row32.window), d.trace_rows.repeats(32));

    // Change over the delta step; a negative step would look before the start of the split and
    // counts as unusable (step 1).
    // A change whose two ends are not both smoothed samples would be measured against the zero
    // edge of channels 32 and 33 (a jump of the whole pressure): such samples hold 0.
    const std::int64_t k = m.alt_press_delta_step_tb_val < 0 ? 1 : m.alt_press_delta_step_tb_val;
    std::int32_t* dp = store.channel(ch::pressure_change);
    std::int32_t* da = store.channel(ch::altitude_change);
    const std::int64_t edge = smoothed_pressure_edge(w, d.trace_rows.repeats(3), T);
    parallel_runs(T - k, parallel_min_samples, [&](std::int64_t a, std::int64_t b) {
        // Samples edge .. T - edge - 1 - k have both ends smoothed; the rest of [a, b) holds 0.
        const std::int64_t lo = std::clamp(edge, a, b), hi = std::clamp(T - edge - k, lo, b);
        std::fill(dp + a, dp + lo, 0);
        std::fill(da + a, da + lo, 0);
        change_over_step(p1, dp, lo, hi, k);
        change_over_step(alt, da, lo, hi, k);
        std::fill(dp + hi, dp + b, 0);
        std::fill(da + hi, da + b, 0);
    });
    d.traces_dirty = true;
    if (!d.facts.before_main_loop) d.rebuild_visualisations = true;
}

void smooth_pressure(ChannelStore& store, const PressureSettings& s, ChannelMirrors& m, DerivedState& d) {
    m.pressure_smoothing_slider_val = s.smoothing;
    smooth_pressure_with(store, m, d, s.ground_pressure);
}

void calculate_mean_pressure(const ChannelStore& store, DerivedState& d) {
    const std::int64_t T = store.target_events;
    if (T < 2) return;
    const std::int32_t* p = store.channel(ch::pressure);
    const auto [lo, hi] = channel_range(p, T - 1);
    d.pressure_min = lo;
    d.pressure_max = hi;
    d.pressure_centre = static_cast<std::int32_t>((static_cast<std::int64_t>(hi) - lo) / 2 + lo);
}

void calculate_min_max_pressure(const ChannelStore& store, DerivedState& d) {
    const std::int64_t T = store.target_events;
    static constexpr int channels[10] = {-1, 7, 32, 6, -1, 9, 28, 57, 47, 87};
    // Each entry reads its own channel: the channels go to all cores. A channel that holds
    // nothing (not derived yet, or a sensor the logger lacks) ranges over zeros without its pages
    // being read.
    std::vector<std::function<void()>> entries;
    for (int e = 1; e < 10; ++e) {
        entries.push_back([&store, &d, T, e] {
            double lo = 0, hi = 0;
            if (e == 4) {
                hi = static_cast<double>(T);
            } else if (T > 0) {
                const int c = channels[e];
                const auto [a, b] = channel_holds_nothing(store, c) ? ChannelRange{0, 0} : channel_range(store.channel(c), T);
                const double div = d.radius_range_div[static_cast<std::size_t>(e)];
                lo = a / div;
                hi = b / div;
            }
            d.maxminarray[static_cast<std::size_t>(2 * e)] = lo;
            d.maxminarray[static_cast<std::size_t>(2 * e + 1)] = hi;
        });
    }
    parallel_invoke(std::move(entries), T);
}

void subtract_pressure_constant(ChannelStore& store, const ChannelMirrors& m) {
    if (m.pressure_subtract_tb_val == 0.0) return;
    const double c = m.pressure_subtract_tb_val * 100000.0;
    std::int32_t* p = store.channel(ch::pressure);
    for (std::int64_t i = 0; i < store.target_events; ++i) p[i] = to_channel(p[i] - c);
}

bool set_pressure_subtraction(ChannelStore& store, double constant, const PressureSettings& s, ChannelMirrors& m,
                              DerivedState& d) {
    m.pressure_subtract_tb_val = constant;
    if (d.facts.multi_split) return true;
    subtract_pressure_constant(store, m);
    if (!d.facts.skip_pressure_after_subtract) {
        smooth_pressure(store, s, m, d);
        calculate_mean_pressure(store, d);
    }
    return false;
}

bool set_pressure_is_depth(bool depth, ChannelMirrors& m, DerivedState& d) {
    m.pressure_is_depth_not_barometric_cb_val = depth;
    if (depth) {
        if (d.facts.pressure_computed_on_load) return false;
        d.facts.keller = true;
        d.pressure_string = "Pressure bar";
        return false;
    }
    d.facts.keller = false;
    m.depth_is_metres_not_pressure_cb_val = false;
    d.depth_in_metres = false;
    d.pressure_string = "Pressure mbar";
    return true;
}

void set_depth_in_metres(bool metres, bool depth, ChannelMirrors& m, DerivedState& d) {
    m.depth_is_metres_not_pressure_cb_val = metres;
    d.depth_in_metres = metres && depth;
    // A barometric sensor keeps its millibar label.
    d.pressure_string = d.depth_in_metres ? "Depth m" : (depth ? "Pressure bar" : "Pressure mbar");
}

void smooth_analogue_channel(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    kernel(store, d, ch::analogue, ch::analog_sm, m.analogue_smoothing_slider_val, d.trace_rows.repeats(13));
    d.traces_dirty = true;
}

}  // namespace vekt
