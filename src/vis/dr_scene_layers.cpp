/*
 * Turns a track, its GPS-corrected segments and per-sample channels into flat coordinate and
 * colour arrays ready to draw. The builders share no state and can run in any order. The profile
 * and the two graphs work in two passes: the first finds the extremes, the second scales each
 * value against them, so both passes must derive a value the same way. The curtain and the profile
 * fill buffers the caller owns and stop at the shortest one, while the others return or refill
 * their own arrays.
 */
#include "vis/dr_scene_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/gps_fixes.h"

namespace vekt {

namespace {

constexpr double pi = 3.141592653589793;

// Starts inverted (lo at +infinity, hi at -infinity), so the first value added becomes both ends.
// With extremes 2 and 6, unit(5) is 3 / 4 * 2 - 1 = 0.5. With nothing added, hi > lo fails and
// unit gives 0.
struct Extremes {
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // -1 .. 1 between the extremes; when they are equal there is no scale, and every value sits
    // in the middle rather than being divided by a zero range.
    double unit(double v) const { return hi > lo ? (v - lo) / (hi - lo) * 2.0 - 1.0 : 0.0; }
};

// The index k of `count` spread over -1 .. 1 (a single one in the middle).
double index_unit(std::size_t k, std::size_t count) {
    // Entry 1 of 5 lands at 1 / 4 * 2 - 1 = -0.5. The count > 1 test also keeps the unsigned count
    // - 1 from wrapping at 0.
    return count > 1 ? static_cast<double>(k) / static_cast<double>(count - 1) * 2.0 - 1.0 : 0.0;
}

// Callers pass -1 for a point that has no sample number. The sign is tested before the cast, which
// would otherwise turn -1 into a huge index.
double undulation_at(std::span<const double> undulation, std::int64_t s) {
    return s >= 0 && static_cast<std::size_t>(s) < undulation.size() ? undulation[static_cast<std::size_t>(s)] : 0.9;
}

}  // namespace

std::int32_t build_dr_stack(std::span<const double> points, std::size_t count, double base,
                            std::span<const double> undulation, std::span<const std::int64_t> sample,
                            std::span<double> stack, std::span<float> colours) {
    // The divisions round down, so a buffer ending in a partial entry loses that entry instead of
    // being overrun.
    const std::size_t n = std::min({count, points.size() / 3, stack.size() / 6, colours.size() / 8});
    for (std::size_t i = 0; i < n; ++i) {
        double* e = &stack[6 * i];
        e[0] = e[3] = points[3 * i];
        e[1] = e[4] = points[3 * i + 1];
        e[2] = points[3 * i + 2];
        e[5] = base;
        // The fallback undulation of 0.9 gives a green of 0.1.
        const float g = 1.f - static_cast<float>(undulation_at(undulation, i < sample.size() ? sample[i] : -1));
        float* c = &colours[8 * i];
        const float both[8] = {0.3f, g, 1.f, 0.5f, 0.8f, g, 1.f, 0.5f};
        std::copy(both, both + 8, c);
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t build_dr_height_profile(int mode, const DrTrack& t, std::span<const double> undulation,
                                     std::span<double> map, std::span<float> colours, double& lo, double& hi) {
    lo = hi = 0;
    if (mode != 1 && mode != 2) return 0;
    // The sample list is left out of this minimum: a point beyond its end still gets a bar, toned
    // with the fallback undulation.
    const std::size_t n = std::min({t.height.size(), t.longitude.size(), t.latitude.size(), map.size() / 4, colours.size() / 6});
    if (n == 0) return 0;
    // Abscissa: the point number, or the metres walked to the point.
    Extremes a, h;
    double walked = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (mode == 2 && i > 0) walked += long_lat_to_distance(t.longitude[i - 1], t.latitude[i - 1], t.longitude[i], t.latitude[i]);
        // The output buffer holds the unscaled abscissa until the second pass, because its scale
        // is known only after the last point.
        map[4 * i] = mode == 1 ? static_cast<double>(i) : walked;
        a.add(map[4 * i]);
        h.add(t.height[i]);
    }
    lo = h.lo;
    hi = h.hi;
    for (std::size_t i = 0; i < n; ++i) {
        double* e = &map[4 * i];
        // The right-hand side reads the unscaled abscissa before both ends are overwritten with
        // the scaled one.
        e[0] = e[2] = a.unit(e[0]);
        e[1] = -1.0;
        // Heights 10, 30 and 20 give tops at -1, 1 and 0, so the lowest point's bar has no length.
        e[3] = h.unit(t.height[i]);
        // Light blue, paler at the top, undulating along the track.
        const float u = static_cast<float>(undulation_at(undulation, i < t.sample.size() ? t.sample[i] : -1));
        const float tones[6] = {0.45f * u, 0.7f * u, 1.f, 0.7f * u, 0.88f * u, 1.f};
        std::copy(tones, tones + 6, &colours[6 * i]);
    }
    return static_cast<std::int32_t>(n);
}

DrErrorGraph build_dr_error_graph(std::span<const DrSegment> segments) {
    DrErrorGraph g;
    const std::size_t n = segments.size();
    if (n == 0) return g;
    Extremes b, r;
    for (const DrSegment& s : segments) {
        b.add(dr_wrap180(s.correction));
        r.add(s.gps_length - s.dr_length);
    }
    g.segments = static_cast<std::int32_t>(n);
    g.bearing_min = b.lo, g.bearing_max = b.hi, g.range_min = r.lo, g.range_max = r.hi;
    // Two runs of n points, one after the other: with 3 segments the bearings take floats 0 to 5
    // and the range errors 6 to 11.
    g.dr_bearing_range_error_data.assign(4 * n, 0.f);
    double bsum = 0, rsum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = index_unit(k, n);
        const double yb = b.unit(dr_wrap180(segments[k].correction));
        const double yr = r.unit(segments[k].gps_length - segments[k].dr_length);
        bsum += yb;
        rsum += yr;
        g.dr_bearing_range_error_data[2 * k] = static_cast<float>(x);
        g.dr_bearing_range_error_data[2 * k + 1] = static_cast<float>(yb);
        g.dr_bearing_range_error_data[2 * (n + k)] = static_cast<float>(x);
        g.dr_bearing_range_error_data[2 * (n + k) + 1] = static_cast<float>(yr);
    }
    // Averages of scaled positions, not degrees or metres. The label code maps them back through
    // the extremes stored above.
    g.bearing_mean = bsum / static_cast<double>(n);
    g.range_mean = rsum / static_cast<double>(n);
    return g;
}

void build_dr_correction_hairs(std::span<const DrSegment> segments, std::span<const double> points, std::size_t count,
                               double hair_length, std::vector<double>& hairs, std::vector<float>& colours) {
    hairs.clear();
    colours.clear();
    // Limits count to the whole points held. The return on 0 also keeps the upper bound of the
    // clamp below from becoming -1.
    count = std::min(count, points.size() / 3);
    if (count == 0) return;
    double largest = 0;
    // Only the size of the error counts: with errors of 5 and -10 and a hair_length of 0.3, the
    // hairs are 0.15 and 0.3 long.
    for (const DrSegment& s : segments) largest = std::max(largest, std::abs(s.gps_length - s.dr_length));
    for (const DrSegment& s : segments) {
        const auto mid = static_cast<std::size_t>(std::clamp<std::int64_t>((s.start_point + s.stop_point) / 2, 0,
                                                                           static_cast<std::int64_t>(count) - 1));
        // Every hair shows its direction; without any range error they are all full length.
        const double len = hair_length * (largest > 0 ? std::abs(s.gps_length - s.dr_length) / largest : 1.0);
        const double theta = dr_wrap180(s.correction) * pi / 180.0;  // from north (y), clockwise
        const double x = points[3 * mid], y = points[3 * mid + 1], z = points[3 * mid + 2];
        // Sine goes with x and cosine with y because the angle runs clockwise from north: 90
        // degrees points along +x. Both ends share z, so the hair lies level.
        const double ends[6] = {x, y, z, x + len * std::sin(theta), y + len * std::cos(theta), z};
        hairs.insert(hairs.end(), ends, ends + 6);
        const float tones[8] = {1.f, 0.85f, 0.2f, 1.f, 1.f, 0.35f, 0.1f, 1.f};
        colours.insert(colours.end(), tones, tones + 8);
    }
}

DrSpeedPlot build_vedba_gps_speed_plot(std::span<const std::int32_t> fix_number, std::span<const std::int32_t> vedba,
                                       std::span<const std::int32_t> speed, std::int64_t start, std::int64_t end,
                                       double threshold, bool from_zero) {
    DrSpeedPlot p;
    const auto held = static_cast<std::int64_t>(std::min({fix_number.size(), vedba.size(), speed.size()}));
    // start is clamped first because it is the lower bound for end; a reversed range thus becomes
    // empty.
    start = std::clamp<std::int64_t>(start, 0, held);
    end = std::clamp<std::int64_t>(end, start, held);
    Extremes x, y;
    std::vector<std::size_t> at;
    double xsum = 0, ysum = 0;
    for (std::int64_t i = start; i < end; ++i) {
        const auto s = static_cast<std::size_t>(i);
        if (fix_number[s] <= 0) continue;
        at.push_back(s);
        x.add(vedba[s] / 4096.0);
        y.add(speed[s] / 4096.0);
        xsum += vedba[s] / 4096.0;
        ysum += speed[s] / 4096.0;
    }
    if (at.empty()) return p;
    p.vedba_mean = xsum / static_cast<double>(at.size());
    p.speed_mean = ysum / static_cast<double>(at.size());
    // Widens the axes only after the means are taken, so the added zeros do not shift them, and
    // before the limits are copied out. A negative value still keeps its axis starting below 0.
    if (from_zero) {
        x.add(0.0);
        y.add(0.0);
    }
    p.vedba_min = x.lo, p.vedba_max = x.hi, p.speed_min = y.lo, p.speed_max = y.hi;
    p.dr_speed_plot_count = static_cast<std::int32_t>(at.size());
    p.vedba_gps_spd_plot_data.reserve(2 * at.size());
    p.vedba_gps_spd_plot_data_colour.reserve(4 * at.size());
    for (const std::size_t s : at) {
        const double v = vedba[s] / 4096.0;
        p.vedba_gps_spd_plot_data.push_back(static_cast<float>(x.unit(v)));
        p.vedba_gps_spd_plot_data.push_back(static_cast<float>(y.unit(speed[s] / 4096.0)));
        // Compares the VeDBA after division by 4096, not its plotted position, so the colour does
        // not depend on the axis ends.
        const bool above = v >= threshold;
        const float c[4] = {above ? 0.f : 1.f, above ? 1.f : 0.f, 0.f, 0.26f};
        p.vedba_gps_spd_plot_data_colour.insert(p.vedba_gps_spd_plot_data_colour.end(), c, c + 4);
    }
    return p;
}

}  // namespace vekt
