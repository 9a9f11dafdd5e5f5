/*
 * Carries the magnetometer axes from counts to offset-free, repaired, smoothed, median-filtered
 * and unit-length channels. geomag_offset_channels supplies the vector sum by which
 * mag_clip_correct picks its samples. reset_ch108 and reset_ch108_no_offsets fill the smoothed
 * channels, and normalise_mag_data takes raw, smoothed or median values as the settings choose.
 * The steps pass data on only through the ChannelStore, so a step has to run again once its input
 * channels have changed.
 */
#include "channels/magnetometer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "channels/fixed_point.h"
#include "channels/sliding_median.h"
#include "channels/smoothing.h"
#include "store/default_init_allocator.h"
#include "store/parallel.h"
#include "store/work_slots.h"

namespace vekt {

void geomag_offset_channels(ChannelStore& store, const std::array<double, 3>& offsets) {
    const std::int64_t T = store.target_events;
    const std::int32_t* raw[3] = {store.channel(ch::mag_x), store.channel(ch::mag_x + 1), store.channel(ch::mag_x + 2)};
    std::int32_t* out[3] = {store.channel(ch::mag_no_offset_x), store.channel(ch::mag_no_offset_x + 1),
                            store.channel(ch::mag_no_offset_x + 2)};
    std::int32_t* sum = store.channel(ch::mag_vec_sum);
    parallel_blocks(T, 1 << 16, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            for (int a = 0; a < 3; ++a) out[a][i] = to_channel(raw[a][i] - offsets[static_cast<std::size_t>(a)]);
            // Taken from the raw counts and the offsets, not from the rounded values just stored,
            // so their rounding does not add up in the sum.
            sum[i] = to_channel(offset_vector_length(raw, offsets, i));
        }
    });
}

// Needs the vector sums of geomag_offset_channels, which decide the samples to treat. field is in
// counts. With field = 2000 the limit is 2200; offset-free axes of (3000, 1200, 0) have only X
// over it, which is rebuilt as sqrt(4000000 - 1440000) = 1600 from its offset. An X offset of 100
// then gives 1700, and one of -100 gives -1700.
std::int64_t mag_clip_correct(ChannelStore& store, const std::array<double, 3>& offsets, double field) {
    const std::int64_t T = store.target_events;
    const double limit = 1.1 * field;
    // F squared in whole counts: every square below is of integer differences.
    const auto F2 = static_cast<std::int64_t>(field * field);
    std::int32_t* dec[3] = {store.channel(134), store.channel(135), store.channel(136)};
    std::int32_t* used[3] = {store.channel(ch::mag_x), store.channel(ch::mag_x + 1), store.channel(ch::mag_x + 2)};
    std::int32_t* out[3] = {store.channel(ch::mag_no_offset_x), store.channel(ch::mag_no_offset_x + 1),
                            store.channel(ch::mag_no_offset_x + 2)};
    std::int32_t* sum = store.channel(ch::mag_vec_sum);
    std::int64_t corrected = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        if (!(sum[i] > limit)) continue;
        std::int64_t d[3];
        bool over[3];
        int n_over = 0;
        for (std::size_t a = 0; a < 3; ++a) {
            d[a] = static_cast<std::int64_t>(dec[a][i] - offsets[a]);
            over[a] = std::fabs(static_cast<double>(d[a])) > limit;
            n_over += over[a] ? 1 : 0;
        }
        // The rebuilt axis points the way its offset does.
        auto rebuild = [&](std::size_t a, double magnitude) {
            const double sign = offsets[a] >= 0 ? 1.0 : -1.0;
            dec[a][i] = to_channel(offsets[a] + sign * magnitude);
        };
        if (n_over == 1) {
            for (std::size_t a = 0; a < 3; ++a) {
                if (!over[a]) continue;
                const std::int64_t others = d[(a + 1) % 3] * d[(a + 1) % 3] + d[(a + 2) % 3] * d[(a + 2) % 3];
                // Two axes within the limit can together still exceed the field, which makes the
                // difference negative; fabs keeps the root defined.
                rebuild(a, std::sqrt(std::fabs(static_cast<double>(F2 - others))));
            }
        } else if (n_over == 2) {
            // Exactly one of the three flags is false here, so the search ends inside the array.
            std::size_t third = 0;
            while (over[third]) ++third;
            // The two axes over the limit share what the third leaves of the squared field. With
            // field = 2000 and a third axis of 1200 each gets sqrt(1280000), about 1131.
            const std::int64_t half = (F2 - d[third] * d[third]) / 2;
            const double magnitude = std::sqrt(std::fabs(static_cast<double>(half)));
            for (std::size_t a = 0; a < 3; ++a)
                if (over[a]) rebuild(a, magnitude);
        }
        // Runs for every sample over the limit, also when no axis or all three were over it and
        // none was rebuilt. Three axes of 1500 have a sum of about 2598, over a limit of 2200,
        // though each alone is below it. The sum is renewed last because it reads the channels
        // written here.
        for (std::size_t a = 0; a < 3; ++a) {
            used[a][i] = dec[a][i];
            out[a][i] = to_channel(used[a][i] - offsets[a]);
        }
        sum[i] = to_channel(offset_vector_length(used, offsets, i));
        ++corrected;
    }
    return corrected;
}

namespace {

// Channels 108-110 = the kernel of (the smoothing source minus `off`).
void smooth_magnetometer(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, const std::array<double, 3>& off) {
    const std::int64_t T = store.target_events;
    const int w = std::max(m.magnetometer_smoothing_val, 1);
    const int repeats = d.trace_rows.repeats(1);
    const int source = d.mag_smoothing_source_x;
    // The three axes are independent: one task each, each with its own work space kept between
    // calls (the values and the smoothing are written in full, the smoothing's edges below, so they
    // are sized without zeroing).
    using Floats = std::vector<float, DefaultInitAllocator<float>>;
    struct AxisWork {
        Floats values, smoothed;
        std::vector<float> scratch;
    };
    // Static, so the buffers keep their memory from call to call. Each axis asks for its own slot
    // and holds the lease until its task ends.
    static WorkSlots<AxisWork, 3> work;
    std::vector<std::function<void()>> axes;
    for (int a = 0; a < 3; ++a) {
        // store and off are captured by reference and must outlive the tasks, while a is copied
        // because the loop changes it.
        axes.push_back([&store, &off, T, w, repeats, a, source] {
            const auto lease = work.take(static_cast<std::size_t>(a));
            Floats& values = (*lease).values;
            Floats& smoothed = (*lease).smoothed;
            std::vector<float>& scratch = (*lease).scratch;
            values.resize(static_cast<std::size_t>(T));
            smoothed.resize(static_cast<std::size_t>(T));
            // The smoothing writes every sample but the edges, which stay 0.
            const std::int64_t edge = std::min<std::int64_t>(T, (repeats > 1 && w % 2 == 0 ? w + 1 : w) / 2);
            // The buffers come unzeroed and may hold an earlier call's values, so the edges are
            // cleared here, and the whole buffer when there are no repeats. A window of 5 clears 2
            // samples at each end; a window of 10 on a split of 3 clears all 3.
            std::fill_n(smoothed.begin(), edge, 0.0f);
            std::fill(smoothed.end() - edge, smoothed.end(), 0.0f);
            if (repeats <= 0) std::fill(smoothed.begin(), smoothed.end(), 0.0f);
            const std::int32_t* src = store.channel(source + a);
            const double o = off[static_cast<std::size_t>(a)];
            parallel_blocks(T, 1 << 16, [&](std::int64_t from, std::int64_t to) {
                // The offset comes off in double before the narrowing, as a float holds whole
                // counts exactly only up to 2^24.
                for (std::int64_t i = from; i < to; ++i) values[static_cast<std::size_t>(i)] = static_cast<float>(src[i] - o);
            });
            channel_smooth_float(values.data(), 0, T, repeats, w, smoothed.data(), T, scratch);
            std::int32_t* dst = store.channel(ch::mag_sm_x + a);
            parallel_blocks(T, 1 << 16, [&](std::int64_t from, std::int64_t to) {
                for (std::int64_t i = from; i < to; ++i) dst[i] = to_channel(smoothed[static_cast<std::size_t>(i)]);
            });
        });
    }
    parallel_invoke(std::move(axes), store.target_events);
    d.traces_dirty = true;
}

}  // namespace

void reset_ch108(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_magnetometer(store, m, d, {d.magxoff, d.magyoff, d.magzoff});
}

// Leaves the offsets in the smoothed channels, whereas normalise_mag_data takes smoothed values as
// already free of them.
void reset_ch108_no_offsets(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_magnetometer(store, m, d, {0.0, 0.0, 0.0});
}

namespace {

void store_unit(std::int32_t* const out[3], std::int64_t i, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length also ends in zeros. For (300, 400, 0) the length
    // is 500 and the stored values are 0.6 and 0.8 times g_counts.
    if (!(len > 0.0)) {
        out[0][i] = out[1][i] = out[2][i] = 0;
        return;
    }
    out[0][i] = to_channel(x / len * g_counts);
    out[1][i] = to_channel(y / len * g_counts);
    out[2][i] = to_channel(z / len * g_counts);
}

}  // namespace

void normalise_mag_data(ChannelStore& store, const ChannelMirrors& m, const DerivedState& d) {
    const std::int64_t T = store.target_events;
    std::int32_t* const out[3] = {store.channel(ch::mag_norm_x), store.channel(ch::mag_norm_x + 1),
                                  store.channel(ch::mag_norm_x + 2)};
    const std::int32_t* sm[3] = {store.channel(ch::mag_sm_x), store.channel(ch::mag_sm_x + 1),
                                 store.channel(ch::mag_sm_x + 2)};
    if (m.apply_median_filter_heading_mag_cb_val) {
        // The window has 2h + 1 samples, so settings of 4 and 5 both give h = 2 and a window of 5.
        // The first and last h samples have no whole window and keep whatever the output channels
        // held before.
        const std::int64_t h = std::max(m.geomag_median_filter_slider_val, 1) / 2;
        const bool med[3] = {m.apply_mag_med_x_cb_val, m.apply_mag_med_y_cb_val, m.apply_mag_med_z_cb_val};
        SlidingMedian window[3];
        for (std::int64_t i = h; i < T - h; ++i) {
            double v[3];
            for (int a = 0; a < 3; ++a) {
                if (!med[a]) {
                    v[a] = sm[a][i];
                    continue;
                }
                // The window is filled once, for samples 0 .. 2h, and then moves by one sample: i
                // - h - 1 leaves and i + h enters. This loop must therefore run in order and
                // cannot be split into blocks like the one below.
                if (i == h) {
                    window[a].start(sm[a], 2 * h + 1);
                } else {
                    window[a].slide(sm[a][i - h - 1], sm[a][i + h]);
                }
                v[a] = window[a].median();
            }
            store_unit(out, i, v[0], v[1], v[2]);
        }
        return;
    }
    const std::array<double, 3> off{d.magxoff, d.magyoff, d.magzoff};
    const int source = m.combo_data_set_norm_raw_or_smooth_val;
    const int first = source == 0 ? ch::mag_x : source == 2 ? ch::mag_median_x : ch::mag_sm_x;
    // The smoothed channels have had their offsets removed by reset_ch108, so taking them off
    // again would shift the vector.
    const std::array<double, 3> sub = source == 1 ? std::array<double, 3>{} : off;
    const std::int32_t* in[3] = {store.channel(first), store.channel(first + 1), store.channel(first + 2)};
    parallel_blocks(T, 1 << 16, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) store_unit(out, i, in[0][i] - sub[0], in[1][i] - sub[1], in[2][i] - sub[2]);
    });
}

void median_channels(ChannelStore& store, int W) {
    const std::int64_t T = store.target_events;
    if (T <= 0) return;
    const std::int64_t h = std::max(W, 1) / 2;
    // The order matters: source k goes to channel median_pressure + k.
    const int sources[4] = {ch::pressure, ch::mag_x, ch::mag_x + 1, ch::mag_x + 2};
    // Samples [h, T - h) have a whole window and are written by the blocks below; only the edges
    // are set to zero here (a split shorter than the window is all edge).
    const std::int64_t lo = std::min(h, T), hi = std::max(lo, T - h);
    for (int k = 0; k < 4; ++k) {
        std::int32_t* dst = store.channel(ch::median_pressure + k);
        std::fill(dst, dst + lo, 0);
        std::fill(dst + hi, dst + T, 0);
    }
    // Every sample's median reads only the source channels, so blocks of samples of the four
    // channels run on all cores with the results of one core.
    parallel_blocks(4 * (hi - lo), 1 << 16, [&](std::int64_t first, std::int64_t last) {
        // j counts through the four channels laid end to end, and a block may cross from one to
        // the next. With T = 100 and h = 2 each channel has 96 whole windows, so j = 100 is
        // channel k = 1, sample 2 + 4 = 6. A split that is all edge gives a count of 0, and the
        // division is never reached.
        for (std::int64_t j = first; j < last;) {
            const std::int64_t k = j / (hi - lo);
            const std::int64_t end = std::min(last, (k + 1) * (hi - lo));
            sliding_medians(store.channel(sources[k]), h, lo + (j - k * (hi - lo)), lo + (end - k * (hi - lo)),
                            store.channel(ch::median_pressure + static_cast<int>(k)));
            j = end;
        }
    });
}

// Rebuilds Y from X and Z wherever its count is below -10000. The offset-free channels and the
// vector sum are not updated, so geomag_offset_channels has to run afterwards for them to match.
std::int64_t clean_mag_y(ChannelStore& store, const std::array<double, 3>& offsets) {
    const std::int64_t T = store.target_events;
    const std::int32_t* x = store.channel(ch::mag_x);
    std::int32_t* y = store.channel(ch::mag_x + 1);
    const std::int32_t* z = store.channel(ch::mag_x + 2);
    std::int32_t* y_decoded = store.channel(ch::mag_decoded_x + 1);
    std::int64_t rebuilt = 0;
    for (std::int64_t i = 0; i < T; ++i) {
        if (y[i] >= -10000) continue;
        const double xu = (x[i] - offsets[0]) / g_counts, zu = (z[i] - offsets[2]) / g_counts;
        const double r = 0.297025 - xu * xu - zu * zu;
        // The root is taken as negative, like the reading it replaces. Offset-free X = 0.3 and Z =
        // 0.4 leave 0.047025 and give about -0.217. When X and Z alone use up the constant, yu is
        // 0 and Y becomes its offset.
        const double yu = r >= 0.0 ? -std::sqrt(r) : 0.0;
        y[i] = y_decoded[i] = to_channel(yu * g_counts + offsets[1]);
        ++rebuilt;
    }
    return rebuilt;
}

}  // namespace vekt
