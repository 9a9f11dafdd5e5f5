#include "vis/dot_plot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace vekt {

std::uint64_t cascade_filter_mask(std::uint64_t address) {
    if (address == 0) return 0;
    const int n = 63 - std::countl_zero(address);
    return n >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n + 1)) - 1;
}

double range_position(std::int64_t i, std::int64_t n) {
    if (n <= 0) return 0.0;
    return (static_cast<double>(i - n / 2) / static_cast<double>(n)) * 2.0;
}

std::uint64_t digest_bytes(const void* data, std::size_t n, std::uint64_t h) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

void colour_map_entry(std::span<const double> map, double p, float rgb[3]) {
    if (!(p >= 0.0 && p <= 1.0)) p = 0.0;
    const std::size_t e = static_cast<std::size_t>(p * 999.0);
    if (map.size() < (e + 1) * 3) {
        rgb[0] = rgb[1] = rgb[2] = 1.f;
        return;
    }
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<float>(map[e * 3 + static_cast<std::size_t>(c)]);
}

namespace {

double at(std::span<const double> s, std::int64_t i) {
    return i < static_cast<std::int64_t>(s.size()) ? s[static_cast<std::size_t>(i)] : 0.0;
}
std::int32_t at(std::span<const std::int32_t> s, std::int64_t i) {
    return i < static_cast<std::int64_t>(s.size()) ? s[static_cast<std::size_t>(i)] : 0;
}

bool passes(const DotPlotInputs& in, std::int64_t i, std::uint64_t mask) {
    if (in.marked_filter > 0) {
        const std::int32_t m = at(in.marked, i);
        if (in.marked_filter >= 10 ? m <= 0 : m != in.marked_filter) return false;
    }
    if (in.kind != 1 && in.cascade_filter) {
        const auto c = static_cast<std::uint64_t>(static_cast<std::uint32_t>(at(in.cascade, i)));
        if ((c & mask) != in.cascade_address) return false;
    }
    return true;
}

// Scaled value in modes 1 and 2: (v - lo) / (hi - lo) - 0.5, 0 for a zero range.
double unit(double v, double lo, double hi) { return hi == lo ? 0.0 : (v - lo) / (hi - lo) - 0.5; }

void minmax(const std::vector<double>& xyz, int axis, std::int64_t n, double& lo, double& hi) {
    lo = 0, hi = 0;
    for (std::int64_t p = 0; p < n; ++p) {
        const double v = xyz[static_cast<std::size_t>(p * 3 + axis)];
        if (p == 0 || v < lo) lo = v;
        if (p == 0 || v > hi) hi = v;
    }
}

void count_hist(std::vector<float>& h, double v, double lo, double hi, int res) {
    if (!(hi > lo)) return;
    const int b = std::clamp(static_cast<int>((v - lo) / (hi - lo) * (res - 1)), 0, res - 1);
    h[static_cast<std::size_t>(b)] += 1.f;
}

void hist_extremes(const std::vector<float>& h, int res, float& lo, float& hi) {
    lo = h[0], hi = h[0];
    for (int b = 1; b < res; ++b) {
        lo = std::min(lo, h[static_cast<std::size_t>(b)]);
        hi = std::max(hi, h[static_cast<std::size_t>(b)]);
    }
}

void colour_points(const DotPlotInputs& in, DotPlotResult& r, const std::vector<double>& cvals, int res) {
    const std::int64_t n = r.points;
    r.rgba.assign(static_cast<std::size_t>(n * 4), 0.f);
    const auto put = [&](std::int64_t p, const float rgb[3]) {
        float* o = &r.rgba[static_cast<std::size_t>(p * 4)];
        o[0] = rgb[0], o[1] = rgb[1], o[2] = rgb[2], o[3] = in.alpha;
    };
    if (!in.colour_by_channel) {
        float rgb[3];
        double p = in.mono_colour / 1000.0;
        if (p < 0.0 || p > 1.0) p = 0.0;
        colour_map_entry(in.colour_map, p, rgb);
        for (std::int64_t q = 0; q < n; ++q) put(q, rgb);
        return;
    }
    double lo = 0, hi = 1;
    if (in.colour_unit_range) {
        lo = 0, hi = 1;
    } else if (in.colour_locked) {
        lo = in.user_colour_min, hi = in.user_colour_max;
    } else if (n > 0) {
        lo = *std::min_element(cvals.begin(), cvals.end());
        hi = *std::max_element(cvals.begin(), cvals.end());
    }
    if (!in.colour_locked) r.colour_min = lo, r.colour_max = hi;
    const bool by_event = in.colour_by_marked_event && !in.colour_locked;
    for (std::int64_t q = 0; q < n; ++q) {
        const double v = cvals[static_cast<std::size_t>(q)];
        float rgb[3] = {0.f, 0.f, 0.f};
        if (by_event) {
            const auto e = static_cast<std::int64_t>(v);
            if (e > 0 && static_cast<std::size_t>(e * 3) <= in.marked_colours.size())
                for (int c = 0; c < 3; ++c) rgb[c] = in.marked_colours[static_cast<std::size_t>((e - 1) * 3 + c)] / 255.f;
        } else {
            double t = hi == lo ? 1.0 : (v - lo) / (hi - lo) * 0.999;
            t = std::clamp(t, 0.0, 1.0);
            colour_map_entry(in.colour_map, t, rgb);
        }
        put(q, rgb);
        if (in.kind != 1 && !in.colour_locked) count_hist(r.hist[3], v, lo, hi, res);
    }
    if (in.kind != 1 && !in.colour_locked) hist_extremes(r.hist[3], res, r.colour_hist_min, r.colour_hist_max);
}

}  // namespace

DotPlotResult build_dot_plot(const DotPlotInputs& in) {
    DotPlotResult r;
    const int res = std::clamp(in.resolution, 1, dot_hist_bins);
    for (auto& h : r.hist) h.assign(dot_hist_bins, 0.f);
    const bool kind1 = in.kind == 1;
    const bool polar = !kind1 && !in.heading_deg.empty();
    const bool radius_mode = polar && in.polar_radius;
    const bool subtracting = !kind1 && (!in.x.smoothed.empty() || !in.y.smoothed.empty() || !in.z.smoothed.empty());
    const std::uint64_t mask = cascade_filter_mask(in.cascade_address);
    const std::int64_t S = std::max<std::int64_t>(in.samples, 0);
    r.xyz.reserve(static_cast<std::size_t>(S * 3));
    r.refs.reserve(static_cast<std::size_t>(S));
    std::vector<double> cvals;
    cvals.reserve(static_cast<std::size_t>(S));
    const bool need_colour = in.colour_by_channel;
    constexpr double deg = std::numbers::pi / 180.0;
    for (std::int64_t i = 0; i < S; ++i) {
        if (!passes(in, i, mask)) continue;
        const double w = !kind1 && in.depth_weighting ? at(in.depth_rate, i) * in.depth_rate_factor : 1.0;
        const auto coord = [&](const DotPlotAxis& a) {
            if (a.values.empty()) return 0.0;
            double v = at(a.values, i);
            if (kind1) return v;
            if (!a.smoothed.empty()) v -= at(a.smoothed, i);
            return v * w;
        };
        double x = coord(in.x), y = coord(in.y), z = kind1 ? 0.0 : coord(in.z);
        double rad = z;
        if (polar) {
            const double h = at(in.heading_deg, i) * deg;
            y = std::cos(h);
            z = std::sin(h);
        }
        const double c = need_colour ? at(in.colour, i) : 0.0;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(rad) || !std::isfinite(w) ||
            !std::isfinite(c)) {
            ++r.non_finite;
            continue;
        }
        r.xyz.insert(r.xyz.end(), {x, y, z});
        r.refs.push_back(static_cast<std::int32_t>(i));
        r.radius.push_back(static_cast<float>(rad));
        cvals.push_back(c);
        if (!kind1) {
            if (in.x.table) r.raw_x.push_back(static_cast<float>(at(in.x.values, i)));
            if (in.y.table && !polar) r.raw_y.push_back(static_cast<float>(at(in.y.values, i)));
            if (in.z.table) r.raw_z.push_back(static_cast<float>(at(in.z.values, i)));
            if (subtracting) r.raw_samples.push_back(static_cast<std::int32_t>(i));
        }
    }
    if (r.non_finite > 0) {
        DotPlotResult bad;
        bad.non_finite = r.non_finite;
        for (auto& h : bad.hist) h.assign(dot_hist_bins, 0.f);
        return bad;
    }
    const std::int64_t n = static_cast<std::int64_t>(r.refs.size());
    r.points = n;
    const auto X = [&](std::int64_t p) -> double& { return r.xyz[static_cast<std::size_t>(p * 3)]; };
    const auto Y = [&](std::int64_t p) -> double& { return r.xyz[static_cast<std::size_t>(p * 3 + 1)]; };
    const auto Z = [&](std::int64_t p) -> double& { return r.xyz[static_cast<std::size_t>(p * 3 + 2)]; };
    auto& L = r.limits;
    if (kind1) {
        if (in.x_by_order)
            for (std::int64_t p = 0; p < n; ++p) X(p) = static_cast<double>(p) / static_cast<double>(n) - 0.5;
        minmax(r.xyz, 0, n, L[0], L[1]);
        minmax(r.xyz, 1, n, L[2], L[3]);
        for (std::int64_t p = 0; p < n; ++p) {
            double& x = X(p);
            double& y = Y(p);
            if (in.scale_mode == 1) {
                x = unit(x, L[0], L[1]);
                y = unit(y, L[2], L[3]);
            } else if (in.scale_mode == 2) {
                x = unit(x, in.user_limits[0], in.user_limits[1]);
                y = unit(y, in.user_limits[2], in.user_limits[3]);
            } else {
                x *= 0.5;
                y *= 0.5;
            }
            if (!in.two_d) {
                y = x;
                x = (static_cast<double>(p) / static_cast<double>(n) - 0.5) * 2.0;
            }
        }
        if (!in.two_d) L[2] = L[0], L[3] = L[1];
        colour_points(in, r, cvals, res);
        return r;
    }
    minmax(r.xyz, 0, n, L[0], L[1]);
    minmax(r.xyz, 1, n, L[2], L[3]);
    minmax(r.xyz, 2, n, L[4], L[5]);
    if (radius_mode && n > 0) {
        L[4] = *std::min_element(r.radius.begin(), r.radius.end());
        L[5] = *std::max_element(r.radius.begin(), r.radius.end());
    }
    if (polar) {
        L[2] = -1, L[3] = 1;
        if (!in.polar_radius) L[4] = -1, L[5] = 1;
    }
    if (!in.polar_radius) {
        for (std::int64_t p = 0; p < n; ++p) {
            count_hist(r.hist[0], X(p), L[0], L[1], res);
            count_hist(r.hist[1], Y(p), L[2], L[3], res);
            count_hist(r.hist[2], Z(p), L[4], L[5], res);
        }
        for (int a = 0; a < 3; ++a) hist_extremes(r.hist[static_cast<std::size_t>(a)], res, r.hist_min[static_cast<std::size_t>(a)], r.hist_max[static_cast<std::size_t>(a)]);
    }
    const auto& U = in.user_limits;
    for (std::int64_t p = 0; p < n; ++p) {
        double& x = X(p);
        double& y = Y(p);
        double& z = Z(p);
        if (in.scale_mode == 2) {
            x = unit(x, U[0], U[1]);
            y = unit(y, U[2], U[3]);
            z = unit(z, U[4], U[5]);
            continue;
        }
        if (in.scale_mode == 1) {
            x = unit(x, L[0], L[1]) * in.data_zoom;
            if (!radius_mode) {
                y = unit(y, L[2], L[3]);
                z = unit(z, L[4], L[5]);
            }
        } else if (radius_mode) {
            x *= in.data_zoom;
        } else {
            x *= 0.5, y *= 0.5, z *= 0.5;
        }
        if (radius_mode && L[5] != L[4]) {
            const double s = (static_cast<double>(r.radius[static_cast<std::size_t>(p)]) - L[4]) * 0.5 / (L[5] - L[4]);
            const double f = (in.polar_radius_inverted ? s + 0.5 : 1.0 - s) * 0.5;
            y *= f;
            z *= f;
        }
    }
    if (!in.pitch_deg.empty()) {
        for (std::int64_t p = 0; p < n; ++p) {
            double a = at(in.pitch_deg, r.refs[static_cast<std::size_t>(p)]) * deg;
            if (in.pitch_negate) a = -a;
            const double x = X(p), z = Z(p);
            X(p) = x * std::cos(a) - z * std::sin(a);
            Z(p) = x * std::sin(a) + z * std::cos(a);
        }
    }
    if (in.centroid) {
        r.has_centroid = true;
        for (std::int64_t p = 0; p < n; ++p)
            for (int a = 0; a < 3; ++a) r.centroid[static_cast<std::size_t>(a)] += r.xyz[static_cast<std::size_t>(p * 3 + a)];
        if (n > 0)
            for (auto& c : r.centroid) c /= static_cast<double>(n);
    }
    colour_points(in, r, cvals, res);
    return r;
}

}  // namespace vekt

namespace vekt {

DotHistBars dot_hist_bars(const DotPlotResult& r, const std::array<double, 6>& extent, int resolution,
                          std::span<const double> colour_map, bool colour_histogram) {
    DotHistBars bars;
    const int res = std::clamp(resolution, 1, dot_hist_bins);
    if (r.points <= 0) return bars;
    constexpr double length = 0.3;
    const auto bar = [&](const double a[3], const double b[3], const float rgb[3]) {
        bars.ends.insert(bars.ends.end(), {a[0], a[1], a[2], b[0], b[1], b[2]});
        for (int e = 0; e < 2; ++e) bars.colours.insert(bars.colours.end(), {rgb[0], rgb[1], rgb[2], 1.f});
    };
    const double x0 = extent[0], x1 = extent[1], y0 = extent[2], y1 = extent[3], z0 = extent[4], z1 = extent[5];
    const auto along = [&](double lo, double hi, int j) { return lo + (hi - lo) * (j + 0.5) / res; };
    const float axis_rgb[3][3] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}};
    for (int a = 0; a < 4; ++a) {
        if (a == 3 && !colour_histogram) break;
        const std::vector<float>& h = r.hist[static_cast<std::size_t>(a)];
        if (h.size() < static_cast<std::size_t>(res)) continue;
        const float peak = *std::max_element(h.begin(), h.begin() + res);
        if (!(peak > 0.f)) continue;
        if (a < 3 && !(extent[static_cast<std::size_t>(2 * a + 1)] > extent[static_cast<std::size_t>(2 * a)])) continue;
        for (int j = 0; j < res; ++j) {
            const double len = length * h[static_cast<std::size_t>(j)] / peak;
            if (len <= 0.0) continue;
            double from[3], to[3];
            switch (a) {
                case 0: from[0] = to[0] = along(x0, x1, j), from[1] = y0, to[1] = y0 - len, from[2] = to[2] = z0; break;
                case 1: from[1] = to[1] = along(y0, y1, j), from[0] = x0, to[0] = x0 - len, from[2] = to[2] = z0; break;
                case 2: from[2] = to[2] = along(z0, z1, j), from[0] = x0, to[0] = x0 - len, from[1] = to[1] = y0; break;
                default: from[1] = to[1] = along(y0, y1, j), from[0] = x1, to[0] = x1 + len, from[2] = to[2] = z0; break;
            }
            float rgb[3];
            if (a < 3) std::copy_n(axis_rgb[a], 3, rgb);
            else colour_map_entry(colour_map, res > 1 ? static_cast<double>(j) / (res - 1) : 0.0, rgb);
            bar(from, to, rgb);
        }
    }
    return bars;
}

}  // namespace vekt
