// Smoothed pitch, roll and heading, the Kalman-filtered heading, angular velocity, AAV and the
// cumulative heading.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "channels/angle_table.h"
#include "channels/fast_trig.h"
#include "channels/fixed_point.h"
#include "channels/orientation.h"
#include "channels/smoothing.h"
#include "channels/variance_ppam.h"
#include "store/parallel.h"

namespace vekt {

namespace {

// Circular mean over the kernel's window (odd w: i - w/2 .. i + w/2, even: i - w/2 .. i + w/2 - 1)
// of the angles in c (cosines) and s (sines), for samples w/2 .. T - w/2 - 1. `out(i, degrees)`
// receives atan2(mean sin, mean cos) in degrees.
//
// The running sums start afresh every `resum` samples (counted from the first), so runs of whole
// `resum` spans are independent of each other and go to all cores; inside a run the blocks of the
// batched atan2 fall where they fall on one core, `resum` being a multiple of the block.
constexpr std::int64_t resum = 4096;

template <class Out>
void circular_window_means(const UninitVector<double>& c, const UninitVector<double>& s, int w, Out out) {
    const std::int64_t T = static_cast<std::int64_t>(c.size());
    const std::int64_t h = w / 2, n = w;
    const std::int64_t first = h, last = T - h - 1;
    if (first > last) return;
    const std::int64_t spans = (last - first + resum) / resum;
    parallel_blocks(spans, 4, [&](std::int64_t s0, std::int64_t s1) {
        const std::int64_t from = first + s0 * resum, to = std::min(last, first + s1 * resum - 1);
        double sc = 0, ss = 0;
        // The means of a block of samples go through one batched atan2.
        constexpr std::int64_t block = 512;
        static_assert(resum % block == 0);
        double ys[block], xs[block], deg[block];
        for (std::int64_t b = from; b <= to; b += block) {
            const std::int64_t count = std::min(block, to - b + 1);
            for (std::int64_t j = 0; j < count; ++j) {
                const std::int64_t i = b + j;
                // Summed afresh every `resum` samples so rounding cannot build up.
                if ((i - first) % resum == 0) {
                    sc = ss = 0;
                    for (std::int64_t k = i - h; k < i - h + n; ++k) {
                        sc += c[static_cast<std::size_t>(k)];
                        ss += s[static_cast<std::size_t>(k)];
                    }
                } else {
                    sc += c[static_cast<std::size_t>(i - h + n - 1)] - c[static_cast<std::size_t>(i - h - 1)];
                    ss += s[static_cast<std::size_t>(i - h + n - 1)] - s[static_cast<std::size_t>(i - h - 1)];
                }
                ys[j] = ss / static_cast<double>(n);
                xs[j] = sc / static_cast<double>(n);
            }
            fast_atan2_batch(ys, xs, deg, static_cast<std::size_t>(count));
            for (std::int64_t j = 0; j < count; ++j) out(b + j, deg[j] * deg_per_rad);
        }
    });
}

void fill_cos_sin(const std::int32_t* src, std::int64_t T, double counts_per_degree, UninitVector<double>& cos_out,
                  UninitVector<double>& sin_out) {
    const AngleTable& table = counts_per_degree == g_counts ? AngleTable::heading() : AngleTable::pitch_roll();
    cos_out.resize(static_cast<std::size_t>(T));
    sin_out.resize(static_cast<std::size_t>(T));
    parallel_blocks(T, 1 << 16, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i)
            table.sincos(src[i], sin_out[static_cast<std::size_t>(i)], cos_out[static_cast<std::size_t>(i)]);
    });
}

// Channel 68 from 61 with the given work space (the kernel's scratch channel, and the cosines and
// sines of a circular smoothing).
void smooth_roll_channel(ChannelStore& store, const ChannelMirrors& m, const TraceSmoothingRows& rows,
                         std::vector<std::int32_t>& scratch, UninitVector<double>& cosines, UninitVector<double>& sines) {
    const std::int64_t T = store.target_events;
    std::int32_t* out = store.channel(ch::roll_sm);
    const int w = std::max(m.roll_smoothing_val, 1);
    const int r = rows.repeats(9);
    const bool circular = rows.rows[9].circular != 0.0f;
    const std::int64_t h = w / 2, n = w;
    // Samples h .. T - h - 1 are written by every pass; the rest is 0.
    const std::int64_t first = h, last = T - h - 1;
    if (r <= 0 || first > last) {
        std::fill_n(out, T, 0);
        return;
    }
    std::fill_n(out, first, 0);
    std::fill(out + last + 1, out + T, 0);
    if (!circular) {
        // Integer window sums, exact, so blocks that start their sums afresh go to all cores.
        const std::int32_t* in = store.channel(ch::roll);
        for (int pass = 0; pass < r; ++pass) {
            if (pass > 0) {
                scratch.resize(static_cast<std::size_t>(T));
                parallel_blocks(T, 1 << 16, [&](std::int64_t a, std::int64_t b) { std::copy(out + a, out + b, scratch.begin() + a); });
                in = scratch.data();
            }
            parallel_blocks(last - first + 1, std::max(parallel_min_samples, 4 * n), [&](std::int64_t a, std::int64_t b) {
                std::int64_t sum = 0;
                for (std::int64_t k = 0; k < n; ++k) sum += in[first + a - h + k];
                for (std::int64_t i = first + a;; ++i) {
                    out[i] = to_channel(static_cast<double>(sum) / static_cast<double>(n));
                    if (i == first + b - 1) break;
                    sum += static_cast<std::int64_t>(in[i - h + n]) - in[i - h];
                }
            });
        }
    } else {
        for (int pass = 0; pass < r; ++pass) {
            fill_cos_sin(pass == 0 ? store.channel(ch::roll) : out, T, angle_counts, cosines, sines);
            circular_window_means(cosines, sines, w, [&](std::int64_t i, double deg) {
                if (deg <= -180.0) deg += 360.0;
                out[i] = to_channel(deg * angle_counts);
            });
        }
    }
}

// Channel 69 from 133 (or shifted by a change of the heading correction), then, with `kalman`, the
// Kalman-filtered heading 160. Touches only these channels, the heading's cosines and sines, the
// correction value and the filters, so it may run beside the pitch and roll smoothing.
void smooth_heading_channel(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, bool kalman = true) {
    const std::int64_t T = store.target_events;
    std::int32_t* out = store.channel(ch::heading_sm);
    const int w = std::max(m.heading_smoothing_val, 1);
    const std::int64_t h = w / 2;
    if (d.magnetic_heading_correction) {
        for (std::int64_t i = h; i <= T - h - 1; ++i)
            out[i] = to_channel(wrap_heading(out[i] / g_counts - d.old_heading_correction_val + m.heading_correction_val) * g_counts);
        d.old_heading_correction_val = m.heading_correction_val;
    } else {
        std::fill_n(out, std::min<std::int64_t>(h, T), 0);
        if (T - h > 0) std::fill(out + std::max<std::int64_t>(T - h, 0), out + T, 0);
        const int r = d.trace_rows.repeats(10);
        for (int pass = 0; pass < r; ++pass) {
            fill_cos_sin(pass == 0 ? store.channel(ch::heading) : out, T, g_counts, d.cos_heading, d.sin_heading);
            circular_window_means(d.cos_heading, d.sin_heading, w, [&](std::int64_t i, double deg) {
                out[i] = to_channel(wrap_heading(deg) * g_counts);
            });
        }
    }
    if (kalman) run_heading_kalman_filter_channel_160(store, d);
}

}  // namespace

void calculate_pitch_smoothing(ChannelStore& store, const PpamSettings& ppam, ChannelMirrors& m, DerivedState& d) {
    channel_smooth_int(store.channel(ch::pitch), 0, store.target_events, d.trace_rows.repeats(8),
                       m.pitch_smoothing_val, store.channel(ch::pitch_sm), store.target_events,
                       d.graph_data_temp_for_smoothing);
    update_ppam(store, ppam, m, d);
    d.traces_dirty = true;
}

void calculate_roll_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_roll_channel(store, m, d.trace_rows, d.graph_data_temp_for_smoothing, d.cos_heading, d.sin_heading);
    d.traces_dirty = true;
}

void calculate_heading_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_heading_channel(store, m, d);
    d.traces_dirty = true;
    if (!d.facts.before_main_loop) d.rebuild_visualisations = true;
}

void smooth_pitch_and_roll_side_by_side(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    // Each angle with its own work space: pitch and roll take the kernel scratch channels of
    // their own.
    std::vector<std::function<void()>> angles;
    angles.push_back([&store, &m, &d] {
        channel_smooth_int(store.channel(ch::pitch), 0, store.target_events, d.trace_rows.repeats(8), m.pitch_smoothing_val,
                           store.channel(ch::pitch_sm), store.target_events, d.graph_data_temp_for_smoothing);
    });
    angles.push_back([&store, &m, &d] {
        smooth_roll_channel(store, m, d.trace_rows, d.roll_smoothing_temp, d.roll_cosines, d.roll_sines);
    });
    parallel_invoke(std::move(angles), store.target_events);
    d.traces_dirty = true;
}

void smooth_heading_without_kalman(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_heading_channel(store, m, d, false);
    d.traces_dirty = true;
    if (!d.facts.before_main_loop) d.rebuild_visualisations = true;
}

namespace {

// One stage of the heading filter. Its cosine and sine filters have the same noise and start, so
// their error and gain sequences are the same: one is kept. Once the error stops changing, its gain
// is fixed too: the divisions can be skipped without changing a single value.
struct HeadingStage {
    double q;
    double x = 0, y = 0, p = 0, g = 0;
    bool settled = false;
    void step(double c, double s) {
        if (!settled) {
            g = p / (p + 10.0);
            const double next = (1.0 - g) * p + q;
            settled = next == p;
            p = next;
        }
        x += g * (c - x);
        y += g * (s - y);
    }
};

}  // namespace

void run_heading_kalman_filter_channel_160(ChannelStore& store, DerivedState& d) {
    // Each run starts from a fresh filter, so the result depends only on this split's heading.
    for (ScalarKalman* k : {&d.KALMANx, &d.KALMANy, &d.KALMANx2, &d.KALMANy2}) k->reset();
    const std::int64_t T = store.target_events;
    const std::int32_t* hs = store.channel(ch::heading_sm);
    std::int32_t* out = store.channel(ch::kalman_heading);
    const AngleTable& table = AngleTable::heading();
    // Sample i's filtered heading lands at i - 50: samples 1 .. T - 51 get one, sample 0 and the
    // last 50 stay 0.
    if (T > 0) out[0] = 0;
    std::fill(out + std::clamp<std::int64_t>(T - 50, 0, T), out + T, 0);
    // The filters are one long chain of samples, but only their four running values pass from
    // one sample to the next. A pass in order runs the bare recurrences and keeps the filters'
    // state at the start of every run of `run` samples; the runs are then filtered again from
    // their kept states with the batched atan2 and the stores, on the other cores while the pass
    // in order goes on through the next group of runs. Each sample goes through exactly the
    // operations of one pass in order, so the values do not depend on the number of cores.
    constexpr std::int64_t block = 512;
    constexpr std::int64_t run = 32 * block;
    constexpr std::int64_t group = 8;
    const std::int64_t runs = (T + run - 1) / run;
    struct Start {
        HeadingStage s1, s2;
    };
    std::vector<Start> starts(static_cast<std::size_t>(runs), Start{HeadingStage{d.KALMANx.q}, HeadingStage{d.KALMANx2.q}});
    HeadingStage s1{d.KALMANx.q}, s2{d.KALMANx2.q};
    Start last{s1, s2};
    // The pass in order over runs r0 .. r1 - 1, keeping the state each starts from.
    auto keep_states = [&](std::int64_t r0, std::int64_t r1) {
        for (std::int64_t r = r0; r < r1; ++r) {
            starts[static_cast<std::size_t>(r)] = {s1, s2};
            if (r + 1 == runs) break;  // the last run's end state comes from its own filtering
            for (std::int64_t i = r * run; i < (r + 1) * run; ++i) {
                double s = 0, c = 0;
                table.sincos(hs[i], s, c);
                s1.step(c, s);
                s2.step(s1.x, s1.y);
            }
        }
    };
    auto filter_run = [&](std::int64_t r) {
        double ys[block], xs[block], angle[block];
        Start st = starts[static_cast<std::size_t>(r)];
        const std::int64_t to = std::min(T, (r + 1) * run);
        for (std::int64_t b = r * run; b < to; b += block) {
            const std::int64_t count = std::min(block, to - b);
            for (std::int64_t j = 0; j < count; ++j) {
                double s = 0, c = 0;
                table.sincos(hs[b + j], s, c);
                st.s1.step(c, s);
                st.s2.step(st.s1.x, st.s1.y);
                ys[j] = st.s2.y;
                xs[j] = st.s2.x;
            }
            fast_atan2_batch(ys, xs, angle, static_cast<std::size_t>(count));
            for (std::int64_t j = 0; j < count; ++j)
                if (b + j > 50) out[b + j - 50] = to_channel(angle[j] * deg_per_rad * g_counts);
        }
        if (r + 1 == runs) last = st;
    };
    // Each step: the pass in order through one group of runs (on this thread), beside the
    // filtering of the group before it.
    for (std::int64_t g0 = 0; g0 - group < runs; g0 += group) {
        std::vector<std::function<void()>> tasks;
        if (g0 < runs) tasks.push_back([&keep_states, g0, runs] { keep_states(g0, std::min(runs, g0 + group)); });
        for (std::int64_t r = std::max<std::int64_t>(0, g0 - group); r < std::min(g0, runs); ++r)
            tasks.push_back([&filter_run, r] { filter_run(r); });
        parallel_invoke(std::move(tasks), T);
    }
    s1 = last.s1;
    s2 = last.s2;
    d.KALMANx.estimate = s1.x; d.KALMANy.estimate = s1.y; d.KALMANx.error = d.KALMANy.error = s1.p;
    d.KALMANx.gain = d.KALMANy.gain = s1.g;
    d.KALMANx2.estimate = s2.x; d.KALMANy2.estimate = s2.y; d.KALMANx2.error = d.KALMANy2.error = s2.p;
    d.KALMANx2.gain = d.KALMANy2.gain = s2.g;
}

void calculate_angular_velocity(ChannelStore& store, const ChannelMirrors& m) {
    const std::int64_t T = store.target_events;
    std::int32_t* out = store.channel(ch::angular_velocity);
    const std::int64_t k = std::max(m.angular_velocity_stepping_slider_val, 0);
    if (k >= T) {
        std::fill_n(out, T, 0);
        return;
    }
    std::fill_n(out, k, 0);
    const std::int32_t* hs = store.channel(ch::heading_sm);
    const std::int32_t* ps = store.channel(ch::pitch_sm);
    const AngleTable& ht = AngleTable::heading();
    const AngleTable& pt = AngleTable::pitch_roll();
    // Direction of sample i from heading psi and pitch theta: (sin theta, cos theta cos psi,
    // cos theta sin psi); a ring of the last k + 1 directions avoids computing each one twice.
    struct Dir { double v[3]; };
    auto dir = [&](std::int64_t i) {
        double sp = 0, cp = 0, st = 0, ct = 0;
        ht.sincos(hs[i], sp, cp);
        pt.sincos(ps[i], st, ct);
        return Dir{{st, ct * cp, ct * sp}};
    };
    // The angles of a block of samples go through one batched atan2. Runs of whole blocks
    // (counted from sample k, as on one core) go to all cores, each with a ring of its own.
    constexpr std::int64_t block = 512;
    const std::int64_t blocks = (T - k + block - 1) / block;
    parallel_blocks(blocks, 32, [&](std::int64_t b0, std::int64_t b1) {
        const std::int64_t from = k + b0 * block, to = std::min(T, k + b1 * block);
        std::vector<Dir> ring(static_cast<std::size_t>(k + 1));
        // Slot of sample i is (i - from + k) mod (k + 1); sample i - k then sits in the slot after i's.
        const std::size_t slots = static_cast<std::size_t>(k + 1);
        for (std::int64_t i = 0; i < k; ++i) ring[static_cast<std::size_t>(i)] = dir(from - k + i);
        std::size_t now = static_cast<std::size_t>(k);
        double ys[block], xs[block], angle[block];
        for (std::int64_t b = from; b < to; b += block) {
            const std::int64_t count = std::min(block, to - b);
            for (std::int64_t j = 0; j < count; ++j) {
                ring[now] = dir(b + j);
                const std::size_t back = now + 1 == slots ? 0 : now + 1;
                const Dir& a = ring[back];
                const Dir& c = ring[now];
                now = back;
                // acos(a.c / (|a||c|)) written as atan2(|a x c|, a.c): the same angle, exact for
                // identical directions and with no cosine to push past 1.
                const double dot = a.v[0] * c.v[0] + a.v[1] * c.v[1] + a.v[2] * c.v[2];
                const double cx = a.v[1] * c.v[2] - a.v[2] * c.v[1], cy = a.v[2] * c.v[0] - a.v[0] * c.v[2],
                             cz = a.v[0] * c.v[1] - a.v[1] * c.v[0];
                ys[j] = std::sqrt(cx * cx + cy * cy + cz * cz);
                xs[j] = dot;
            }
            fast_atan2_batch(ys, xs, angle, static_cast<std::size_t>(count));
            for (std::int64_t j = 0; j < count; ++j) out[b + j] = to_channel(angle[j] * deg_per_rad * g_counts);
        }
    });
}

void calculate_aav(ChannelStore& store, const ChannelMirrors& m) {
    const std::int64_t T = store.target_events;
    std::int32_t* out = store.channel(ch::aav);
    const std::int32_t* hs = store.channel(ch::heading_sm);
    const std::int32_t* ps = store.channel(ch::pitch_sm);
    const std::int32_t* rs = store.channel(ch::roll_sm);
    // A term with step k compares samples e = i - k/2 and l = i + k/2 (odd k) or i + k/2 - 1
    // (even k) for i in half + 1 .. T - half - 1 where l >= e; elsewhere it is 0.
    struct Term {
        std::int64_t lo = 0, hi = -1, back = 0, ahead = 0;
    };
    auto term = [T](int k) {
        Term t;
        const std::int64_t half = std::max(k, 0) / 2;
        t.back = half;
        t.ahead = (k % 2 != 0) ? half : half - 1;
        if (t.ahead >= -t.back) {
            t.lo = half + 1;
            t.hi = T - half - 1;
        }
        return t;
    };
    const Term th = term(m.aav_dh_tb_val), tp = term(m.aav_dp_tb_val), tr = term(m.aav_dr_tb_val);
    // asin(chord / 2) of two unit directions is half the smaller angle between them, which the
    // heading counts give exactly: min(d, 360 deg - d) / 2 with d = |difference| mod 360 deg.
    constexpr std::int64_t turn = 360 * 4096;
    // A block of samples at a time: each term into its own buffer (0 outside its range), then
    // sqrt(h^2 + p^2 + r^2) and the stores, in loops of independent samples. Runs of whole
    // blocks go to all cores.
    constexpr std::int64_t block = 1024;
    auto active = [](const Term& t, std::int64_t b, std::int64_t count, std::int64_t& j0, std::int64_t& j1) {
        j0 = std::max<std::int64_t>(t.lo - b, 0);
        j1 = std::min<std::int64_t>(t.hi - b + 1, count);
    };
    auto angle_term = [&](const Term& t, const std::int32_t* c, double* buf, std::int64_t b, std::int64_t count) {
        std::fill_n(buf, count, 0.0);
        std::int64_t j0 = 0, j1 = 0;
        active(t, b, count, j0, j1);
        const std::int32_t* early = c + b - t.back;
        const std::int32_t* late = c + b + t.ahead;
        for (std::int64_t j = j0; j < j1; ++j) buf[j] = (late[j] - early[j]) / angle_counts;
    };
    const std::int64_t blocks = (T + block - 1) / block;
    parallel_blocks(blocks, 16, [&](std::int64_t k0, std::int64_t k1) {
        double hb[block], pb[block], rb[block];
        for (std::int64_t b = k0 * block; b < std::min(T, k1 * block); b += block) {
            const std::int64_t count = std::min(block, T - b);
            std::fill_n(hb, count, 0.0);
            std::int64_t j0 = 0, j1 = 0;
            active(th, b, count, j0, j1);
            for (std::int64_t j = j0; j < j1; ++j) {
                const std::int64_t i = b + j;
                std::int64_t d = std::abs(static_cast<std::int64_t>(hs[i - th.back]) - hs[i + th.ahead]);
                if (d >= turn) d %= turn;
                hb[j] = static_cast<double>(std::min(d, turn - d)) / (2.0 * g_counts);
            }
            angle_term(tp, ps, pb, b, count);
            angle_term(tr, rs, rb, b, count);
            for (std::int64_t j = 0; j < count; ++j) hb[j] = hb[j] * hb[j] + pb[j] * pb[j] + rb[j] * rb[j];
            sqrt_batch(hb, static_cast<std::size_t>(count));
            for (std::int64_t j = 0; j < count; ++j) out[b + j] = to_channel(hb[j] * g_counts);
        }
    });
}

int provide_current_sector(double heading) {
    if (std::isnan(heading)) return 0;
    int s = static_cast<int>(std::trunc(std::clamp(heading, -1.0e6, 1.0e6) / 2.5)) / 2;
    s %= 72;
    if (s < 0) s += 72;
    return s;
}

void calculate_cumulative_heading_percentage(ChannelStore& store, std::int64_t a, std::int64_t b, DerivedState& d) {
    const std::int64_t T = store.target_events;
    if (T <= 0) return;
    if (b < a) std::swap(a, b);
    a = std::clamp<std::int64_t>(a, 0, T - 1);
    b = std::clamp<std::int64_t>(b, 0, T - 1);
    std::int32_t* out = store.channel(ch::cumulative_heading);
    const std::int32_t* hd = store.channel(ch::heading);
    std::fill(out + a, out + b + 1, 0);
    auto& flags = d.heading_sector_flags;
    flags.fill(false);
    int prev = provide_current_sector(hd[a] / g_counts);
    flags[static_cast<std::size_t>(prev)] = true;
    for (std::int64_t i = a; i <= b; ++i) {
        if (i > a + 1 && out[i - 1] == 409600) flags.fill(false);
        const int s = provide_current_sector(hd[i] / g_counts);
        if (s != prev) {
            const int lo = std::min(s, prev), hi = std::max(s, prev);
            if (hi - lo <= 36) {
                for (int k = lo; k <= hi; ++k) flags[static_cast<std::size_t>(k)] = true;
            } else {
                for (int k = hi; k < 72; ++k) flags[static_cast<std::size_t>(k)] = true;
                for (int k = 0; k <= lo; ++k) flags[static_cast<std::size_t>(k)] = true;
            }
            prev = s;
        }
        const auto count = std::count(flags.begin(), flags.end(), true);
        out[i] = to_channel(static_cast<double>(count) / 72.0 * 100.0 * g_counts);
    }
}

}  // namespace vekt
