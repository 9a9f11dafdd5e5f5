#include "channels/acceleration.h"
#include "channels/wide_clones.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "channels/fast_trig.h"
#include "channels/fixed_point.h"
#include "channels/magnetometer.h"
#include "channels/parallel_runs.h"
#include "channels/orientation.h"
#include "channels/smoothing.h"
#include "channels/variance_ppam.h"
#include "store/parallel.h"
#include "store/work_slots.h"

namespace vekt {

namespace {

int* offset_mirror(ChannelMirrors& m, int axis) {
    int* v[3] = {&m.accx_offset_slider_val, &m.accy_offset_slider_val, &m.accz_offset_slider_val};
    return v[axis];
}

// Smooths `src` into `dst` over the whole split.
void smooth_channel(ChannelStore& store, DerivedState& d, int src, int dst, int window, int repeats) {
    channel_smooth_int(store.channel(src), 0, store.target_events, repeats, window, store.channel(dst),
                       store.target_events, d.graph_data_temp_for_smoothing);
}

// The same as a task that may run beside others: the work space belongs to the channel written.
std::function<void()> smoothing_task(ChannelStore& store, int src, int dst, int window, int repeats) {
    static WorkSlots<std::vector<std::int32_t>, number_of_channels> work;
    return [&store, src, dst, window, repeats] {
        const auto scratch = work.take(static_cast<std::size_t>(dst));
        channel_smooth_int(store.channel(src), 0, store.target_events, repeats, window, store.channel(dst),
                           store.target_events, *scratch);
    };
}

// Range of the smoothed VeDBA over the samples its window covers, in g.
void vedba_smoothed_range(const ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    const int w = m.vedba_smoothing_val;
    const std::int32_t* s = store.channel(ch::vedba_sm);
    const std::int64_t first = w / 2, last = static_cast<std::int64_t>(store.target_events) - w / 2 - 1;
    if (first <= last) {
        const auto [lo, hi] = channel_range(s + first, last - first + 1);
        d.vedba_smoothed_min_val = lo / g_counts;
        d.vedba_smoothed_max_val = hi / g_counts;
    }
}

// Applies the offset sliders (position - 250 = thousandths of a g) to the channels, the mirrors
// and the correction panel values; returns the offsets (g) for the boxes.
std::array<double, 3> offsets_from_sliders(ChannelStore& store, const VedbaSettings& s, ChannelMirrors& m,
                                           DerivedState& d) {
    std::array<double, 3> off{};
    for (std::size_t a = 0; a < 3; ++a) {
        const int pos = s.offset_sliders[a];
        off[a] = (pos - 250) / 1000.0;
        *offset_mirror(m, static_cast<int>(a)) = pos;
        d._2d_graphs_acc_mag_corrections_acc_offset_scale_vals[a] = static_cast<float>(off[a]);
        d._2d_graphs_acc_mag_corrections_acc_offset_scale_vals[a + 3] = static_cast<float>(s.scales[a]);
    }
    apply_acc_offsets(store, off);
    return off;
}

// Work buffers of one block of the VeDBA family: window means (counts) per axis and the three
// per-sample sums.
struct VedbaBlock {
    static constexpr std::int64_t size = 512;
    double q[3][size];
    double vedba2[size], odba1[size], vesba2[size];
    std::int64_t s[size];
};

// What one run of samples of the family reads and writes. `stat` is null unless the static
// acceleration (channels 14-16) shares the family's running means and is written with it.
struct VedbaChannels {
    const std::int32_t* acc[3];
    std::int32_t* dyn[3];
    std::int32_t* sub[3];
    std::int32_t* stat[3];
    std::int32_t* vedba;
    std::int32_t* odba;
    std::int32_t* vesba;
    std::int32_t* vesba_plus;
    double wv[3], wo[3], ws[3];
    std::int64_t h, n, last;
};

// Samples from..to (within first..last) of the family, a block at a time in separate passes
// (sums, quotients, the per-axis terms, the square roots, the stores), each a loop of
// independent samples that runs in vector registers. Per sample and axis, with stat the window
// mean in g and dy = acc / 4096 - stat:
//   dyn = dy x 4096, submean = (acc - trunc(stat x 4096))^2,
//   VeDBA = sqrt(sum dy^2), ODBA = sum |dy|, VeSBA = sqrt(sum stat^2) over the ticked axes.
// The running window sums (window i - h .. i - h + n - 1) are exact in int64, so a run that sums
// its first window afresh carries the same sums as one that arrived there from sample `first`.
// The static acceleration is trunc(sum / n), the quotient the family takes its mean from.
VEKT_WIDE_CLONES
void vedba_run(const VedbaChannels& c, std::int64_t from, std::int64_t to, VedbaBlock& blk) {
    const std::int64_t h = c.h, n = c.n, last = c.last;
    const double nd = static_cast<double>(n);
    std::int64_t sum[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
        for (std::int64_t k = 0; k < n; ++k) sum[a] += c.acc[a][from - h + k];
    for (std::int64_t b = from; b <= to; b += VedbaBlock::size) {
        const std::int64_t count = std::min(VedbaBlock::size, to - b + 1);
        // The sum after the last sample would read past the window's end: stop one short there.
        const std::int64_t steps = b + count - 1 < last ? count : count - 1;
        for (int a = 0; a < 3; ++a) {
            const std::int32_t* add = c.acc[a] + (b - h + n);
            const std::int32_t* drop = c.acc[a] + (b - h);
            double* __restrict q = blk.q[a];
            std::int64_t* __restrict w = blk.s;
            // The changes of the window sum side by side, then the sums in order, then their
            // quotients side by side.
            for (std::int64_t j = 0; j < steps; ++j) w[j] = static_cast<std::int64_t>(add[j]) - drop[j];
            std::int64_t s = sum[a];
#pragma GCC unroll 4
            for (std::int64_t j = 0; j < steps; ++j) {
                const std::int64_t change = w[j];
                w[j] = s;
                s += change;
            }
            if (steps < count) w[steps] = s;
            sum[a] = s;
            for (std::int64_t j = 0; j < count; ++j) q[j] = static_cast<double>(w[j]) / nd;
            if (c.stat[a] != nullptr) {
                std::int32_t* __restrict st = c.stat[a] + b;
                for (std::int64_t j = 0; j < count; ++j) st[j] = static_cast<std::int32_t>(q[j]);
            }
        }
        double* __restrict vedba2 = blk.vedba2;
        double* __restrict odba1 = blk.odba1;
        double* __restrict vesba2 = blk.vesba2;
        for (std::int64_t j = 0; j < count; ++j) vedba2[j] = odba1[j] = vesba2[j] = 0.0;
        // An unticked axis adds 0 x term, and 0 + t = t, so the sums equal those of the ticked
        // terms.
        for (int a = 0; a < 3; ++a) {
            const std::int32_t* __restrict acc = c.acc[a] + b;
            const double* __restrict q = blk.q[a];
            std::int32_t* __restrict dyn = c.dyn[a] + b;
            std::int32_t* __restrict sub = c.sub[a] + b;
            const double wv = c.wv[a], wo = c.wo[a], ws = c.ws[a];
            for (std::int64_t j = 0; j < count; ++j) {
                const double x = acc[j];
                const double stat = q[j] / g_counts;  // g
                const double dy = x / g_counts - stat;
                vedba2[j] += wv * (dy * dy);
                odba1[j] += wo * std::fabs(dy);
                vesba2[j] += ws * (stat * stat);
                dyn[j] = to_channel(dy * g_counts);
                // stat x 4096 is the quotient q itself (scaling by a power of two is exact), and q
                // lies within the int32 range, so the int32 conversion truncates it as std::trunc
                // would.
                const double diff = x - static_cast<double>(static_cast<std::int32_t>(q[j]));
                sub[j] = to_channel(diff * diff);
            }
        }
        sqrt_batch(vedba2, static_cast<std::size_t>(count));
        sqrt_batch(vesba2, static_cast<std::size_t>(count));
        std::int32_t* __restrict vedba = c.vedba + b;
        std::int32_t* __restrict odba = c.odba + b;
        std::int32_t* __restrict vesba = c.vesba + b;
        std::int32_t* __restrict vesba_plus = c.vesba_plus + b;
        for (std::int64_t j = 0; j < count; ++j) {
            vedba[j] = to_channel(vedba2[j] * g_counts);
            odba[j] = to_channel(odba1[j] * g_counts);
            const double vs = vesba2[j] * g_counts;
            // Below 1 g mirrored above it: vs >= 4096 exactly when vs >= 8192 - vs, so the larger
            // of the two is the value (a non-number stays one).
            const double folded = 2.0 * g_counts - vs;
            vesba[j] = to_channel(vs);
            vesba_plus[j] = to_channel(vs < folded ? folded : vs);
        }
    }
}

// The VeDBA family over the split; with `with_static` also channels 14-16 from the same means.
void vedba_family(ChannelStore& store, const ChannelMirrors& m, DerivedState& d, bool with_static) {
    const std::int64_t T = store.target_events;
    d.vedba_first_set = true;
    const int W = std::max(m.vedba_window_width_val, 1);
    const std::int64_t h = W / 2, n = W;
    const std::int64_t first = h, last = T - h - 1;
    // Samples outside first..last are 0; those inside are all written below.
    std::vector<int> edged = {ch::vedba, ch::dyn_x, ch::dyn_x + 1, ch::dyn_x + 2, ch::odba, ch::vesba_plus};
    if (with_static)
        for (int a = 0; a < 3; ++a) edged.push_back(ch::acc_sm_x + a);
    for (int e : edged) {
        if (first > last) {
            std::fill_n(store.channel(e), T, 0);
        } else {
            std::fill_n(store.channel(e), first, 0);
            std::fill(store.channel(e) + last + 1, store.channel(e) + T, 0);
        }
    }
    if (first > last) return;

    const bool vedba_use[3] = {m.vedba_component_x_cb_val, m.vedba_component_y_cb_val, m.vedba_component_z_cb_val};
    const bool odba_use[3] = {m.odba_component_x_cb_val, m.odba_component_y_cb_val, m.odba_component_z_cb_val};
    const bool vesba_use[3] = {m.vesba_component_x_cb_val, m.vesba_component_y_cb_val, m.vesba_component_z_cb_val};
    VedbaChannels c{};
    for (int a = 0; a < 3; ++a) {
        c.acc[a] = store.channel(ch::acc_x + a);
        c.dyn[a] = store.channel(ch::dyn_x + a);
        c.sub[a] = store.channel(ch::submean_x + a);
        c.stat[a] = with_static ? store.channel(ch::acc_sm_x + a) : nullptr;
        c.wv[a] = vedba_use[a] ? 1.0 : 0.0;
        c.wo[a] = odba_use[a] ? 1.0 : 0.0;
        c.ws[a] = vesba_use[a] ? 1.0 : 0.0;
    }
    c.vedba = store.channel(ch::vedba);
    c.odba = store.channel(ch::odba);
    c.vesba = store.channel(ch::vesba);
    c.vesba_plus = store.channel(ch::vesba_plus);
    c.h = h;
    c.n = n;
    c.last = last;
    // Runs of whole blocks (counted from `first`, as on one core) go to all cores.
    const std::int64_t blocks = (last - first + VedbaBlock::size) / VedbaBlock::size;
    parallel_runs(blocks, 16, [&](std::int64_t k0, std::int64_t k1) {
        const std::int64_t from = first + k0 * VedbaBlock::size;
        const std::int64_t to = std::min(last, first + k1 * VedbaBlock::size - 1);
        auto blk = std::make_unique<VedbaBlock>();
        vedba_run(c, from, to, *blk);
    });
    if (d.facts.gps) {
        const std::int32_t* fix = store.channel(ch::gps_fix);
        const std::int32_t* speed = store.channel(ch::gps_speed);
        const std::int32_t* vedba = c.vedba;
        std::int32_t* vel_per_vedba = store.channel(ch::vel_per_vedba);
        for (std::int64_t i = first; i <= last; ++i)
            if (fix[i] == 4095 && vedba[i] != 0)
                vel_per_vedba[i] = to_channel(static_cast<double>(static_cast<std::int64_t>(speed[i]) * 4096 / vedba[i]));
    }
}

}  // namespace

void retick_component_triple(std::array<bool, 3>& t, int changed, bool vec_sum) {
    // Per changed box, two rules tested in order: when boxes a and b are both unticked, tick c.
    struct Rule { int a, b, tick; };
    static constexpr Rule triple_rules[3][2] = {{{0, 1, 1}, {0, 2, 2}}, {{0, 1, 0}, {1, 2, 2}}, {{1, 2, 1}, {0, 2, 0}}};
    static constexpr Rule vec_sum_z_rules[2] = {{0, 2, 0}, {1, 2, 1}};
    if (changed < 0 || changed > 2) return;
    const Rule* rules = (vec_sum && changed == 2) ? vec_sum_z_rules : triple_rules[changed];
    for (int r = 0; r < 2; ++r) {
        const Rule& rule = rules[r];
        if (!t[static_cast<std::size_t>(rule.a)] && !t[static_cast<std::size_t>(rule.b)]) {
            t[static_cast<std::size_t>(rule.tick)] = true;
            return;
        }
    }
}

void apply_acc_offsets(ChannelStore& store, const std::array<double, 3>& offsets_g) {
    const std::int64_t n = store.target_events;
    parallel_blocks(n, 1 << 16, [&](std::int64_t from, std::int64_t to) {
        for (int a = 0; a < 3; ++a) {
            const double off = offsets_g[static_cast<std::size_t>(a)] * g_counts;
            const std::int32_t* src = store.channel(ch::acc_decoded_x + a);
            std::int32_t* dst = store.channel(ch::acc_x + a);
            for (std::int64_t i = from; i < to; ++i) dst[i] = to_channel(src[i] - off);
        }
    });
}

void apply_acc_scales(ChannelStore& store, const std::array<double, 3>& scales, DerivedState& d) {
    for (int a = 0; a < 3; ++a) {
        const double v = scales[static_cast<std::size_t>(a)];
        d._2d_graphs_acc_mag_corrections_acc_offset_scale_vals[static_cast<std::size_t>(a + 3)] = static_cast<float>(v);
        if (v == 1.0) continue;
        for (int c : {ch::acc_x + a, ch::acc_decoded_x + a}) {
            std::int32_t* p = store.channel(c);
            for (std::int64_t i = 0; i < store.target_events; ++i) p[i] = to_channel(p[i] * v);
        }
    }
    d.apply_scales_after_load = false;
}

void normalise_acc_data(ChannelStore& store) {
    const std::int64_t n = store.target_events;
    const std::int32_t* x = store.channel(ch::acc_sm_x);
    const std::int32_t* y = store.channel(ch::acc_sm_x + 1);
    const std::int32_t* z = store.channel(ch::acc_sm_x + 2);
    std::int32_t* out = store.channel(ch::acc_static_magnitude);
    // sqrt((x/4096)^2 + (y/4096)^2 + (z/4096)^2) x 4096, the power-of-two scaling being exact.
    // A block of squared magnitudes, their square roots, then the stores; runs of whole blocks go
    // to all cores.
    constexpr std::int64_t block = 1024;
    parallel_blocks((n + block - 1) / block, 16, [&](std::int64_t k0, std::int64_t k1) {
        double m2[block];
        for (std::int64_t b = k0 * block; b < std::min(n, k1 * block); b += block) {
            const std::int64_t count = std::min(block, n - b);
            for (std::int64_t j = 0; j < count; ++j) {
                const double a = x[b + j], bb = y[b + j], c = z[b + j];
                m2[j] = a * a + bb * bb + c * c;
            }
            sqrt_batch(m2, static_cast<std::size_t>(count));
            for (std::int64_t j = 0; j < count; ++j) out[b + j] = static_cast<std::int32_t>(std::min(m2[j], 2147483647.0));
        }
    });
}

namespace {

// Channels 14-16: the three axes' running means, side by side.
void smooth_static_axes(ChannelStore& store, const ChannelMirrors& m, const DerivedState& d) {
    std::vector<std::function<void()>> axes;
    for (int a = 0; a < 3; ++a)
        axes.push_back(smoothing_task(store, ch::acc_x + a, ch::acc_sm_x + a, m.vedba_slider_val, d.trace_rows.repeats(0)));
    parallel_invoke(std::move(axes), store.target_events);
}

}  // namespace

void smooth_static_acceleration(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_static_axes(store, m, d);
    normalise_acc_data(store);
}

void compute_vedba_family(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    vedba_family(store, m, d, false);
}

bool static_acceleration_shares_vedba_means(const ChannelMirrors& m, const DerivedState& d) {
    return d.trace_rows.repeats(0) == 1 && std::max(m.vedba_slider_val, 1) == std::max(m.vedba_window_width_val, 1);
}

void compute_static_acceleration_and_vedba_family(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    if (static_acceleration_shares_vedba_means(m, d)) {
        vedba_family(store, m, d, true);
        return;
    }
    smooth_static_axes(store, m, d);
    vedba_family(store, m, d, false);
}

void calculate_animal_g_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_channel(store, d, ch::vesba_plus, ch::vesba_plus_sm, m.animal_g_smoothing_val, d.trace_rows.repeats(7));
    d.traces_dirty = true;
}

void calculate_vesba_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    smooth_channel(store, d, ch::vesba, ch::vesba_sm, m.vesba_smoothing_val, d.trace_rows.repeats(5));
    d.traces_dirty = true;
}

void calc_smooth_odba(ChannelStore& store, ChannelMirrors& m, DerivedState& d) {
    m.odba_smoothing_val = std::max(m.odba_smoothing_val, 2);
    smooth_channel(store, d, ch::odba, ch::odba_sm, m.odba_smoothing_val, d.trace_rows.repeats(6));
    d.traces_dirty = true;
}

bool calc_smooth_vedba(ChannelStore& store, const PpamSettings& ppam, ChannelMirrors& m, DerivedState& d) {
    m.vedba_smoothing_val = std::max(m.vedba_smoothing_val, 2);
    smooth_channel(store, d, ch::vedba, ch::vedba_sm, m.vedba_smoothing_val, d.trace_rows.repeats(4));
    vedba_smoothed_range(store, m, d);
    // In the post-load chain the smoothed pitch, and PPAM with it, are recomputed later anyway.
    const bool pam = !d.facts.before_main_loop || d.do_not_calc_heading;
    if (pam) update_ppam(store, ppam, m, d);
    d.traces_dirty = true;
    return pam;
}

void calculate_activity(ChannelStore& store, double seconds, double sampling_rate) {
    const double rate = std::trunc(sampling_rate);
    const double len = std::trunc(seconds * rate);
    // A block must hold at least one sample; a zero or negative length would never advance.
    if (!(len >= 1.0) || len > static_cast<double>(store.target_events)) return;
    const std::int64_t L = static_cast<std::int64_t>(len);
    const std::int64_t T = store.target_events;
    const std::int32_t* v = store.channel(ch::vedba);
    std::int32_t* out = store.channel(ch::activity);
    // Whole blocks are written while another whole block still follows them (s + L < T - L): with
    // 60 s at 25 Hz and 10,000 samples that is the five blocks starting 0 .. 6000, and samples
    // 7500 onward keep their values.
    // Each block's sum is its own, in order: blocks go to all cores.
    const std::int64_t blocks = T - 2 * L > 0 ? (T - 2 * L + L - 1) / L : 0;
    parallel_blocks(blocks, std::max<std::int64_t>(1, (1 << 16) / L), [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const std::int64_t s = k * L;
            double sum = 0;
            for (std::int64_t i = s; i < s + L; ++i) sum += v[i];
            std::fill(out + s, out + s + L, to_channel(sum));
        }
    });
}

void compute_vector_sums(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    const std::int64_t T = store.target_events;
    const bool use[3] = {m.acc_vec_sum_consists_x_val, m.acc_vec_sum_consists_y_val, m.acc_vec_sum_consists_z_val};
    const std::int32_t* raw[3] = {store.channel(0), store.channel(1), store.channel(2)};
    const std::int32_t* sm[3] = {store.channel(ch::acc_sm_x), store.channel(ch::acc_sm_x + 1),
                                 store.channel(ch::acc_sm_x + 2)};
    std::int32_t* vec = store.channel(ch::acc_vec_sum);
    std::int32_t* vec_sm = store.channel(ch::acc_sm_vec_sum);
    std::int32_t* vec_plus = store.channel(ch::acc_vec_sum_plus);
    std::int32_t* vec_sm_plus = store.channel(ch::acc_sm_vec_sum_plus);
    const bool power = m.vecsum_force_power_cb_val;
    std::vector<std::int32_t> power_list;
    if (power) power_list.resize(static_cast<std::size_t>(T));
    const double power_factor = static_cast<double>(d.vecsum_force_power_mass) * 9.81 *
                                static_cast<double>(d.vecsum_force_power_velocity);

    // sqrt(sum (c / 4096)^2) x 4096 = sqrt(sum c^2): the scaling by a power of two is exact.
    // Unticked axes count with weight 0; the loops stay free of branches so they vectorise.
    const double wx = use[0] ? 1.0 : 0.0, wy = use[1] ? 1.0 : 0.0, wz = use[2] ? 1.0 : 0.0;
    auto magnitude = [&](const std::int32_t* const* c, std::int64_t i) {
        const double x = c[0][i], y = c[1][i], z = c[2][i];
        return std::sqrt(wx * x * x + wy * y * y + wz * z * z);
    };
    auto store_count = [](double v) {  // non-negative and finite here
        return static_cast<std::int32_t>(std::min(v, 2147483647.0));
    };
    // A channel and its "+" form from a triple: a block of squared magnitudes, their square
    // roots together, then the stores.
    // Runs of whole blocks go to all cores.
    auto magnitudes = [&](const std::int32_t* const* c, std::int32_t* dst, std::int32_t* dst_plus) {
        constexpr std::int64_t block = 1024;
        parallel_blocks((T + block - 1) / block, 16, [&](std::int64_t k0, std::int64_t k1) {
            double m2[block];
            for (std::int64_t b = k0 * block; b < std::min(T, k1 * block); b += block) {
                const std::int64_t count = std::min(block, T - b);
                for (std::int64_t j = 0; j < count; ++j) {
                    const double x = c[0][b + j], y = c[1][b + j], z = c[2][b + j];
                    m2[j] = wx * x * x + wy * y * y + wz * z * z;
                }
                sqrt_batch(m2, static_cast<std::size_t>(count));
                for (std::int64_t j = 0; j < count; ++j) {
                    const std::int32_t v = store_count(m2[j]);
                    dst[b + j] = v;
                    dst_plus[b + j] = v < 4096 ? 8192 - v : v;
                }
            }
        });
    };
    magnitudes(raw, vec, vec_plus);
    if (!power) {
        magnitudes(sm, vec_sm, vec_sm_plus);
    } else {
        for (std::int64_t i = 0; i < T; ++i) {
            float mag = static_cast<float>(magnitude(sm, i));
            if (mag < 4096.0f) mag = 8192.0f - mag;
            power_list[static_cast<std::size_t>(i)] = to_channel((mag - 4096.0f) * power_factor);
            vec_sm[i] = 0;
            vec_sm_plus[i] = 8192;
        }
    }

    if (power) {
        // Post-smoothing of the power list: window 2 * (P div 2) starting half a window before the
        // sample; the samples within half a window of either end stay 0.
        const int P = std::clamp(d.vecsum_force_power_post_smooth, 2, 100);
        const std::int64_t h = P / 2, n = 2 * h;
        const std::int64_t first = h, last = T - h - 1;
        if (first <= last) {
            std::int64_t sum = 0;
            for (std::int64_t k = -h; k < h; ++k) sum += power_list[static_cast<std::size_t>(first + k)];
            for (std::int64_t i = first;; ++i) {
                vec_sm[i] = to_channel(static_cast<double>(sum / n));
                if (i == last) break;
                sum += static_cast<std::int64_t>(power_list[static_cast<std::size_t>(i + h)]) -
                       power_list[static_cast<std::size_t>(i - h)];
            }
        }
    }
    d.traces_dirty = true;
}

VedbaOutcome recalc_vedba(ChannelStore& store, const VedbaSettings& s, ChannelMirrors& m, DerivedState& d) {
    VedbaOutcome out;
    out.offset_sliders = s.offset_sliders;
    d.calc_differentials = false;
    if (s.magnetometer_smoothing) m.magnetometer_smoothing_val = *s.magnetometer_smoothing;

    // Step 2: acceleration offsets.
    bool offsets_changed = false;
    if (!d.facts.undersampled) {
        bool sliders_match = true;
        for (int a = 0; a < 3; ++a)
            sliders_match = sliders_match && s.offset_sliders[static_cast<std::size_t>(a)] == *offset_mirror(m, a);
        if (sliders_match && !d.reload_set_accel_mag_offsets) {
            // The offsets boxes may hold values the sliders do not show yet (a settings file, a
            // calibration): move the sliders to them and apply the box values.
            bool moved = false;
            std::array<double, 3> off{};
            for (std::size_t a = 0; a < 3; ++a) {
                const double typed = s.offset_boxes[a];
                const int pos = static_cast<int>(std::lround(std::clamp(typed, -0.25, 0.25) * 1000.0)) + 250;
                if (pos != out.offset_sliders[a]) {
                    out.offset_sliders[a] = pos;
                    moved = true;
                }
                // The channels take the offset the slider shows, so a box beyond +-0.25 g (which the
                // slider cannot show) never leaves the data and the slider disagreeing.
                off[a] = (out.offset_sliders[a] - 250) / 1000.0;
            }
            if (moved) {
                apply_acc_offsets(store, off);
                offsets_changed = true;
            }
        } else {
            out.offsets = offsets_from_sliders(store, s, m, d);
            out.offsets_from_sliders = true;
            d.reload_set_accel_mag_offsets = false;
            offsets_changed = true;
        }
        if (d.facts.recompute_offsets_always && !offsets_changed) {
            std::array<double, 3> off{};
            for (std::size_t a = 0; a < 3; ++a) off[a] = (out.offset_sliders[a] - 250) / 1000.0;
            apply_acc_offsets(store, off);
        }
    }

    // Step 3: the acceleration smoothing window.
    m.vedba_slider_val = s.smoothing;
    out.smoothing = s.smoothing;

    // Steps 4 to 6 write two disjoint families of channels, the acceleration family (static
    // acceleration, VeDBA and its relatives) and the magnetometer smoothing; they run side by side,
    // each as it would alone. Settings and state the tasks share are only read while they run.
    const bool acc_static = (d.acc_smoothing_level_adjusted || offsets_changed) && !d.facts.undersampled;
    const bool vedba_family = (!d.vedba_first_set || d.vedba_changed || offsets_changed) && !d.facts.undersampled;
    const bool mag = d.mag_smoothing_changed;
    // PPAM follows the smoothed VeDBA at once only outside the load (or for an imported heading).
    const bool pam_now = !d.facts.before_main_loop || d.do_not_calc_heading;
    const double activity_seconds = s.activity_seconds;
    const double sampling_rate = s.sampling_rate;
    if (vedba_family) {
        m.vedba_smoothing_val = std::max(m.vedba_smoothing_val, 2);
        m.odba_smoothing_val = std::max(m.odba_smoothing_val, 2);
    }
    std::vector<std::function<void()>> families;
    families.push_back([&] {
        // Step 4: static acceleration, and step 5: the VeDBA family, its smoothed forms and
        // activity. When the static acceleration's running mean is the family's own, both come
        // from one pass over the acceleration.
        if (acc_static && vedba_family) {
            compute_static_acceleration_and_vedba_family(store, m, d);
            normalise_acc_data(store);
        } else {
            if (acc_static) smooth_static_acceleration(store, m, d);
            if (!vedba_family) return;
            compute_vedba_family(store, m, d);
        }
        // The smoothings below write every sample of their channels. PPAM, when it runs between
        // them, finds the smoothed ODBA cleared, as the new VeDBA family leaves it until its
        // smoothing follows.
        if (pam_now) {
            std::int32_t* odba_sm = store.channel(ch::odba_sm);
            parallel_blocks(store.target_events, 1 << 16, [odba_sm](std::int64_t from, std::int64_t to) {
                std::fill(odba_sm + from, odba_sm + to, 0);
            });
        }
        std::vector<std::function<void()>> smoothed;
        smoothed.push_back(smoothing_task(store, ch::vesba_plus, ch::vesba_plus_sm, m.animal_g_smoothing_val, d.trace_rows.repeats(7)));
        smoothed.push_back(smoothing_task(store, ch::vesba, ch::vesba_sm, m.vesba_smoothing_val, d.trace_rows.repeats(5)));
        smoothed.push_back(smoothing_task(store, ch::vedba, ch::vedba_sm, m.vedba_smoothing_val, d.trace_rows.repeats(4)));
        std::vector<std::function<void()>> after_pam;
        after_pam.push_back(smoothing_task(store, ch::odba, ch::odba_sm, m.odba_smoothing_val, d.trace_rows.repeats(6)));
        after_pam.push_back([&store, activity_seconds, sampling_rate] { calculate_activity(store, activity_seconds, sampling_rate); });
        // PPAM may read any channel the user picks, so it sees the smoothed ODBA and the activity
        // as the order VeDBA, PPAM, ODBA, activity leaves them.
        if (pam_now) {
            parallel_invoke(std::move(smoothed), store.target_events);
            vedba_smoothed_range(store, m, d);
            update_ppam(store, s.heading.ppam, m, d);
            out.ppam = true;
            parallel_invoke(std::move(after_pam), store.target_events);
        } else {
            for (auto& t : after_pam) smoothed.push_back(std::move(t));
            parallel_invoke(std::move(smoothed), store.target_events);
            vedba_smoothed_range(store, m, d);
        }
    });
    if (mag) {
        families.push_back([&] {
            // Step 6: magnetometer smoothing (the decoded copy of a sector-record file), then the
            // normalised channels that the heading reads.
            if (!d.facts.undersampled) {
                if (d.facts.raw)
                    for (int a = 0; a < 3; ++a)
                        std::copy_n(store.channel(ch::mag_x + a), store.target_events, store.channel(134 + a));
                reset_ch108(store, m, d);
            }
            normalise_mag_data(store, m, d);
        });
    }
    if (pam_now) {
        for (auto& f : families) f();  // PPAM shares its work space and flags with the second family
    } else {
        parallel_invoke(std::move(families), store.target_events);
    }
    if (vedba_family || (mag && !d.facts.undersampled)) d.traces_dirty = true;
    // During a load the pipeline computes the heading once the compass acceleration is smoothed;
    // afterwards it follows the magnetometer here.
    if (mag && !d.facts.before_main_loop) out.heading = calculate_magnetic_heading(store, s.heading, m, d);

    // Step 7: vector sums.
    d.calc_differentials = true;
    if (offsets_changed || d.mag_smoothing_changed || d.acc_smoothing_level_adjusted || d.vedba_changed) {
        d.mag_smoothing_changed = false;
        compute_vector_sums(store, m, d);
        if (!d.facts.before_main_loop) d.rebuild_visualisations = true;
    }

    d.vedba_changed = false;
    d.acc_smoothing_level_adjusted = false;
    return out;
}

}  // namespace vekt
