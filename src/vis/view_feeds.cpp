/*
 * Turns the integer channels of the split into floating-point series and stores them in ViewFeeds,
 * sized by target_events or, for the undulation, by the count passed in. The file-local helpers
 * check that a channel is present and divide it by its scale; a missing channel gives zeros or an
 * early return, not a read past the data. The dot-plot series pass through centred_running_mean.
 * Order matters in one place: second_depth_diff divides by the sine of second_pitch_smoothed, so
 * second_pitch_smoothing has to run first on the same split.
 */
#include "vis/view_feeds.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <random>

#include "store/channel_store.h"
#include "controls/control_table.h"

namespace vekt {

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

// Channels lie one after another, target_events values apiece, so channel c is present once the
// data reach (c + 1) * target_events values: with 1000 samples channel 2 needs 3000. The product
// is taken in 64 bits because it can exceed an int on long splits.
bool has(const ChannelStore& st, int c) {
    return st.target_events > 0 &&
           static_cast<std::int64_t>(st.graph_data.size()) >= static_cast<std::int64_t>(c + 1) * st.target_events;
}

// A missing channel yields zeros at full length, so the results keep one entry per sample and
// callers cannot tell it from a channel of zeros.
std::vector<double> channel_over(const ChannelStore& st, int c, double k) {
    std::vector<double> v(static_cast<std::size_t>(std::max(st.target_events, 0)), 0.0);
    if (!has(st, c)) return v;
    const std::int32_t* p = st.channel(c);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = p[i] / k;
    return v;
}

}  // namespace

double calculate_acc_magnitude(const ChannelStore& st, int source, ViewFeeds& f) {
    const std::int64_t n = std::max(st.target_events, 0);
    f.acc_magnitude.assign(static_cast<std::size_t>(n), 0.0);
    // Indexed by source. Entry 0 is a filler, since source 0 is computed from three channels
    // below, and the limit of 15 applies to that source alone.
    static constexpr int single[5] = {-1, 9, 57, 28, 47};
    source = std::clamp(source, 0, 4);
    double largest = 0.0;
    if (source == 0) {
        if (!has(st, 2)) return 0.0;
        const std::int32_t *x = st.channel(0), *y = st.channel(1), *z = st.channel(2);
        for (std::int64_t i = 0; i < n; ++i) {
            const double vx = x[i] / 4096.0, vy = y[i] / 4096.0, vz = z[i] / 4096.0;
            f.acc_magnitude[static_cast<std::size_t>(i)] = std::min(std::sqrt(vx * vx + vy * vy + vz * vz), 15.0);
        }
    } else {
        f.acc_magnitude = channel_over(st, single[source], 4096.0);
    }
    for (double v : f.acc_magnitude) largest = std::max(largest, v);
    return largest;
}

void opengl_pressure_range_calculate(const ChannelStore& st, const DistanceSelection& sel, ViewFeeds& f) {
    const std::int64_t n = std::max(st.target_events, 0);
    // Resized only when the length differs: a sample skipped below for a zero length must keep
    // what an earlier call wrote, and an unconditional assign would wipe it.
    for (auto& p : f.pass_data_planes)
        if (static_cast<std::int64_t>(p.size()) != 3 * n) p.assign(static_cast<std::size_t>(3 * n), 0.0f);
    if (!has(st, 88)) return;
    struct Entry {
        int channel;
        double div;
    };
    // The divisor brings a stored integer to the unit of the min and max pair. Entry 0 has no
    // channel and is kept out by the e > 0 test.
    static constexpr Entry entries[10] = {{-1, 1},  {7, 100000}, {32, 100000}, {6, 100},  {89, 1},
                                          {9, 4096}, {28, 4096},  {57, 4096},   {47, 4096}, {87, 1}};
    const int e = std::clamp(sel.entry, 0, 9);
    const double mn = sel.maxminarray[static_cast<std::size_t>(2 * e)];
    const double mx = sel.maxminarray[static_cast<std::size_t>(2 * e + 1)];
    const double div = entries[e].div;
    // Equal limits would divide by zero below, so they count as no selection: k stays 1 and both
    // planes hold the same direction.
    const bool scaled = e > 0 && has(st, entries[e].channel) && mx != mn;
    const std::int32_t* len = st.channel(88);
    for (std::int64_t i = 0; i < n; ++i) {
        if (len[i] == 0) continue;
        const double d[3] = {st.at(14, i) / static_cast<double>(len[i]), st.at(15, i) / static_cast<double>(len[i]),
                             st.at(16, i) / static_cast<double>(len[i])};
        double k = 1.0;
        if (scaled) {
            const double v = st.at(entries[e].channel, i);
            // q runs from 0 at the minimum to 1 at the maximum, or the other way round when
            // inverted. With div 100, limits 0 and 50 and a stored 2500, q is 0.5 and k is 1.5
            // times the radius. Values beyond the limits are not clamped, so q can leave 0..1.
            const double q = sel.invert ? (mx * div - v) / (div * (mx - mn)) : (v - mn * div) / (div * (mx - mn));
            k = (1.0 + q) * sel.second_sphere_radius;
        }
        for (int a = 0; a < 3; ++a) {
            f.pass_data_planes[1][static_cast<std::size_t>(3 * i + a)] = static_cast<float>(d[a]);
            f.pass_data_planes[0][static_cast<std::size_t>(3 * i + a)] = static_cast<float>(d[a] * k);
        }
    }
}

bool create_new_3d_undulation_array(std::int64_t n, ViewFeeds& f) {
    f.new_3d_undulation_array.clear();
    if (n <= 0) return true;
    try {
        f.new_3d_undulation_array.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        f.new_3d_undulation_array.clear();
        f.new_3d_undulation_array.shrink_to_fit();
        return false;
    }
    // The fixed seed makes the five weights, each 0.01 to 1.00, come out the same on every call,
    // so a given n reproduces the same curve.
    std::mt19937 gen(3);
    double c[5];
    for (double& ci : c) ci = static_cast<double>(gen() % 100 + 1) * 0.01;
    double lo = INFINITY, hi = -INFINITY;
    for (std::int64_t i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) * deg;
        const double u = std::abs(c[0] * std::sin(1.4 * a) + std::sin(a) + c[1] * std::sin(1.83 * a) +
                                  c[2] * std::sin(7.1 * a) + c[3] * std::sin(0.37 * a) + c[4] * std::sin(13.5 * a));
        f.new_3d_undulation_array[static_cast<std::size_t>(i)] = u;
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // Stretches the curve so that its lowest value becomes 0.8 and its highest 1.0. A flat curve,
    // such as a single sample, has no span to divide by and becomes 1.0.
    for (double& u : f.new_3d_undulation_array) u = hi > lo ? (u - lo) / (hi - lo) * 0.2 + 0.8 : 1.0;
    return true;
}

// Prefix sums make a window cost one subtraction whatever its width. For 1, 2, 3, 4, 5 and w = 3,
// entry 1 is (prefix[3] - prefix[0]) / 3 = 2 and the two end entries stay 0.
std::vector<float> centred_running_mean(const std::vector<double>& in, int w) {
    const auto n = static_cast<std::int64_t>(in.size());
    std::vector<float> out(in.size(), 0.0f);
    w = std::max(w, 1);
    std::vector<double> prefix(in.size() + 1, 0.0);
    for (std::size_t i = 0; i < in.size(); ++i) prefix[i + 1] = prefix[i] + in[i];
    const std::int64_t h = w / 2;
    // Odd w: samples i - h .. i + h; even w: i - h .. i + h - 1.
    const std::int64_t first = w % 2 ? h : h + 1;
    const std::int64_t hi_off = w % 2 ? h : h - 1;
    for (std::int64_t i = first; i <= n - h - 1; ++i) {
        const std::int64_t a = i - h, b = i + hi_off;
        if (a < 0 || b >= n) continue;
        out[static_cast<std::size_t>(i)] =
            static_cast<float>((prefix[static_cast<std::size_t>(b + 1)] - prefix[static_cast<std::size_t>(a)]) / w);
    }
    return out;
}

void second_pitch_smoothing(const ChannelStore& st, int pitch_smoothing, ViewFeeds& f) {
    f.second_pitch_smoothed = centred_running_mean(channel_over(st, 140, 500.0), pitch_smoothing);
}

// The blocks have equal length even when a channel is missing, so axis a of sample i is found at a
// * n + i.
void second_smoothed_acc_loop(const ChannelStore& st, int acc_smoothing, ViewFeeds& f) {
    f.second_smoothed_acc.clear();
    for (int a = 0; a < 3; ++a) {
        std::vector<float> block = centred_running_mean(channel_over(st, a, 4096.0), acc_smoothing);
        f.second_smoothed_acc.insert(f.second_smoothed_acc.end(), block.begin(), block.end());
    }
}

void second_depth_diff(const ChannelStore& st, int depth_diff_window, double sampling_freq, ViewFeeds& f) {
    const std::int64_t n = std::max(st.target_events, 0);
    f.second_depth_diff.assign(static_cast<std::size_t>(n), 0.0f);
    const int w = std::max(depth_diff_window, 1);
    const std::int64_t h = w / 2;
    const double hz = std::trunc(sampling_freq);
    // Without the depth channel, a pitch series of matching length or a finite rate, the zeros
    // assigned above are the result.
    if (!has(st, 32) || static_cast<std::int64_t>(f.second_pitch_smoothed.size()) != n || !std::isfinite(hz)) return;
    const std::int32_t* depth = st.channel(32);
    const bool odd = w % 2 != 0;
    const std::int64_t first = odd ? h + 1 : h;
    const std::int64_t last = odd ? n - h - 1 : n - h;
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t later = odd ? i + h : i + h - 1;
        const std::int64_t earlier = i - h;
        if (earlier < 0 || later >= n || later < 0) continue;
        const double p = f.second_pitch_smoothed[static_cast<std::size_t>(i)];
        // A level pitch has no usable sine to divide by, and the edge samples that smoothing left
        // at 0 are caught here too. Both stay 0.
        if (p == 0.0) continue;
        const double s = std::sin(p * deg);
        if (s == 0.0) continue;
        // A rise of 1000 stored units at 20 Hz with w = 4 gives 0.01 * 10.3 * 20 / 4 = 0.515; at a
        // pitch of 30 degrees the stored result is 1.03.
        const double v = (depth[later] - depth[earlier]) / 100000.0 * 10.3 * hz / w;
        f.second_depth_diff[static_cast<std::size_t>(i)] = static_cast<float>(v / s);
    }
}

}  // namespace vekt
