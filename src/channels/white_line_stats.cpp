/*
 * Turns the two white-line positions into one inclusive sample range and fills the readout with
 * figures for it. The order matters: the lines are resolved, sorted and clamped first, and the
 * sums, means, pressure extremes and heading figures that follow all use the resulting a and b.
 * Range sums and extremes go through the block cache held in the derived state, while values at
 * the lines themselves are read straight from the store.
 */
#include "channels/white_line_stats.h"

#include <algorithm>
#include <cmath>

#include "channels/fixed_point.h"
#include "channels/orientation.h"

namespace vekt {

namespace {
double channel_sum(RangeBlocks& blocks, const ChannelStore& store, int c, std::int64_t a, std::int64_t b, double div) {
    return static_cast<double>(blocks.sum(store, c, a, b)) / div;
}

// Circular mean (degrees, 0..360) and resultant length of a heading channel over a..b.
void circular_mean(RangeBlocks& blocks, const ChannelStore& store, int c, std::int64_t a, std::int64_t b, double& mean,
                   double& r) {
    auto [sc, ss] = blocks.cos_sin_sums(store, c, a, b, g_counts);
    const double n = static_cast<double>(b - a + 1);
    sc /= n;
    ss /= n;
    mean = std::atan2(ss, sc) * deg_per_rad;
    // atan2 gives -180 to 180 degrees, so a mean of -90 becomes 270.
    if (mean < 0) mean += 360.0;
    // Length of the averaged unit vector: 1 when all headings agree, near 0 when they cancel out
    // and the mean says little.
    r = std::sqrt(ss * ss + sc * sc);
}
}  // namespace

void calculate_vedba_sum(const ChannelStore& store, const ChannelMirrors& m, DerivedState& d, WhiteLineRange& range,
                         double ground_pressure_mbar) {
    const std::int64_t T = store.target_events;
    VedbaReadout& o = d.readout;
    // With no samples the readout keeps its previous values and the slider flag stays set.
    if (T <= 0) return;
    std::int64_t a = range.values_slider_value + range.Left_extreme_value;
    // Right_extreme_value is taken as an absolute sample, whereas both slider values are offsets
    // from Left_extreme_value. With a left extreme of 1000 and sliders at 50 and 20, the lines are
    // 1050 and 1020, swapped below to 1020..1050, which is 31 samples.
    std::int64_t b = range.gps_ptp_values_sliders ? range.Right_extreme_value
                                                  : range.values2_slider_value + range.Left_extreme_value;
    range.gps_ptp_values_sliders = false;
    if (b < a) std::swap(a, b);
    // Raising only a can push it past b, so the order is restored after clamping: with
    // smooth_Range 40 and lines at 10 and 20, a becomes 40 and b follows it, leaving one sample.
    // The count is therefore at least 1 and safe to divide by.
    a = std::max<std::int64_t>(a, m.smooth_Range);
    a = std::clamp<std::int64_t>(a, 0, T - 1);
    b = std::clamp<std::int64_t>(b, 0, T - 1);
    if (b < a) b = a;
    const double n = static_cast<double>(b - a + 1);
    o.first = a;
    o.last = b;
    o.count = b - a + 1;

    struct SumOut { int channel; double* sum; double* mean; };
    const SumOut sums[] = {
        {ch::vedba, &o.vedba_sum_value, &o.mean_vedba},
        {ch::vesba, &o.vesba_sum_value, &o.mean_vesba},
        {ch::odba, &o.odba_sum_value, &o.mean_odba},
        {ch::odba_sm, &o.odba_sm_sum_value, &o.mean_odba_sm},
        {ch::vedba_sm, &o.vedba_smoothed_sum_value, &o.mean_vedba_smoothed},
        {ch::acc_sm_vec_sum_plus, &o.acc_sm_vect_sum_plus_sum_value, &o.acc_sm_vect_sum_plus_mean},
        {ch::acc_vec_sum_plus, &o.acc_vect_sum_plus_sum_value, &o.acc_vect_sum_plus_mean},
        {ch::vesba_plus, &o.animal_stat_sum_value, &o.animal_stat_mean},
        {ch::vesba_plus_sm, &o.animal_sm_stat_sum_value, &o.animal_sm_stat_mean},
    };
    for (const SumOut& s : sums) {
        *s.sum = channel_sum(d.range_blocks, store, s.channel, a, b, g_counts);
        *s.mean = *s.sum / n;
    }
    for (int k = 0; k < 3; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        o.mean_dyn[ku] = channel_sum(d.range_blocks, store, ch::dyn_x + k, a, b, g_counts) / n;
        o.mean_static[ku] = channel_sum(d.range_blocks, store, ch::acc_sm_x + k, a, b, g_counts) / n;
        o.var_acc[ku] = channel_sum(d.range_blocks, store, ch::submean_x + k, a, b, g_counts) / n;
        // The floor at 0 keeps a negative mean from turning the root into NaN.
        o.stan_dev_acc[ku] = std::sqrt(std::max(0.0, o.var_acc[ku]));
    }

    // Pressure extremes: bar (or mbar) by 100000, metres of depth by 10000, or altitude in metres
    // of a barometric sensor shown in metres.
    const bool depth_file = d.facts.keller || d.facts.pressure_computed_on_load;
    const bool metres = m.depth_is_metres_not_pressure_cb_val || m.altitude_cb_val;
    const auto [plo, phi] = d.range_blocks.min_max(store, ch::pressure, a, b);
    const auto [slo, shi] = d.range_blocks.min_max(store, ch::pressure_sm, a, b);
    if (depth_file && metres) {
        o.max_pressure = phi / 10000.0; o.min_pressure = plo / 10000.0;
        o.max_pressure_sm = shi / 10000.0; o.min_pressure_sm = slo / 10000.0;
    } else if (metres) {
        const double p0 = ground_pressure_mbar;
        // Height falls as pressure rises, so the max_ fields, computed from the highest pressure,
        // hold the lowest altitude. A pressure equal to the ground reference gives 0 m.
        auto alt_m = [p0](double v) { return (1.0 - std::pow(v / 100000.0 / p0, 0.19029495718363465)) * 44330.0; };
        o.max_pressure = alt_m(phi); o.min_pressure = alt_m(plo);
        o.max_pressure_sm = alt_m(shi); o.min_pressure_sm = alt_m(slo);
    } else {
        o.max_pressure = phi / 100000.0; o.min_pressure = plo / 100000.0;
        o.max_pressure_sm = shi / 100000.0; o.min_pressure_sm = slo / 100000.0;
    }

    // Index 0 is the earlier line, whichever slider set it, because a and b are already sorted.
    const std::int64_t lines[2] = {a, b};
    for (int l = 0; l < 2; ++l) {
        const auto lu = static_cast<std::size_t>(l);
        o.heading[lu] = store.at(ch::heading, lines[l]) / g_counts;
        o.heading_sm[lu] = store.at(ch::heading_sm, lines[l]) / g_counts;
        o.cumulative_heading[lu] = store.at(ch::cumulative_heading, lines[l]) / g_counts;
        for (int k = 0; k < 3; ++k) o.dyn_at_line[lu][static_cast<std::size_t>(k)] = store.at(ch::dyn_x + k, lines[l]) / g_counts;
    }
    // When this is false the circular means below are not refreshed and keep their earlier values.
    o.circular_means = range.show_heading;
    if (range.show_heading) {
        circular_mean(d.range_blocks, store, ch::heading, a, b, o.compass_heading_mean, o.compass_heading_mean_r);
        circular_mean(d.range_blocks, store, ch::heading_sm, a, b, o.compass_heading_sm_mean, o.compass_heading_sm_mean_r);
    }
}

}  // namespace vekt
