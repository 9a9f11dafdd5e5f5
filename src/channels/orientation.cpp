#include "channels/orientation.h"
#include "channels/wide_clones.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "channels/fast_trig.h"
#include "channels/fixed_point.h"
#include "channels/parallel_runs.h"
#include "channels/smoothing.h"
#include "channels/variance_ppam.h"
#include "store/parallel.h"
#include "store/work_slots.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 normalise(const V3& v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
double get(const std::array<double, 3>& v, int axis) { return v[static_cast<std::size_t>(std::clamp(axis, 0, 2))]; }

// The axis that is neither the pitch nor the roll axis. When both name the same axis, the first
// other axis serves, so the index always stays inside the vector.
int third_axis(int p, int r) {
    for (int u = 0; u < 3; ++u)
        if (u != p && u != r) return u;
    return 2;
}

std::array<double, 3> read3(const ChannelStore& store, int first, std::int64_t i) {
    return {store.at(first, i) / g_counts, store.at(first + 1, i) / g_counts, store.at(first + 2, i) / g_counts};
}

}  // namespace

OrientationAxes orientation_axes(const ChannelMirrors& m) {
    OrientationAxes a;
    a.mag = {m.mag_heading_combo1_val, m.mag_heading_combo2_val, m.mag_heading_combo3_val};
    a.pitch = m.mag_heading_pitch_combo_val;
    a.roll = m.mag_heading_roll_combo_val;
    a.sign = {m.compass_1_neg_val, m.compass_2_neg_val, m.compass_3_neg_val, m.compass_4_neg_val, m.compass_5_neg_val};
    a.final_pitch_invert = m.mag_compass_final_pitch_invert_cb_val;
    a.final_roll_invert = m.mag_compass_final_roll_invert_cb_val;
    a.median_mag = m.apply_median_filter_heading_mag_cb_val;
    a.heave_correction = m.heading_heave_1g_correction_cb_val;
    a.heave_tolerance = m.heading_heave_1g_correction_tb_val;
    return a;
}

namespace {

// The magnetometer vector M and the gravity vector G of one sample in the chosen axes and signs.
// Where the heave correction is on and the acceleration vector sum `magnitude` (g) is off 1 g by
// more than the tolerance, the third axis of a is first set so that |a| = 1 g.
struct SampleVectors {
    V3 M, G;
};
SampleVectors sample_vectors(const std::array<double, 3>& v, std::array<double, 3> a, double magnitude,
                             const OrientationAxes& ax) {
    const V3 M{get(v, ax.mag[0]) * ax.sign[0], get(v, ax.mag[1]) * ax.sign[1], get(v, ax.mag[2]) * ax.sign[2]};
    const int p = std::clamp(ax.pitch, 0, 2), r = std::clamp(ax.roll, 0, 2), u = third_axis(p, r);
    if (ax.heave_correction && (magnitude > 1.0 + ax.heave_tolerance || magnitude < 1.0 - ax.heave_tolerance)) {
        double q = 0;
        for (int k = 0; k < 3; ++k)
            if (k != u) q += a[static_cast<std::size_t>(k)] * a[static_cast<std::size_t>(k)];
        if (q < 1.0) a[static_cast<std::size_t>(u)] = std::copysign(std::sqrt(1.0 - q), a[static_cast<std::size_t>(u)]);
    }
    return {M, {get(a, p) * ax.sign[3], get(a, r) * ax.sign[4], get(a, u) * (ax.final_pitch_invert ? -1.0 : 1.0)}};
}

// The vector-pair orientation of one sample from its magnetometer vector v and compass
// acceleration a (both in g or sensor units); `magnitude` is the acceleration vector sum
// (channel 145) in g, used by the heave correction.
OrientationAtSample vector_pair(const std::array<double, 3>& v, std::array<double, 3> a, double magnitude,
                                const OrientationAxes& ax) {
    const SampleVectors s = sample_vectors(v, a, magnitude, ax);
    const V3 G = normalise(s.G);
    const V3 M = normalise(s.M);
    const V3 D{-G.x, -G.y, -G.z};
    const V3 E = normalise(cross(D, M));
    const V3 N = normalise(cross(E, D));
    const std::array<float, 9> dcm{static_cast<float>(N.x), static_cast<float>(E.x), static_cast<float>(D.x),
                                   static_cast<float>(N.y), static_cast<float>(E.y), static_cast<float>(D.y),
                                   static_cast<float>(N.z), static_cast<float>(E.z), static_cast<float>(D.z)};
    OrientationAtSample o;
    o.q = dcm2quat(dcm);
    float roll = 0, pitch = 0, yaw = 0;
    quat_get_ypr(o.q, roll, pitch, yaw);
    const double rad = 3.14159265358979323846 / 180.0;
    o.pitch = static_cast<float>(pitch / rad);
    o.roll = static_cast<float>(-roll / rad);
    const double h1 = yaw / rad + 180.0;
    o.heading = static_cast<float>(h1 < 0 ? -h1 : 360.0 - h1);
    return o;
}

// Heading, pitch and roll of the vector-pair method without forming the quaternion: with the
// direction-cosine matrix M (columns N, E, D) the quaternion's yaw, pitch and roll are
// atan2(M01, M00), asin(-M02) and atan2(M12, M22), i.e. atan2(E.x, N.x), asin(-D.x) and
// atan2(D.y, D.z). atan2 needs no normalised arguments, only consistently scaled ones.
//
// Split in two halves around the three atan2 so that a block of samples can share one batched
// atan2 call: `pair_arguments` gives the (y, x) pairs of pitch, roll and yaw and whether the
// sample has no direction; the caller turns the three angles into degrees.
struct PairArguments {
    double y[3], x[3];
    bool degenerate;
};

PairArguments pair_arguments(const std::array<double, 3>& v, std::array<double, 3> a, double magnitude,
                             const OrientationAxes& ax) {
    const auto [M, G] = sample_vectors(v, a, magnitude, ax);
    // With D' = -G unnormalised: E' = D' x M and N' = E' x D' carry the factors |G| and |G|^2, so
    // the yaw is atan2(E'.x |G|, N'.x); pitch asin(G.x / |G|) = atan2(G.x, |G.yz|); roll
    // atan2(D.y, D.z) = atan2(-G.y, -G.z).
    const double glen = std::sqrt(G.x * G.x + G.y * G.y + G.z * G.z);
    const V3 D{-G.x, -G.y, -G.z};
    const V3 E = cross(D, M);
    const V3 N = cross(E, D);
    PairArguments args;
    args.y[0] = G.x;
    args.x[0] = std::sqrt(G.y * G.y + G.z * G.z);
    args.y[1] = D.y;
    args.x[1] = D.z;
    args.y[2] = E.x * glen;
    args.x[2] = N.x;
    args.degenerate = glen == 0.0 || std::isnan(glen) || (M.x == 0 && M.y == 0 && M.z == 0);
    return args;
}

constexpr std::int64_t vector_pair_block = 256;

// Channels 140, 61 and (when `heading` is set) 133 of samples first..last by the vector-pair
// method, in blocks whose atan2 run through the batched form.
VEKT_WIDE_CLONES
void vector_pair_blocks(ChannelStore& store, const OrientationAxes& axes, std::int64_t first, std::int64_t last,
                          double pitch_off, double roll_off, bool heading) {
    std::int32_t* pch = store.channel(ch::pitch);
    std::int32_t* rch = store.channel(ch::roll);
    std::int32_t* hch = store.channel(ch::heading);
    const int mag_first = axes.median_mag ? ch::mag_norm_x : ch::mag_sm_x;
    const std::int32_t* mag[3] = {store.channel(mag_first), store.channel(mag_first + 1), store.channel(mag_first + 2)};
    const std::int32_t* acc[3] = {store.channel(ch::compass_acc_x), store.channel(ch::compass_acc_x + 1),
                                  store.channel(ch::compass_acc_x + 2)};
    const std::int32_t* vec_sum = store.channel(ch::acc_vec_sum);
    // Channel and sign of each heading component (M) and of the pitch, roll and third axis (G).
    const int p = std::clamp(axes.pitch, 0, 2), r = std::clamp(axes.roll, 0, 2), u = third_axis(p, r);
    const std::int32_t* m_axis[3] = {mag[std::clamp(axes.mag[0], 0, 2)], mag[std::clamp(axes.mag[1], 0, 2)],
                                     mag[std::clamp(axes.mag[2], 0, 2)]};
    const double m_sign[3] = {static_cast<double>(axes.sign[0]), static_cast<double>(axes.sign[1]),
                              static_cast<double>(axes.sign[2])};
    const std::int32_t* g_axis[3] = {acc[p], acc[r], acc[u]};
    const double g_sign[3] = {static_cast<double>(axes.sign[3]), static_cast<double>(axes.sign[4]),
                              axes.final_pitch_invert ? -1.0 : 1.0};
    constexpr std::int64_t block = vector_pair_block;
    // Rows 0, 1, 2: pitch, roll, yaw.
    double ys[3][block], xs[3][block], angle[3][block], glen[block];
    std::int32_t degenerate[block];
    for (std::int64_t b = first; b <= last; b += block) {
        const std::int64_t n = std::min(block, last - b + 1);
        if (axes.heave_correction) {
            for (std::int64_t j = 0; j < n; ++j) {
                const std::int64_t i = b + j;
                const PairArguments args = pair_arguments(
                    {mag[0][i] / g_counts, mag[1][i] / g_counts, mag[2][i] / g_counts},
                    {acc[0][i] / g_counts, acc[1][i] / g_counts, acc[2][i] / g_counts}, vec_sum[i] / g_counts, axes);
                for (int k = 0; k < 3; ++k) {
                    ys[k][j] = args.y[k];
                    xs[k][j] = args.x[k];
                }
                degenerate[j] = args.degenerate;
            }
        } else {
            // pair_arguments without the heave correction, with the axis and sign choices
            // resolved once: the same operations in the same order on each sample, written so
            // that the loop runs in vector registers (the square roots follow in a batch:
            // xs[0] holds |G.yz|^2 and glen |G|^2 until then).
            double* __restrict pitch_y = ys[0];
            double* __restrict pitch_x = xs[0];
            double* __restrict roll_y = ys[1];
            double* __restrict roll_x = xs[1];
            double* __restrict yaw_y = ys[2];
            double* __restrict yaw_x = xs[2];
            double* __restrict g2s = glen;
            std::int32_t* __restrict none = degenerate;
            const std::int32_t* __restrict m0 = m_axis[0] + b;
            const std::int32_t* __restrict m1 = m_axis[1] + b;
            const std::int32_t* __restrict m2 = m_axis[2] + b;
            const std::int32_t* __restrict a0 = g_axis[0] + b;
            const std::int32_t* __restrict a1 = g_axis[1] + b;
            const std::int32_t* __restrict a2 = g_axis[2] + b;
            for (std::int64_t j = 0; j < n; ++j) {
                const double mx = m0[j] / g_counts * m_sign[0], my = m1[j] / g_counts * m_sign[1],
                             mz = m2[j] / g_counts * m_sign[2];
                const double gx = a0[j] / g_counts * g_sign[0], gy = a1[j] / g_counts * g_sign[1],
                             gz = a2[j] / g_counts * g_sign[2];
                const double g2 = gx * gx + gy * gy + gz * gz;
                const double dx = -gx, dy = -gy, dz = -gz;
                // E = D x M, N = E x D (only N.x is needed).
                const double ex = dy * mz - dz * my, ey = dz * mx - dx * mz, ez = dx * my - dy * mx;
                pitch_y[j] = gx;
                pitch_x[j] = gy * gy + gz * gz;
                roll_y[j] = dy;
                roll_x[j] = dz;
                yaw_y[j] = ex;
                yaw_x[j] = ey * dz - ez * dy;
                g2s[j] = g2;
            }
            // No direction: |G| = 0 or M = 0. Both come from integer counts times the signs, so a
            // vector is 0 exactly when each component's count or sign is 0 (the square of a
            // non-zero count / 4096 never underflows, and nothing here is a non-number).
            const int mz0 = m_sign[0] == 0.0, mz1 = m_sign[1] == 0.0, mz2 = m_sign[2] == 0.0;
            const int gz0 = g_sign[0] == 0.0, gz1 = g_sign[1] == 0.0, gz2 = g_sign[2] == 0.0;
            for (std::int64_t j = 0; j < n; ++j)
                none[j] = (((a0[j] == 0) | gz0) & ((a1[j] == 0) | gz1) & ((a2[j] == 0) | gz2)) |
                          (((m0[j] == 0) | mz0) & ((m1[j] == 0) | mz1) & ((m2[j] == 0) | mz2));
            sqrt_batch(xs[0], static_cast<std::size_t>(n));
            if (heading) {
                sqrt_batch(glen, static_cast<std::size_t>(n));
                for (std::int64_t j = 0; j < n; ++j) ys[2][j] = ys[2][j] * glen[j];
            }
        }
        // Pitch and roll, and the yaw only when the heading is stored.
        for (int k = 0; k < (heading ? 3 : 2); ++k) fast_atan2_batch(ys[k], xs[k], angle[k], static_cast<std::size_t>(n));
        // The angles in degrees (single precision) and the stores. A sample without a direction
        // has no angle: a non-number, which stores as 0 whatever is added to it, so its stores
        // are 0 (selected after the conversion, which keeps the loops free of branches).
        std::int32_t* __restrict pitch_out = pch + b;
        std::int32_t* __restrict roll_out = rch + b;
        for (std::int64_t j = 0; j < n; ++j) {
            const double pitch = static_cast<float>(angle[0][j] * deg_per_rad);
            const double roll = static_cast<float>(-angle[1][j] * deg_per_rad);
            const std::int32_t p_count = to_channel((pitch + pitch_off) * angle_counts);
            const std::int32_t r_count = to_channel((roll + roll_off) * angle_counts);
            pitch_out[j] = degenerate[j] != 0 ? 0 : p_count;
            roll_out[j] = degenerate[j] != 0 ? 0 : r_count;
        }
        if (heading) {
            std::int32_t* __restrict heading_out = hch + b;
            for (std::int64_t j = 0; j < n; ++j) {
                const double h1 = angle[2][j] * deg_per_rad + 180.0;
                const double negated = -h1, from_turn = 360.0 - h1;
                const double hd = static_cast<float>(h1 < 0 ? negated : from_turn);
                const std::int32_t h_count = to_channel(hd * g_counts);
                heading_out[j] = degenerate[j] != 0 ? 0 : h_count;
            }
        }
    }
}

// The same on all cores: runs of whole blocks counted from `first`, so every sample falls into
// the same block (and the same lane of the batched atan2) as on one core.
void vector_pair_channels(ChannelStore& store, const OrientationAxes& axes, std::int64_t first, std::int64_t last,
                          double pitch_off, double roll_off, bool heading) {
    if (first > last) return;
    const std::int64_t blocks = (last - first + vector_pair_block) / vector_pair_block;
    parallel_runs(blocks, 64, [&](std::int64_t b0, std::int64_t b1) {
        vector_pair_blocks(store, axes, first + b0 * vector_pair_block, std::min(last, first + b1 * vector_pair_block - 1),
                           pitch_off, roll_off, heading);
    });
}

}  // namespace

OrientationAtSample determine_quaternion_at_left_white_line(const ChannelStore& store, std::int64_t n,
                                                            const OrientationAxes& ax) {
    return vector_pair(read3(store, ax.median_mag ? ch::mag_norm_x : ch::mag_sm_x, n), read3(store, ch::compass_acc_x, n),
                       store.at(ch::acc_vec_sum, n) / g_counts, ax);
}

OrientationAtSample tilt_orientation(const ChannelStore& store, std::int64_t i, const OrientationAxes& ax,
                                     double previous_heading) {
    const std::array<double, 3> a = read3(store, ch::compass_acc_x, i);
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const std::array<double, 3> mv = read3(store, ch::mag_norm_x, i);
    const double m1 = get(mv, ax.mag[0]) * ax.sign[0];
    const double m2 = get(mv, ax.mag[1]) * ax.sign[1];
    const double m3 = get(mv, ax.mag[2]) * ax.sign[2];
    const double gp = ax.sign[3] * get(a, ax.pitch) / len;
    const double gr = ax.sign[4] * get(a, ax.roll) / len;
    const double theta = -safe_asin(gp);
    // Roll of the rotation sequence pitch-then-roll: the roll component divided by cos(pitch) is
    // the sine of the roll.
    double phi = -safe_asin(gr / std::cos(theta));
    const double xh = std::sin(theta) * std::sin(phi) * m2 + std::cos(theta) * m1 - std::cos(phi) * std::sin(theta) * m3;
    const double yh = std::cos(phi) * m2 - m3 * std::sin(phi);
    double h = previous_heading;
    if (!(std::isnan(xh) || std::isnan(yh)) && !(xh == 0.0 && yh == 0.0)) h = std::atan2(yh, xh) * deg_per_rad + 180.0;
    if (ax.final_roll_invert) phi = -phi;
    OrientationAtSample o;
    o.heading = static_cast<float>(h);
    o.pitch = static_cast<float>(theta * deg_per_rad * (ax.final_pitch_invert ? -1.0 : 1.0));
    o.roll = static_cast<float>(phi * deg_per_rad);
    return o;
}

void smooth_acc_for_compass_heading(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    const int repeats = d.trace_rows.repeats(20), window = m.compass_heading_acc_smoothing_slider_val;
    static WorkSlots<std::vector<std::int32_t>, 3> work;
    std::vector<std::function<void()>> axes;
    for (int a = 0; a < 3; ++a) {
        axes.push_back([&store, repeats, window, a] {
            const auto scratch = work.take(static_cast<std::size_t>(a));
            channel_smooth_int(store.channel(ch::acc_x + a), 0, store.target_events, repeats, window,
                               store.channel(ch::compass_acc_x + a), store.target_events, *scratch);
        });
    }
    parallel_invoke(std::move(axes), store.target_events);
    d.traces_dirty = true;
}

namespace {

// Whether PPAM's source is the Kalman heading, which the chain computes beside it.
bool ppam_reads_kalman_heading(const PpamSettings& s) {
    const auto& sources = ppam_sources();
    if (s.source_index < 0 || s.source_index >= static_cast<int>(sources.size())) return false;
    return sources[static_cast<std::size_t>(s.source_index)].channel == ch::kalman_heading;
}

// Shifts channel 133 by the change of the heading correction over samples first..last.
void apply_correction_to_heading(ChannelStore& store, std::int64_t first, std::int64_t last, DerivedState& d,
                                 double correction, int channel) {
    std::int32_t* hch = store.channel(channel);
    if (!d.heading_or_magnetometry_present || last < first) return;
    const double old = d.old_heading_correction_val;
    parallel_blocks(last - first + 1, 1 << 16, [&](std::int64_t a, std::int64_t b) {
        for (std::int64_t i = first + a; i < first + b; ++i)
            hch[i] = to_channel(wrap_heading(hch[i] / g_counts - old + correction) * g_counts);
    });
}

}  // namespace

namespace {

// Pitch, roll and heading of samples first..last by the tilt method. A sample without a heading of
// its own (no horizontal field) repeats the one before it, 0 at the start: blocks of samples run
// on all cores, each leaving its leading samples without a heading until the blocks before it are
// done, and those samples then take the last heading of the blocks before, as one pass in order
// would have given them.
void tilt_orientation_channels(ChannelStore& store, const OrientationAxes& axes, std::int64_t first, std::int64_t last,
                               double pitch_off, double roll_off, bool with_heading) {
    if (last < first) return;
    std::int32_t* pch = store.channel(ch::pitch);
    std::int32_t* rch = store.channel(ch::roll);
    std::int32_t* hch = store.channel(ch::heading);
    struct BlockEnd {
        std::int64_t begin = 0, leading_end = 0;  // [begin, leading_end): no heading of their own
        bool any_heading = false;
        float last_heading = 0;
    };
    const std::int64_t n = last - first + 1;
    // A few blocks a core, taken up as cores come free, so that a core slowed by other work does
    // not hold the rest back.
    const std::int64_t blocks = std::clamp<std::int64_t>(n / parallel_min_samples, 1, 4 * worker_threads());
    std::vector<BlockEnd> ends(static_cast<std::size_t>(blocks));
    std::vector<std::function<void()>> tasks;
    for (std::int64_t b = 0; b < blocks; ++b) {
        tasks.push_back([&, b] {
            const std::int64_t from = first + n * b / blocks, to = first + n * (b + 1) / blocks;
            BlockEnd& e = ends[static_cast<std::size_t>(b)];
            e.begin = e.leading_end = from;
            double previous = std::nan("");  // unknown until a sample of this block has a heading
            for (std::int64_t i = from; i < to; ++i) {
                const OrientationAtSample o = tilt_orientation(store, i, axes, previous);
                pch[i] = to_channel((o.pitch + pitch_off) * angle_counts);
                rch[i] = to_channel((o.roll + roll_off) * angle_counts);
                if (std::isnan(o.heading)) {
                    e.leading_end = i + 1;
                    continue;
                }
                previous = o.heading;
                e.any_heading = true;
                e.last_heading = o.heading;
                if (with_heading) hch[i] = to_channel(o.heading * g_counts);
            }
        });
    }
    parallel_invoke(std::move(tasks), store.target_events);
    float carried = 0;
    for (const BlockEnd& e : ends) {
        if (with_heading)
            for (std::int64_t i = e.begin; i < e.leading_end; ++i) hch[i] = to_channel(carried * g_counts);
        if (e.any_heading) carried = e.last_heading;
    }
}

}  // namespace

HeadingOutcome calculate_magnetic_heading(ChannelStore& store, const HeadingSettings& s, ChannelMirrors& m,
                                          DerivedState& d) {
    HeadingOutcome out;
    if (d.facts.realtime) return out;
    const std::int64_t T = store.target_events;
    if (!d.do_not_calc_heading) {
        out.computed = true;
        const double pitch_off = s.pitch_offset;
        const double roll_off = s.roll_offset;
        m.heading_correction_val = s.correction;
        const int k = std::max({m.compass_heading_acc_smoothing_slider_val, d.median_filter_window,
                                m.magnetometer_smoothing_val});
        const std::int64_t margin = 2 * (k / 2);
        const std::int64_t first = margin, last = T - margin - 1;
        const OrientationAxes axes = orientation_axes(m);

        if (!d.magnetic_heading_correction) {
            // The methods below write every sample of first..last (the heading only with a
            // magnetometer); the rest is zero. Zeroing only that rest saves a pass over memory
            // the first load takes fresh from the system.
            const std::int64_t lo = std::clamp<std::int64_t>(first, 0, T), hi = std::clamp<std::int64_t>(last + 1, lo, T);
            for (int c : {ch::pitch, ch::heading, ch::roll}) {
                std::int32_t* v = store.channel(c);
                if (c == ch::heading && !d.heading_or_magnetometry_present) {
                    clear_channel(store, c);  // writes only where something is left to clear
                    continue;
                }
                std::fill(v, v + lo, 0);
                std::fill(v + hi, v + T, 0);
            }
            if (d.lq) {
                vector_pair_channels(store, axes, first, last, pitch_off, roll_off, d.heading_or_magnetometry_present);
            } else {
                // "Final pitch invert" inverts the offset pitch, offset included: the tilt pitch
                // arrives inverted already, so its offset is inverted here to match.
                const double stored_pitch_off = axes.final_pitch_invert ? -pitch_off : pitch_off;
                tilt_orientation_channels(store, axes, first, last, stored_pitch_off, roll_off,
                                          d.heading_or_magnetometry_present);
            }
            d.old_heading_correction_val = 0.0;
            d.magnetic_heading_correction = true;
        }

        apply_correction_to_heading(store, first, last, d, m.heading_correction_val, ch::heading);
        d.old_heading_correction_val = m.heading_correction_val;
        d.magnetic_heading_correction = false;

        int* aav_vals[3] = {&m.aav_dh_tb_val, &m.aav_dp_tb_val, &m.aav_dr_tb_val};
        for (std::size_t t = 0; t < 3; ++t)
            if (s.aav[t]) *aav_vals[t] = *s.aav[t];
        d.calc_differentials = false;
    }
    d.traces_dirty = true;
    // The smoothed heading first, on all cores: the Kalman heading's pass in order starts from it
    // and then runs on one core beside everything else that follows from the smoothed angles
    // (pitch and roll smoothed, then AAV and the angular velocity, which read nothing of each
    // other or of the Kalman heading, then PPAM).
    const bool smooth = !d.do_not_calc_heading;
    const bool kalman = smooth && d.heading_or_magnetometry_present;
    // PPAM last: its source may be any channel, and it reads the ones above as this pass leaves
    // them (the Kalman heading only once its filter has ended).
    const bool ppam = !d.do_not_calc_heading;
    const bool ppam_waits = ppam && ppam_reads_kalman_heading(s.ppam);
    if (kalman) smooth_heading_without_kalman(store, m, d);
    std::vector<std::function<void()>> branches;
    if (kalman) branches.push_back([&store, &d] { run_heading_kalman_filter_channel_160(store, d); });
    branches.push_back([&] {
        if (smooth) smooth_pitch_and_roll_side_by_side(store, m, d);
        std::vector<std::function<void()>> rates;
        rates.push_back([&store, &m] { calculate_aav(store, m); });
        rates.push_back([&store, &m] { calculate_angular_velocity(store, m); });
        parallel_invoke(std::move(rates), store.target_events);
        if (ppam && !ppam_waits) update_ppam(store, s.ppam, m, d);
    });
    parallel_invoke(std::move(branches), store.target_events);
    d.calc_differentials = true;
    if (ppam_waits) update_ppam(store, s.ppam, m, d);
    out.ppam = ppam;
    if (!d.facts.before_main_loop) d.rebuild_visualisations = true;
    return out;
}

void calculate_pitch_and_roll(ChannelStore& store, const HeadingSettings& s, const ChannelMirrors& m,
                              const DerivedState& d) {
    const std::int64_t T = store.target_events;
    const int k = std::max({m.compass_heading_acc_smoothing_slider_val, d.median_filter_window, m.magnetometer_smoothing_val});
    const std::int64_t first = 2 * (k / 2), last = T - 2 * (k / 2) - 1;
    const std::int64_t lo = std::clamp<std::int64_t>(first, 0, T), hi = std::clamp<std::int64_t>(last + 1, lo, T);
    for (int c : {ch::pitch, ch::roll}) {
        std::fill(store.channel(c), store.channel(c) + lo, 0);
        std::fill(store.channel(c) + hi, store.channel(c) + T, 0);
    }
    const OrientationAxes axes = orientation_axes(m);
    if (d.lq) {
        vector_pair_channels(store, axes, first, last, s.pitch_offset, s.roll_offset, false);
    } else {
        tilt_orientation_channels(store, axes, first, last, axes.final_pitch_invert ? -s.pitch_offset : s.pitch_offset,
                                  s.roll_offset, false);
    }
}

HeadingOutcome apply_heading_correction_change(ChannelStore& store, const HeadingSettings& s, ChannelMirrors& m,
                                               DerivedState& d) {
    d.magnetic_heading_correction = true;
    return calculate_magnetic_heading(store, s, m, d);
}

}  // namespace vekt
