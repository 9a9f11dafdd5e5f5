/*
 * Turns magnetometer samples into point clouds, fits spheres and ellipsoids to them, and bins
 * acceleration directions into urchin histograms. mag_point_cloud scales samples to the units that
 * fit_mag_ellipsoid takes, and corrected_cloud applies the fit. fit_sphere serves
 * sub_sphere_offsets, which fits one block of samples at a time. For urchins, the directions from
 * urchin_facets go into build_urchins, whose histograms feed urchin_spines and urchin_file_text.
 * Functions hold no shared state, and failures come back as messages or empty results.
 */
#include "vis/mag_ellipsoid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace vekt {

namespace {

double length(const Vec3& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

bool finite(const Vec3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

bool all_finite(std::span<const Vec3> points) {
    return std::all_of(points.begin(), points.end(), [](const Vec3& p) { return finite(p); });
}

// Solves the n x n system a x = b (row-major, modified in place) by elimination with partial
// pivoting. False when a pivot falls below `tiny` times the largest entry of `a`.
bool solve(std::vector<double>& a, std::vector<double>& b, int n) {
    double scale = 0;
    for (double v : a) scale = std::max(scale, std::abs(v));
    if (!(scale > 0)) return false;
    const double tiny = 1e-12 * scale;
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[static_cast<std::size_t>(r * n + c)]) > std::abs(a[static_cast<std::size_t>(pivot * n + c)])) pivot = r;
        // Because tiny follows the size of the entries, the test does not depend on the units of
        // the system. The negated form also refuses a pivot that is not a number.
        if (!(std::abs(a[static_cast<std::size_t>(pivot * n + c)]) > tiny)) return false;
        if (pivot != c) {
            for (int k = 0; k < n; ++k) std::swap(a[static_cast<std::size_t>(c * n + k)], a[static_cast<std::size_t>(pivot * n + k)]);
            std::swap(b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(pivot)]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = a[static_cast<std::size_t>(r * n + c)] / a[static_cast<std::size_t>(c * n + c)];
            // Starts at column c because the entries to its left are already eliminated in both
            // rows.
            for (int k = c; k < n; ++k) a[static_cast<std::size_t>(r * n + k)] -= f * a[static_cast<std::size_t>(c * n + k)];
            b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(c)];
        }
    }
    // Back substitution from the last row upwards: entries of b after r already hold solved values
    // when row r needs them.
    for (int r = n - 1; r >= 0; --r) {
        double s = b[static_cast<std::size_t>(r)];
        for (int k = r + 1; k < n; ++k) s -= a[static_cast<std::size_t>(r * n + k)] * b[static_cast<std::size_t>(k)];
        b[static_cast<std::size_t>(r)] = s / a[static_cast<std::size_t>(r * n + r)];
    }
    return true;
}

// The whole text has to be consumed, apart from trailing blanks and tabs: "0.5 " passes and "0.5m"
// does not. Infinite values are refused too, so a caller must look at ok before using the value.
double parse_number(const std::string& text, bool& ok) {
    const char* s = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    ok = end != s && end != nullptr && *end == '\0' && std::isfinite(v);
    return v;
}

}  // namespace

// Ranges include their start and exclude their end, may be given in either order, and are clipped
// to the shortest channel: with 100 samples, (120, 90) yields samples 90 to 99. Overlapping ranges
// add their shared samples again. missing is cleared first and stays empty when points were found.
MagPointCloud mag_point_cloud(const MagChannels& ch, std::span<const std::pair<std::int64_t, std::int64_t>> ranges,
                              std::string& missing) {
    MagPointCloud c;
    missing.clear();
    const std::int64_t n = static_cast<std::int64_t>(std::min({ch.x.size(), ch.y.size(), ch.z.size()}));
    if (n == 0) {
        missing = "No magnetometer data: the loaded split holds no magnetometer channels";
        return c;
    }
    std::size_t skipped = 0;
    for (const auto& [from, to] : ranges) {
        const std::int64_t a = std::clamp<std::int64_t>(std::min(from, to), 0, n);
        const std::int64_t b = std::clamp<std::int64_t>(std::max(from, to), 0, n);
        for (std::int64_t i = a; i < b; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const Vec3 p{(ch.x[k] - ch.offsets[0]) / 4096.0, (ch.y[k] - ch.offsets[1]) / 4096.0,
                         (ch.z[k] - ch.offsets[2]) / 4096.0};
            // Skipped samples leave no gap, so a point's index in the cloud need not match its
            // sample's index. points and lengths stay in step with each other.
            if (!finite(p)) {
                ++skipped;
                continue;
            }
            const double len = length(p);
            // Both tests for an empty cloud must run before the push below, since the first point
            // seeds the longest and the shortest length.
            if (c.points.empty() || len > c.max_length) {
                c.max_length = len;
                c.long_axis = p;
            }
            if (c.points.empty() || len < c.min_length) c.min_length = len;
            c.points.push_back(p);
            c.lengths.push_back(len);
        }
    }
    if (c.points.empty())
        missing = skipped > 0 ? "No magnetometer data: every sample of the range is not a number"
                              : "No magnetometer data: the range holds no samples";
    // Needs the final extremes, so it runs after all ranges are read.
    colour_cloud_by_length(c, 0, 100);
    return c;
}

// Can be called again with new settings, since it rebuilds the colours from the stored lengths.
// Both settings are percentages: a relative length of 0.6 with subtract 20 and amplify 150 gives
// (0.6 - 0.2) * 1.5 = 0.6 green.
void colour_cloud_by_length(MagPointCloud& cloud, double subtract, double amplify) {
    cloud.colours.assign(cloud.points.size(), {0, 0, 0, 1});
    const double span = cloud.max_length - cloud.min_length;
    for (std::size_t k = 0; k < cloud.points.size(); ++k) {
        // When all lengths are equal there is no span to divide by, and the relative length is
        // taken as 0.
        const double t = span > 0 ? (cloud.lengths[k] - cloud.min_length) / span : 0.0;
        const double g = std::clamp((t - subtract / 100) * amplify / 100, 0.0, 1.0);
        // std::clamp lets a NaN through, which can arise from settings that are not finite; such a
        // point is drawn black.
        cloud.colours[k] = {0, static_cast<float>(std::isfinite(g) ? g : 0.0), 0, 1};
    }
}

// Checks the input before fitting and returns with a message at the first problem. ok is set only
// at the very end, so a result without it may be partly filled.
MagEllipsoidFit fit_mag_ellipsoid(std::span<const Vec3> points) {
    MagEllipsoidFit f;
    if (points.size() < min_fit_points) {
        f.message = "At least " + std::to_string(min_fit_points) + " magnetometer points are needed to fit the ellipsoid (" +
                    std::to_string(points.size()) + " chosen)";
        return f;
    }
    if (!all_finite(points)) {
        f.message = "The magnetometer points hold values that are not numbers: the ellipsoid cannot be fitted";
        return f;
    }
    std::string error;
    f.correction = fit_ellipsoid(points, error);
    if (!f.correction.valid) {
        f.message = "The ellipsoid cannot be fitted: " + error +
                    " (the points must cover a sphere of magnetometer data, not a plane or a line)";
        return f;
    }
    // Brings the centre back to the raw units that mag_point_cloud divided by 4096, and truncates
    // towards zero: 0.1 becomes 409 and -0.1 becomes -409.
    for (std::size_t a = 0; a < 3; ++a) f.offsets[a] = static_cast<std::int32_t>(std::trunc(f.correction.centre[a] * 4096.0));
    double sum = 0, sum2 = 0, lo = 0, hi = 0;
    bool first = true;
    // corrected_cloud reads f.correction, so the fit has to be stored in f before this loop.
    for (const Vec3& p : corrected_cloud(f, points)) {
        const double r = length(p);
        sum += r;
        sum2 += r * r;
        lo = first ? r : std::min(lo, r);
        hi = first ? r : std::max(hi, r);
        first = false;
    }
    const double n = static_cast<double>(points.size());
    const double mean = sum / n;
    // Difference between longest and shortest corrected length, relative to their mean: 0.9, 1.0
    // and 1.1 give 0.2.
    f.corrected_norm_spread = mean > 0 ? (hi - lo) / mean : 0;
    // The sample variance of the corrected lengths, from their sum and sum of squares. For 0.9,
    // 1.0 and 1.1 that is (3.02 - 9 / 3) / 2 = 0.01.
    f.mean_mag_dist = (sum2 - sum * sum / n) / (n - 1);
    if (!std::isfinite(f.mean_mag_dist)) f.mean_mag_dist = 50;
    f.ok = true;
    return f;
}

// Subtracts the fitted centre from what apply_ellipsoid returns. There is one output per input, in
// the same order; fit_mag_ellipsoid relies on that count when it divides by points.size().
std::vector<Vec3> corrected_cloud(const MagEllipsoidFit& fit, std::span<const Vec3> points) {
    std::vector<Vec3> out;
    out.reserve(points.size());
    const Vec3& c = fit.correction.centre;
    for (const Vec3& p : points) {
        const Vec3 q = apply_ellipsoid(fit.correction, p);
        out.push_back({q[0] - c[0], q[1] - c[1], q[2] - c[2]});
    }
    return out;
}

// A value outside 0.1 to 5 is replaced, not clamped: "7" gives 0.3 and not 5.
double reference_sphere_radius(const std::string& text) {
    bool ok = false;
    const double v = parse_number(text, ok);
    return ok && v >= 0.1 && v <= 5.0 ? v : 0.3;
}

double mean_point_length(std::span<const Vec3> points) {
    if (points.empty()) return 0;
    double s = 0;
    for (const Vec3& p : points) s += length(p);
    return s / static_cast<double>(points.size());
}

// The first angle is measured from the x axis and the second turns around it. The centre is
// subtracted, as offsets are in mag_point_cloud, so the points surround its negative. Both loop
// limits are whole multiples of the step (51 and 102 steps), so rounding in the running sums
// decides whether a last ring is added; computing the angles by multiplication could change the
// number of points.
std::vector<Vec3> synthetic_sphere(double scale, const Vec3& centre) {
    std::vector<Vec3> out;
    const double r = 0.5 * scale;
    // Angles advance by repeated addition, as the sphere has always been laid out.
    for (double a = 0; a < 3.2028; a += 0.0628)
        for (double b = 0; b < 6.4056; b += 0.0628)
            out.push_back({r * std::cos(a) - centre[0], r * std::sin(a) * std::cos(b) - centre[1],
                           r * std::sin(a) * std::sin(b) - centre[2]});
    return out;
}

// A linear least-squares fit. Expanding |q - c|^2 = R^2 gives an equation linear in c and in d =
// R^2 - |c|^2, so one 4 x 4 system yields centre and radius without iteration. The four unknowns
// are why at least four points are required.
SphereFit fit_sphere(std::span<const Vec3> points) {
    SphereFit f;
    if (points.size() < 4) {
        f.message = "At least 4 magnetometer points are needed to fit a sphere (" + std::to_string(points.size()) + " chosen)";
        return f;
    }
    if (!all_finite(points)) {
        f.message = "The magnetometer points hold values that are not numbers: the sphere cannot be fitted";
        return f;
    }
    // Centred and scaled for conditioning: |q|^2 = 2 c.q + d with q = (p - m) / s.
    Vec3 m{};
    for (const Vec3& p : points)
        for (std::size_t a = 0; a < 3; ++a) m[a] += p[a];
    for (double& v : m) v /= static_cast<double>(points.size());
    double s = 0;
    // s is the largest distance from the mean, so the scaled points have length 1 at most and the
    // matrix entries stay of similar size.
    for (const Vec3& p : points) s = std::max(s, length({p[0] - m[0], p[1] - m[1], p[2] - m[2]}));
    if (!(s > 0)) {
        f.message = "The magnetometer points all lie at one place: no sphere can be fitted";
        return f;
    }
    // Accumulates the normal equations point by point, so the memory used does not grow with the
    // cloud.
    std::vector<double> ata(16, 0.0), atb(4, 0.0);
    for (const Vec3& p : points) {
        const double q[4] = {(p[0] - m[0]) / s, (p[1] - m[1]) / s, (p[2] - m[2]) / s, 1.0};
        const double rhs = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        const double row[4] = {2 * q[0], 2 * q[1], 2 * q[2], 1.0};
        for (int i = 0; i < 4; ++i) {
            atb[static_cast<std::size_t>(i)] += row[i] * rhs;
            for (int j = 0; j < 4; ++j) ata[static_cast<std::size_t>(i * 4 + j)] += row[i] * row[j];
        }
    }
    // For points on one plane the columns of the system depend on each other, which shows up as a
    // vanishing pivot.
    if (!solve(ata, atb, 4)) {
        f.message = "The magnetometer points lie on a plane or a line: no sphere can be fitted";
        return f;
    }
    // Recovers the squared radius as d + |c|^2. With c = (0.5, 0, 0) and d = 0.75 it is 1, so for
    // s = 2 the radius is 2 and the centre lies 1 from the mean along x.
    const double r2 = atb[3] + atb[0] * atb[0] + atb[1] * atb[1] + atb[2] * atb[2];
    if (!(r2 > 0) || !std::isfinite(r2)) {
        f.message = "The magnetometer points define no sphere";
        return f;
    }
    for (std::size_t a = 0; a < 3; ++a) f.centre[a] = m[a] + s * atb[a];
    f.radius = s * std::sqrt(r2);
    f.ok = true;
    return f;
}

// Lays unit vectors in rings around the y axis, spaced at least angle_deg apart along the polar
// angle. At 40 degrees n is 4, and the leftover 20 degrees are shared out to give a step of 45 and
// rings at 0, 45, 90, 135 and 180.
std::vector<Vec3> urchin_facets(double angle_deg) {
    std::vector<Vec3> out;
    if (!(angle_deg > 0 && angle_deg < 180)) return out;
    const double pi = std::numbers::pi;
    const double g = angle_deg * pi / 180;
    const int n = static_cast<int>(2 * pi / (2 * g));
    if (n <= 0) return out;
    const double polar_step = g + (pi - n * g) / n;
    // n steps reach the far pole: n + 1 rings. Each angle is a multiple of its step (not a running
    // sum), so that a ring on the equator is not shortened by rounding.
    for (int k = 0; k <= n; ++k) {
        const double p = k * polar_step;
        // The ring's circumference shrinks with the sine, and so does its number of facets. For 40
        // degrees the ring at 45 has 9 * 0.707, cut to 6.
        const int m = static_cast<int>((2 * pi / g) * std::sin(p));
        if (m <= 0) {
            // A pole: one facet.
            out.push_back({0, std::cos(p), 0});
            continue;
        }
        // Spreads the remainder evenly around the ring: six facets at 40 degrees leave 120, so the
        // step is 60.
        const double az_step = g + (2 * pi - m * g) / m;
        for (int j = 0; j * az_step < 2 * pi - g; ++j) {
            const double q = j * az_step;
            out.push_back({std::sin(p) * std::cos(q), std::cos(p), -std::sin(p) * std::sin(q)});
        }
    }
    return out;
}

// Returns a message and ok unset when the input cannot be used, before anything is allocated. The
// histograms are stored facet by facet, so bin b of facet f sits at f * bins + b, and the
// difference, sign and maximum arrays follow the same facet order.
Urchins build_urchins(std::span<const Vec3> facets, const UrchinInput& in) {
    Urchins u;
    if (facets.empty()) {
        u.message = "No urchin facets: the acceptance angle must lie between 0 and 180 degrees";
        return u;
    }
    if (!(in.max_amplitude > 0) || !std::isfinite(in.max_amplitude)) {
        u.message = "The urchin amplitude limit must be a number above 0";
        return u;
    }
    if (in.bins < 2) {
        u.message = "The urchins need at least 2 bins";
        return u;
    }
    const auto n = static_cast<std::int64_t>(in.acceleration.size());
    // Orders and clips a range to the samples. Its end is excluded, so the length is simply the
    // difference.
    auto clip = [n](std::pair<std::int64_t, std::int64_t> r) {
        return std::pair{std::clamp<std::int64_t>(std::min(r.first, r.second), 0, n),
                         std::clamp<std::int64_t>(std::max(r.first, r.second), 0, n)};
    };
    const auto r1 = clip(in.range1), r2 = clip(in.range2);
    const std::int64_t len1 = r1.second - r1.first, len2 = r2.second - r2.first;
    if (len1 < 1 || len2 < 1) {
        u.message = "Each urchin needs a range of at least one sample within the split";
        return u;
    }
    u.facets.assign(facets.begin(), facets.end());
    u.bins = in.bins;
    const std::size_t F = facets.size(), B = static_cast<std::size_t>(in.bins);
    u.hist1.assign(F * B, 0.0);
    u.hist2.assign(F * B, 0.0);
    u.diff.assign(F * B, 0.0);
    u.negative.assign(F * B, 0);
    // Directions are compared by their dot product, which exceeds this cosine when the angle is
    // smaller than the cone. That holds only for facets of unit length, as urchin_facets makes
    // them.
    const double cone = std::cos(in.cone_deg * std::numbers::pi / 180);
    // The separate magnitudes are used only if they cover all the samples; otherwise the length of
    // the acceleration vector takes their place.
    const bool own_magnitude = in.magnitude.size() >= in.acceleration.size();
    // Both urchins follow one rule, so that their difference compares like with like: facet by
    // facet, every sample not yet used whose direction lies within the cone counts into the bin
    // of its magnitude, and is used once that bin passes the saturation count.
    auto count = [&](std::pair<std::int64_t, std::int64_t> r, std::vector<double>& hist) {
        const auto len = static_cast<std::size_t>(r.second - r.first);
        std::vector<std::uint8_t> used(len, 0);
        std::vector<std::uint32_t> bin_of(len, 0);
        std::vector<Vec3> dir(len);
        for (std::size_t j = 0; j < len; ++j) {
            const std::size_t i = static_cast<std::size_t>(r.first) + j;
            const Vec3& a = in.acceleration[i];
            const double l = length(a);
            const double mag = own_magnitude ? in.magnitude[i] : l;
            // Zero vectors have no direction and would divide by zero below. Magnitudes at or
            // above the limit are dropped, which keeps the bin index inside the facet's row.
            if (!finite(a) || !(l > 0) || !std::isfinite(mag) || !(mag >= 0) || mag >= in.max_amplitude) {
                used[j] = 1;  // never counted
                continue;
            }
            dir[j] = {a[0] / l, a[1] / l, a[2] / l};
            // With 11 bins and a limit of 2, a magnitude of 0.5 gives 0.25 * 10 = 2.5 and goes to
            // bin 2.
            bin_of[j] = static_cast<std::uint32_t>(mag / in.max_amplitude * static_cast<double>(B - 1));
        }
        // Cones may overlap, so one sample can count for several facets. Because samples are used
        // up along the way, the order of facets and samples affects the counts.
        for (std::size_t f = 0; f < F; ++f) {
            const Vec3& d = facets[f];
            double* h = hist.data() + f * B;
            for (std::size_t j = 0; j < len; ++j) {
                if (used[j]) continue;
                // This u hides the Urchins result of the same name inside the loop.
                const Vec3& u = dir[j];
                if (u[0] * d[0] + u[1] * d[1] + u[2] * d[2] > cone) {
                    const double c = ++h[bin_of[j]];
                    // Only a sample that lands in a bin beyond the saturation count is retired;
                    // those that filled the bin stay available to later facets.
                    if (c > urchin_bin_saturation) used[j] = 1;
                }
            }
        }
    };
    count(r1, u.hist1);
    count(r2, u.hist2);
    // The urchin with fewer samples is scaled up to the longer one in either direction of the
    // difference. With 2000 and 1000 samples the ratio is 2, and bins of 10 and 6 give 10 - 12 =
    // -2, stored as 2 with the negative flag set.
    const double ratio = static_cast<double>(len1) / static_cast<double>(len2);
    for (std::size_t k = 0; k < F * B; ++k) {
        double d;
        if (in.first_minus_second)
            d = len1 > len2 ? u.hist1[k] - u.hist2[k] * ratio : u.hist1[k] * (1 / ratio) - u.hist2[k];
        else
            d = len2 > len1 ? u.hist2[k] - u.hist1[k] / ratio : u.hist2[k] * ratio - u.hist1[k];
        u.negative[k] = d < 0 ? 1 : 0;
        u.diff[k] = std::abs(d);
    }
    u.max1.assign(F, 0.0);
    u.max2.assign(F, 0.0);
    u.max_diff.assign(F, 0.0);
    for (std::size_t f = 0; f < F; ++f)
        for (std::size_t b = 0; b < B; ++b) {
            u.max1[f] = std::max(u.max1[f], u.hist1[f * B + b]);
            u.max2[f] = std::max(u.max2[f], u.hist2[f * B + b]);
            u.max_diff[f] = std::max(u.max_diff[f], u.diff[f * B + b]);
        }
    u.ok = true;
    return u;
}

// Returns two points per facet, the base on the unit sphere and the tip further out, so
// consecutive pairs form line segments. The result is empty if hist is too short for the facets
// and bins.
std::vector<Vec3> urchin_spines(std::span<const Vec3> facets, std::span<const double> hist, int bins, double length_scale) {
    std::vector<Vec3> out;
    if (bins < 1 || hist.size() < facets.size() * static_cast<std::size_t>(bins)) return out;
    const auto B = static_cast<std::size_t>(bins);
    std::vector<double> totals(facets.size(), 0.0);
    double top = 0;
    for (std::size_t f = 0; f < facets.size(); ++f) {
        for (std::size_t b = 0; b < B; ++b) totals[f] += hist[f * B + b];
        top = std::max(top, totals[f]);
    }
    for (std::size_t f = 0; f < facets.size(); ++f) {
        // Lengths are relative to the fullest facet: a total of 50 against a top of 200 with scale
        // 2 ends at 1.5. If all the bins are empty, the tip falls on the base.
        const double l = 1 + (top > 0 ? totals[f] / top : 0) * length_scale;
        const Vec3& d = facets[f];
        out.push_back(d);
        out.push_back({d[0] * l, d[1] * l, d[2] * l});
    }
    return out;
}

// Unlike the ranges above, both ends are included, so equal ends capture one point. Positions are
// clamped to the cloud: with 10 points, 12 to 20 captures only the last one.
CapturedPoints capture_points(std::span<const Vec3> points, std::int64_t from, std::int64_t to) {
    CapturedPoints c;
    if (points.empty()) return c;
    const auto last = static_cast<std::int64_t>(points.size()) - 1;
    const std::int64_t a = std::clamp<std::int64_t>(std::min(from, to), 0, last);
    const std::int64_t b = std::clamp<std::int64_t>(std::max(from, to), 0, last);
    for (std::int64_t i = a; i <= b; ++i) c.points.push_back(points[static_cast<std::size_t>(i)]);
    c.colours.assign(c.points.size(), {1, 1, 1, 1});
    return c;
}

// Text that parse_number refuses counts as 255, and numbers are clamped to 0..255 before scaling:
// "51" gives 0.2 and "300" gives 1. All captured points get the same opaque colour.
void set_captured_colour(CapturedPoints& c, const std::string& red, const std::string& green, const std::string& blue) {
    auto channel = [](const std::string& t) {
        bool ok = false;
        const double v = parse_number(t, ok);
        return (ok ? std::clamp(v, 0.0, 255.0) : 255.0) / 255.0;
    };
    const std::array<double, 4> colour{channel(red), channel(green), channel(blue), 1.0};
    c.colours.assign(c.points.size(), colour);
}

// Cuts the samples into consecutive blocks of size and fits a sphere to each selected one. A
// message can come together with results, since a failed block is left out and the rest are kept.
std::vector<SubSphereOffset> sub_sphere_offsets(std::span<const Vec3> raw_units, std::int64_t base, std::int64_t size,
                                                std::span<const std::uint8_t> selected, const Vec3& offsets,
                                                std::string& message) {
    std::vector<SubSphereOffset> out;
    message.clear();
    if (size < 4) {
        message = "Each magnetometer sub-sphere needs at least 4 samples";
        return out;
    }
    const auto n = static_cast<std::int64_t>(raw_units.size());
    std::string failed;
    for (std::int64_t k = 0; k * size < n; ++k) {
        const auto idx = static_cast<std::size_t>(k);
        // Blocks beyond the end of the selection list count as selected, so an empty list means
        // all of them.
        if (idx < selected.size() && selected[idx] == 0) continue;
        const std::int64_t from = k * size, to = std::min(n, from + size);
        // The last block may be cut short; with fewer than four samples it is passed over without
        // a message.
        if (to - from < 4) continue;
        const SphereFit s = fit_sphere(raw_units.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
        if (!s.ok) {
            failed += (failed.empty() ? "" : ", ") + std::to_string(k + 1);
            continue;
        }
        // The offset is placed at the middle of the block, counted from base: with base 1000, size
        // 100 and 250 samples, the third block covers 200 to 249 and lands at 1225.
        out.push_back({base + from + (to - from) / 2,
                       {offsets[0] - s.centre[0], offsets[1] - s.centre[1], offsets[2] - s.centre[2]}});
    }
    if (!failed.empty()) message = "No sphere could be fitted to the magnetometer sub-spheres " + failed + ": they are left out";
    return out;
}

// Picks about ten out of each hundred sub-spheres, evenly spread.
std::vector<std::uint8_t> default_sub_sphere_selection(std::int64_t count, std::int64_t samples, std::int64_t size) {
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), 0);
    if (flags.empty()) return flags;
    // A tenth of the number of whole sub-spheres, rounded down. With 10000 samples in blocks of
    // 100 it is 10, so a count of 100 gives a step of 10 and flags 0, 10, up to 90. Below ten
    // whole blocks it is 0, and just the first is selected, which also avoids dividing by zero.
    const std::int64_t divisor = size > 0 ? (samples / size) / 10 : 0;
    if (divisor == 0) {
        flags[0] = 1;
        return flags;
    }
    // A step of 0 would never end the loop, hence the lower bound of 1.
    const std::int64_t step = std::max<std::int64_t>(1, count / divisor);
    for (std::int64_t k = 0; k < count; k += step) flags[static_cast<std::size_t>(k)] = 1;
    return flags;
}

std::string urchin_file_text(const Urchins& u, long long start1, long long stop1, long long start2, long long stop2) {
    std::ostringstream o;
    o << "Urchin 1 start:," << start1 << ",stop:," << stop1 << "\n";
    o << "Urchin 2 start:," << start2 << ",stop:," << stop2 << "\n";
    // The stop positions are counted in: 100 to 199 is 100 samples. Equal lengths write no scaling
    // line.
    const long long p = stop1 - start1 + 1, q = stop2 - start2 + 1;
    if (p > q) o << "Urchin 1 larger than 2 so multiply urchin 2 bins by: " << static_cast<double>(p) / static_cast<double>(q) << "\n";
    if (q > p) o << "Urchin 2 larger than 1 so multiply urchin 1 bins by: " << static_cast<double>(q) / static_cast<double>(p) << "\n";
    const char* axis_names[3] = {"X,", "Y,", "Z,"};
    for (std::size_t a = 0; a < 3; ++a) {
        o << axis_names[a];
        // Four commas after each value keep the coordinates above the first of their facet's four
        // columns.
        for (const Vec3& f : u.facets) o << f[a] << ",,,,";
        o << "\n";
    }
    // Four columns a facet on every line: its three values (urchin 1, urchin 2, the signed
    // difference) and a gap.
    o << ",";
    for (std::size_t i = 1; i <= u.facets.size(); ++i) o << "F#" << i << " U#1,F#" << i << " U#2,F#" << i << " U#3,,";
    o << "\n";
    // A negative bin count would turn into a huge unsigned loop limit.
    const auto B = static_cast<std::size_t>(std::max(u.bins, 0));
    for (std::size_t b = 0; b < B; ++b) {
        o << ",";
        for (std::size_t f = 0; f < u.facets.size(); ++f) {
            const std::size_t k = f * B + b;
            // diff holds magnitudes, so the sign is put back from the negative flag.
            o << u.hist1[k] << "," << u.hist2[k] << "," << (u.negative[k] ? -u.diff[k] : u.diff[k]) << ",,";
        }
        o << "\n";
    }
    return o.str();
}

}  // namespace vekt
