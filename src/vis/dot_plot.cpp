/*
 * Turns channel samples into coloured plot points and histograms, and histograms into bar
 * segments. build_dot_plot filters the samples, forms coordinates, gathers ranges in the same
 * pass, then scales the points and colours them last. Its per-point arrays stay parallel, and refs
 * leads from a point back to its sample. Ranges and axis histograms describe values before
 * scaling, so they must be taken before the coordinates are overwritten. dot_hist_bars works
 * afterwards from the finished result and should get the same resolution.
 */
#include "vis/dot_plot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace vekt {

// Covers all bits from the highest set bit of the address downwards. Address 5 (binary 101) gives
// mask 7, so cascade value 13 (1101) matches it and 3 (011) does not. Address 0 gives mask 0,
// which lets everything through.
std::uint64_t cascade_filter_mask(std::uint64_t address) {
    if (address == 0) return 0;
    const int n = 63 - std::countl_zero(address);
    // Bit 63 is handled apart because a shift by 64 is undefined for a 64-bit value.
    return n >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n + 1)) - 1;
}

// n / 2 is an integer division. Four samples give -1, -0.5, 0, 0.5, and five give -0.8 to 0.8 with
// the middle one at 0.
double range_position(std::int64_t i, std::int64_t n) {
    if (n <= 0) return 0.0;
    return (static_cast<double>(i - n / 2) / static_cast<double>(n)) * 2.0;
}

// Passing an earlier result as h continues the digest over another buffer; with n = 0 h comes back
// unchanged. The order of the bytes matters, and the product wraps modulo 2^64.
std::uint64_t digest_bytes(const void* data, std::size_t n, std::uint64_t h) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

void colour_map_entry(std::span<const double> map, double p, float rgb[3]) {
    // Written as a negated range test so that NaN also falls back to entry 0.
    if (!(p >= 0.0 && p <= 1.0)) p = 0.0;
    // The position is truncated, not rounded: 0.5 gives entry 499, and only 1.0 reaches entry 999.
    const std::size_t e = static_cast<std::size_t>(p * 999.0);
    if (map.size() < (e + 1) * 3) {
        rgb[0] = rgb[1] = rgb[2] = 1.f;
        return;
    }
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<float>(map[e * 3 + static_cast<std::size_t>(c)]);
}

namespace {

// Reading past the end gives 0, so short channels need no padding. There is no check for a
// negative index.
double at(std::span<const double> s, std::int64_t i) {
    return i < static_cast<std::int64_t>(s.size()) ? s[static_cast<std::size_t>(i)] : 0.0;
}
std::int32_t at(std::span<const std::int32_t> s, std::int64_t i) {
    return i < static_cast<std::int64_t>(s.size()) ? s[static_cast<std::size_t>(i)] : 0;
}

// A sample must pass each active test. Samples beyond the end of sky_keep are kept, whereas
// missing marked or cascade values count as 0.
bool passes(const DotPlotInputs& in, std::int64_t i, std::uint64_t mask) {
    if (!in.sky_keep.empty() && i < static_cast<std::int64_t>(in.sky_keep.size()) && in.sky_keep[static_cast<std::size_t>(i)] == 0)
        return false;
    if (in.marked_filter > 0) {
        const std::int32_t m = at(in.marked, i);
        // A filter of 10 or more accepts any sample with a positive mark; 1 .. 9 accept that exact
        // mark.
        if (in.marked_filter >= 10 ? m <= 0 : m != in.marked_filter) return false;
    }
    if (in.kind != VisKind::DotPlot2d && in.cascade_filter) {
        // The step through an unsigned 32-bit type keeps a negative value from spreading its sign
        // into the upper 32 bits, which would disturb the comparison with a longer address.
        const auto c = static_cast<std::uint64_t>(static_cast<std::uint32_t>(at(in.cascade, i)));
        if ((c & mask) != in.cascade_address) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> range_sample_filter(std::span<const std::int32_t> marked, int marked_filter,
                                              std::span<const std::int32_t> cascade, bool cascade_filter,
                                              std::uint64_t cascade_address, std::span<const std::uint8_t> sky_keep) {
    std::vector<std::uint8_t> use;
    // An empty result means that no filter is set, so callers must not read it as nothing passing.
    if (marked_filter <= 0 && !cascade_filter && sky_keep.empty()) return use;
    DotPlotInputs in;
    in.sky_keep = sky_keep;
    // passes ignores the cascade filter for the 2D kind, so the 3D kind is set to have it applied.
    in.kind = VisKind::DotPlot3d;
    in.marked = marked;
    in.marked_filter = marked_filter;
    in.cascade = cascade;
    in.cascade_filter = cascade_filter;
    in.cascade_address = cascade_address;
    const std::uint64_t mask = cascade_filter_mask(cascade_address);
    // The length of marked decides how many flags are returned.
    use.resize(marked.size());
    for (std::size_t i = 0; i < use.size(); ++i) use[i] = passes(in, static_cast<std::int64_t>(i), mask) ? 1 : 0;
    return use;
}

namespace {

// Scaled value in modes 1 and 2: (v - lo) / (hi - lo) - 0.5, 0 for a zero range.
double unit(double v, double lo, double hi) { return hi == lo ? 0.0 : (v - lo) / (hi - lo) - 0.5; }

void minmax(const std::vector<double>& xyz, int axis, std::int64_t n, double& lo, double& hi) {
    // With no points both limits stay 0; otherwise the first point seeds both.
    lo = 0, hi = 0;
    for (std::int64_t p = 0; p < n; ++p) {
        const double v = xyz[static_cast<std::size_t>(p * 3 + axis)];
        if (p == 0 || v < lo) lo = v;
        if (p == 0 || v > hi) hi = v;
    }
}

void hist_extremes(const std::vector<float>& h, int res, float& lo, float& hi) {
    // Needs at least one bin. Bins from res upwards are not looked at, so their zeros do not pull
    // the minimum down.
    lo = h[0], hi = h[0];
    for (int b = 1; b < res; ++b) {
        lo = std::min(lo, h[static_cast<std::size_t>(b)]);
        hi = std::max(hi, h[static_cast<std::size_t>(b)]);
    }
}

// The colour map as floats: 1000 entries of red, green, blue, each entry's components as
// colour_map_entry gives them (white past the end of a short map).
struct FloatMap {
    // Converted once per plot, so the loop over the points only copies three floats.
    std::vector<float> rgb = std::vector<float>(3000);
    explicit FloatMap(std::span<const double> map) {
        for (std::size_t e = 0; e < 1000; ++e)
            for (std::size_t c = 0; c < 3; ++c) rgb[e * 3 + c] = map.size() < (e + 1) * 3 ? 1.f : static_cast<float>(map[e * 3 + c]);
    }
    // Entry integer part of (p x 999); p outside 0..1 counts as 0.
    const float* entry(double p) const {
        if (!(p >= 0.0 && p <= 1.0)) p = 0.0;
        return &rgb[static_cast<std::size_t>(p * 999.0) * 3];
    }
};

// `lo`, `hi`: the smallest and largest colour value of the points (any when there is none).
void colour_points(const DotPlotInputs& in, DotPlotResult& r, const std::vector<double>& cvals, int res, double cmin, double cmax) {
    const std::int64_t n = r.points;
    r.rgba.resize(static_cast<std::size_t>(n * 4));
    float* o = r.rgba.data();
    const float alpha = in.alpha;
    if (!in.colour_by_channel) {
        float rgb[3];
        double p = in.mono_colour / 1000.0;
        // A single colour outside 0 .. 1000 falls back to entry 0 of the map.
        if (p < 0.0 || p > 1.0) p = 0.0;
        colour_map_entry(in.colour_map, p, rgb);
        for (std::int64_t q = 0; q < n; ++q, o += 4) o[0] = rgb[0], o[1] = rgb[1], o[2] = rgb[2], o[3] = alpha;
        return;
    }
    // The unit range wins over a locked range, and both win over the data's own range. With no
    // points the range stays 0 .. 1, since cmin and cmax are still infinite then.
    double lo = 0, hi = 1;
    if (in.colour_unit_range) {
        lo = 0, hi = 1;
    } else if (in.colour_locked) {
        lo = in.user_colour_min, hi = in.user_colour_max;
    } else if (n > 0) {
        lo = cmin, hi = cmax;
    }
    // A locked range is not reported back as the colour range of the result.
    if (!in.colour_locked) r.colour_min = lo, r.colour_max = hi;
    const bool by_event = in.colour_by_marked_event && !in.colour_locked;
    // hi > lo also protects the division by span in the bin index.
    const bool counting = in.kind != VisKind::DotPlot2d && !in.colour_locked && hi > lo;
    const double span = hi - lo;
    const bool flat = hi == lo;
    float* h = r.hist[3].data();
    const FloatMap map(in.colour_map);
    const double* v = cvals.data();
    for (std::int64_t q = 0; q < n; ++q, o += 4) {
        const double c = v[q];
        if (by_event) {
            const auto e = static_cast<std::int64_t>(c);
            // Event numbers start at 1 and take three components each: event 2 needs six values
            // and reads indices 3 .. 5. Unknown events and 0 are drawn black.
            const bool known = e > 0 && static_cast<std::size_t>(e * 3) <= in.marked_colours.size();
            for (int k = 0; k < 3; ++k)
                o[k] = known ? in.marked_colours[static_cast<std::size_t>((e - 1) * 3 + k)] / 255.f : 0.f;
        } else {
            // The factor keeps the highest value just below 1, so it takes entry 998, as 0.999 x
            // 999 truncates to that. A flat range uses t = 1 and entry 999. Values outside a
            // locked or unit range are clamped to its ends.
            double t = flat ? 1.0 : (c - lo) / span * 0.999;
            t = std::clamp(t, 0.0, 1.0);
            const float* m = map.entry(t);
            o[0] = m[0], o[1] = m[1], o[2] = m[2];
        }
        o[3] = alpha;
        // Scaling by res - 1 puts only hi and above in the last bin: with 10 bins over 0 .. 1, 0.5
        // goes to bin 4 and 1 to bin 9. The clamp collects values outside a unit range in the end
        // bins.
        if (counting) h[std::clamp(static_cast<int>((c - lo) / span * (res - 1)), 0, res - 1)] += 1.f;
    }
    if (in.kind != VisKind::DotPlot2d && !in.colour_locked) hist_extremes(r.hist[3], res, r.colour_hist_min, r.colour_hist_max);
}

// An input read as a plain array of S values: a span shorter than S reads 0 past its end (its
// values copied into `store`); an empty span is null.
const double* whole(std::span<const double> s, std::int64_t S, std::vector<double>& store) {
    if (s.empty()) return nullptr;
    if (static_cast<std::int64_t>(s.size()) >= S) return s.data();
    store.assign(static_cast<std::size_t>(S), 0.0);
    std::copy(s.begin(), s.end(), store.begin());
    return store.data();
}

}  // namespace

DotPlotResult build_dot_plot(const DotPlotInputs& in) {
    DotPlotResult r;
    // The histograms hold dot_hist_bins bins, so this clamp keeps each bin index inside them.
    const int res = std::clamp(in.resolution, 1, dot_hist_bins);
    for (auto& h : r.hist) h.assign(dot_hist_bins, 0.f);
    const bool kind1 = in.kind == VisKind::DotPlot2d;
    // Headings switch the plot to polar form, in which y and z become a direction and the z
    // channel serves as the radius. The 2D kind ignores them.
    const bool polar = !kind1 && !in.heading_deg.empty();
    const bool radius_mode = polar && in.polar_radius;
    const bool subtracting = !kind1 && (!in.x.smoothed.empty() || !in.y.smoothed.empty() || !in.z.smoothed.empty());
    const std::uint64_t mask = cascade_filter_mask(in.cascade_address);
    const bool filtering = in.marked_filter > 0 || (!kind1 && in.cascade_filter) || !in.sky_keep.empty();
    const std::int64_t S = std::max<std::int64_t>(in.samples, 0);
    const auto Su = static_cast<std::size_t>(S);
    // One buffer per channel, kept for the whole function because the pointers below may refer to
    // them.
    std::vector<double> store[10];
    const double* xv = whole(in.x.values, S, store[0]);
    const double* yv = whole(in.y.values, S, store[1]);
    const double* zv = whole(in.z.values, S, store[2]);
    const double* xs = whole(in.x.smoothed, S, store[3]);
    const double* ys = whole(in.y.smoothed, S, store[4]);
    const double* zs = whole(in.z.smoothed, S, store[5]);
    const double* depth = whole(in.depth_rate, S, store[6]);
    const double* heading = whole(in.heading_deg, S, store[7]);
    const double* colour = whole(in.colour, S, store[8]);
    const bool need_colour = in.colour_by_channel;
    const bool weighting = !kind1 && in.depth_weighting;
    // Raw y is left out in polar form, where the heading replaces that channel. Raw z stays, as it
    // still supplies the radius.
    const bool raw_x = !kind1 && in.x.table, raw_y = !kind1 && in.y.table && !polar, raw_z = !kind1 && in.z.table;
    r.xyz.reserve(Su * 3);
    r.refs.reserve(Su);
    r.radius.reserve(Su);
    if (raw_x) r.raw_x.reserve(Su);
    if (raw_y) r.raw_y.reserve(Su);
    if (raw_z) r.raw_z.reserve(Su);
    if (subtracting) r.raw_samples.reserve(Su);
    std::vector<double> cvals;
    cvals.reserve(Su);
    constexpr double deg = std::numbers::pi / 180.0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The infinite starting values let the first point set each range; with no points they are
    // replaced by 0 further down.
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf}, cmin = inf, cmax = -inf;
    for (std::int64_t i = 0; i < S; ++i) {
        // Rejected samples leave before the finite check, so a NaN in one of them does not spoil
        // the plot.
        if (filtering && !passes(in, i, mask)) continue;
        // With weighting on but no depth rate the weight is 0, and the channels collapse to 0.
        const double w = weighting ? (depth != nullptr ? depth[i] : 0.0) * in.depth_rate_factor : 1.0;
        const auto coord = [&](const double* values, const double* smoothed) {
            if (values == nullptr) return 0.0;
            double v = values[i];
            if (kind1) return v;
            // The smoothed value is removed before weighting: value 5, smoothed 3, depth rate 4
            // and factor 0.5 give (5 - 3) x 2 = 4.
            if (smoothed != nullptr) v -= smoothed[i];
            return v * w;
        };
        double x = coord(xv, xs), y = coord(yv, ys), z = kind1 ? 0.0 : coord(zv, zs);
        // Saved before the polar branch overwrites z with the sine of the heading.
        const double rad = z;
        if (polar) {
            const double h = heading[i] * deg;
            y = std::cos(h);
            z = std::sin(h);
        }
        const double c = need_colour && colour != nullptr ? colour[i] : 0.0;
        // rad and w are tested on their own because a bad radius is hidden once z is replaced, and
        // a bad weight is hidden where a channel is absent and reads 0.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(rad) || !std::isfinite(w) ||
            !std::isfinite(c)) {
            ++r.non_finite;
            continue;
        }
        r.xyz.push_back(x);
        r.xyz.push_back(y);
        r.xyz.push_back(z);
        r.refs.push_back(static_cast<std::int32_t>(i));
        r.radius.push_back(static_cast<float>(rad));
        cvals.push_back(c);
        if (raw_x) r.raw_x.push_back(static_cast<float>(xv != nullptr ? xv[i] : 0.0));
        if (raw_y) r.raw_y.push_back(static_cast<float>(yv != nullptr ? yv[i] : 0.0));
        if (raw_z) r.raw_z.push_back(static_cast<float>(zv != nullptr ? zv[i] : 0.0));
        if (subtracting) r.raw_samples.push_back(static_cast<std::int32_t>(i));
        lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
        lo[2] = std::min(lo[2], z), hi[2] = std::max(hi[2], z);
        cmin = std::min(cmin, c), cmax = std::max(cmax, c);
    }
    // One non-finite sample discards the plot. The loop still ran to the end so that the count is
    // complete, and the histograms are returned zeroed at full size.
    if (r.non_finite > 0) {
        DotPlotResult bad;
        bad.non_finite = r.non_finite;
        for (auto& h : bad.hist) h.assign(dot_hist_bins, 0.f);
        return bad;
    }
    const std::int64_t n = static_cast<std::int64_t>(r.refs.size());
    r.points = n;
    double* P = r.xyz.data();
    auto& L = r.limits;
    if (kind1) {
        // Order positions replace x before the limits are taken, so the limits describe them: four
        // points give -0.5, -0.25, 0, 0.25. This is also why the ranges gathered in the loop are
        // not used for this kind.
        if (in.x_by_order)
            for (std::int64_t p = 0; p < n; ++p) P[p * 3] = static_cast<double>(p) / static_cast<double>(n) - 0.5;
        minmax(r.xyz, 0, n, L[0], L[1]);
        minmax(r.xyz, 1, n, L[2], L[3]);
        for (std::int64_t p = 0; p < n; ++p) {
            double& x = P[p * 3];
            double& y = P[p * 3 + 1];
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
            // A single channel is plotted against its order: the scaled x moves to y first, then x
            // becomes the position, -1, -0.5, 0, 0.5 for four points.
            if (!in.two_d) {
                y = x;
                x = (static_cast<double>(p) / static_cast<double>(n) - 0.5) * 2.0;
            }
        }
        // The plotted y came from the x channel, so the y limits have to be that channel's.
        if (!in.two_d) L[2] = L[0], L[3] = L[1];
        colour_points(in, r, cvals, res, cmin, cmax);
        return r;
    }
    for (std::size_t a = 0; a < 3; ++a) {
        L[2 * a] = n > 0 ? lo[a] : 0.0;
        L[2 * a + 1] = n > 0 ? hi[a] : 0.0;
    }
    // In radius mode the z limits hold the range of the radius, not of the sine stored in z.
    if (radius_mode && n > 0) {
        L[4] = *std::min_element(r.radius.begin(), r.radius.end());
        L[5] = *std::max_element(r.radius.begin(), r.radius.end());
    }
    if (polar) {
        // Cosine and sine get their full range as limits, so a few headings close together are not
        // stretched to fill the axis.
        L[2] = -1, L[3] = 1;
        if (!in.polar_radius) L[4] = -1, L[5] = 1;
    }
    // The axis histograms count the values before scaling; each point is counted, then scaled.
    const bool counting = !in.polar_radius;
    // An axis without extent is not counted, which avoids dividing by a zero span; its bins stay
    // 0.
    const bool count_axis[3] = {L[1] > L[0], L[3] > L[2], L[5] > L[4]};
    const double span[3] = {L[1] - L[0], L[3] - L[2], L[5] - L[4]};
    float* H[3] = {r.hist[0].data(), r.hist[1].data(), r.hist[2].data()};
    const auto& U = in.user_limits;
    const bool radius_scaled = radius_mode && L[5] != L[4];
    const float* radius = r.radius.data();
    for (std::int64_t p = 0; p < n; ++p) {
        double& x = P[p * 3];
        double& y = P[p * 3 + 1];
        double& z = P[p * 3 + 2];
        if (counting) {
            // Copied before scaling, because the limits used for the bins are in unscaled values.
            const double v[3] = {x, y, z};
            for (std::size_t a = 0; a < 3; ++a)
                if (count_axis[a]) H[a][std::clamp(static_cast<int>((v[a] - L[2 * a]) / span[a] * (res - 1)), 0, res - 1)] += 1.f;
        }
        // User limits replace the zoom, the halving and the radius scaling, so the rest of the
        // loop body is skipped.
        if (in.scale_mode == 2) {
            x = unit(x, U[0], U[1]);
            y = unit(y, U[2], U[3]);
            z = unit(z, U[4], U[5]);
            continue;
        }
        if (in.scale_mode == 1) {
            x = unit(x, L[0], L[1]) * in.data_zoom;
            // In radius mode y and z must stay cosine and sine here, since the radius factor below
            // is applied to them.
            if (!radius_mode) {
                y = unit(y, L[2], L[3]);
                z = unit(z, L[4], L[5]);
            }
        } else if (radius_mode) {
            x *= in.data_zoom;
        } else {
            x *= 0.5, y *= 0.5, z *= 0.5;
        }
        if (radius_scaled) {
            // s runs from 0 at the smallest radius to 0.5 at the largest. For radii 0 .. 20,
            // radius 20 gives f = 0.5 when inverted and 0.25 otherwise, and radius 0 gives the
            // reverse, so points stay clear of the centre.
            const double s = (static_cast<double>(radius[p]) - L[4]) * 0.5 / (L[5] - L[4]);
            const double f = (in.polar_radius_inverted ? s + 0.5 : 1.0 - s) * 0.5;
            y *= f;
            z *= f;
        }
    }
    if (counting)
        for (int a = 0; a < 3; ++a) hist_extremes(r.hist[static_cast<std::size_t>(a)], res, r.hist_min[static_cast<std::size_t>(a)], r.hist_max[static_cast<std::size_t>(a)]);
    if (!in.pitch_deg.empty()) {
        for (std::int64_t p = 0; p < n; ++p) {
            // Points are fewer than samples after filtering, so pitch is looked up through refs.
            // Samples past the end of the pitch channel read 0 and are not turned.
            double a = at(in.pitch_deg, r.refs[static_cast<std::size_t>(p)]) * deg;
            if (in.pitch_negate) a = -a;
            // Both old coordinates are read before either is written. The turn is in the x-z
            // plane: 90 degrees moves (1, 0) to (0, 1).
            const double x = P[p * 3], z = P[p * 3 + 2];
            P[p * 3] = x * std::cos(a) - z * std::sin(a);
            P[p * 3 + 2] = x * std::sin(a) + z * std::cos(a);
        }
    }
    if (in.centroid) {
        r.has_centroid = true;
        // Summed after scaling and pitch, so the centroid lies among the points as drawn. With no
        // points the division is skipped.
        for (std::int64_t p = 0; p < n; ++p)
            for (int a = 0; a < 3; ++a) r.centroid[static_cast<std::size_t>(a)] += P[p * 3 + a];
        if (n > 0)
            for (auto& c : r.centroid) c /= static_cast<double>(n);
    }
    colour_points(in, r, cvals, res, cmin, cmax);
    return r;
}

}  // namespace vekt

namespace vekt {

// Builds two ends and two RGBA colours per non-empty bin, placed along the edges of the box in
// extent. A resolution below the one used for counting would spread only the first bins over the
// full edge.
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
    // Bars sit at bin centres: bin 1 of 4 over 0 .. 1 is at 0.375.
    const auto along = [&](double lo, double hi, int j) { return lo + (hi - lo) * (j + 0.5) / res; };
    const float axis_rgb[3][3] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}};
    for (int a = 0; a < 4; ++a) {
        if (a == 3 && !colour_histogram) break;
        const std::vector<float>& h = r.hist[static_cast<std::size_t>(a)];
        if (h.size() < static_cast<std::size_t>(res)) continue;
        // Each histogram is scaled by its own peak, so its tallest bar is 0.3 long and heights
        // cannot be compared between axes.
        const float peak = *std::max_element(h.begin(), h.begin() + res);
        // Skips an empty histogram, whose peak of 0 would be a divisor below.
        if (!(peak > 0.f)) continue;
        if (a < 3 && !(extent[static_cast<std::size_t>(2 * a + 1)] > extent[static_cast<std::size_t>(2 * a)])) continue;
        for (int j = 0; j < res; ++j) {
            const double len = length * h[static_cast<std::size_t>(j)] / peak;
            if (len <= 0.0) continue;
            double from[3], to[3];
            // Bars point out of the box: those for x run towards -y, those for y and z towards -x.
            // The colour bars stand on the opposite side at x1 and run towards +x, spread along
            // the y edge.
            switch (a) {
                case 0: from[0] = to[0] = along(x0, x1, j), from[1] = y0, to[1] = y0 - len, from[2] = to[2] = z0; break;
                case 1: from[1] = to[1] = along(y0, y1, j), from[0] = x0, to[0] = x0 - len, from[2] = to[2] = z0; break;
                case 2: from[2] = to[2] = along(z0, z1, j), from[0] = x0, to[0] = x0 - len, from[1] = to[1] = y0; break;
                default: from[1] = to[1] = along(y0, y1, j), from[0] = x1, to[0] = x1 + len, from[2] = to[2] = z0; break;
            }
            // Colour bars take the map colour at j / (res - 1), so the first and last bins show
            // the ends of the map. A single bin uses position 0, which avoids dividing by zero.
            float rgb[3];
            if (a < 3) std::copy_n(axis_rgb[a], 3, rgb);
            else colour_map_entry(colour_map, res > 1 ? static_cast<double>(j) / (res - 1) : 0.0, rgb);
            bar(from, to, rgb);
        }
    }
    return bars;
}

}  // namespace vekt
