/*
 * Turns headings, or pairs of bearings, into the histograms of a rose plot and those into coloured
 * triangles. build_rose sorts angles into fine bins, twice as many as the rose shows, merges them
 * in pairs, scales each group to its largest bin and derives mean directions from summed sines and
 * cosines. build_rose_mesh draws from that result, so it has to run afterwards. A group number is
 * the index into the per-group tables throughout.
 */
#include "vis/rose_plot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vekt {

// Clamping in 64 bits before narrowing makes a huge request end at the limit instead of wrapping.
int clamp_rose_bins(std::int64_t bins) { return static_cast<int>(std::clamp<std::int64_t>(bins, rose_bins_min, rose_bins_max)); }
int clamp_rose_filter(std::int64_t filter) { return static_cast<int>(std::clamp<std::int64_t>(filter, 0, rose_filter_all_events)); }

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// An angle brought into [0, 360); `wrapped` counts the ones that had to be.
double into_circle(double a, std::int64_t& wrapped) {
    // For example -10 becomes 350 and 730 becomes 10; exactly 360 counts as wrapped and becomes 0.
    if (a >= 0.0 && a < 360.0) return a;
    ++wrapped;
    double w = std::fmod(a, 360.0);
    if (w < 0.0) w += 360.0;
    // fmod of a tiny negative angle gives 360 after the addition: that is north.
    return w >= 360.0 ? 0.0 : w;
}

// The group a sample with marked event `m` falls into under `filter`, -1 when it is left out.
// Events above 9 have no group of their own: with the every-event filter they are left out.
int group_of(std::int32_t m, int filter, std::int64_t& out_of_groups) {
    // Without a filter the mark is ignored and the sample goes to group 0.
    if (filter == 0) return 0;
    if (filter < rose_filter_all_events) return m == filter ? filter : -1;
    if (m <= 0) return -1;
    if (m >= rose_groups) {
        ++out_of_groups;
        return -1;
    }
    return m;
}

// Angles are averaged as vectors because degrees break at north: 350 and 10 average to 0 this way,
// not to 180.
struct Sums {
    double s = 0, c = 0;
    std::int64_t n = 0;
};

// Mean direction (degrees, 0 .. 360) and mean resultant length of summed unit vectors.
void mean_of(const Sums& x, double& angle, double& r) {
    if (x.n <= 0) {
        angle = r = 0.0;
        return;
    }
    const double S = x.s / static_cast<double>(x.n), C = x.c / static_cast<double>(x.n);
    r = std::sqrt(S * S + C * C);
    // Vectors that cancel exactly have no direction, so the angle is set to 0 and r, also 0, shows
    // that it means nothing.
    if (S == 0.0 && C == 0.0) {
        angle = 0.0;
        return;
    }
    // atan2 answers in -180 to 180, so western directions come out negative and are moved up by
    // 360.
    angle = std::atan2(S, C) / deg;
    if (angle < 0.0) angle += 360.0;
    // A tiny negative angle can round to exactly 360 in the addition above.
    if (angle >= 360.0) angle -= 360.0;
}

}  // namespace

// With 72 fine bins each covers 5 degrees, so 352 falls into bin 70. The clamp catches a quotient
// that rounds up to fine_bins just below 360.
int rose_fine_bin(double degrees, int fine_bins) {
    std::int64_t wrapped = 0;
    const double a = into_circle(degrees, wrapped);
    const int k = static_cast<int>(a / (360.0 / fine_bins));
    return std::clamp(k, 0, fine_bins - 1);
}

RoseResult build_rose(const RoseInputs& in) {
    RoseResult out;
    const int bins = clamp_rose_bins(in.bins);
    const int B = 2 * bins;
    const int filter = clamp_rose_filter(in.filter);
    out.bins = bins;
    out.fine.assign(static_cast<std::size_t>(rose_groups) * B, 0.0);
    out.merged.assign(static_cast<std::size_t>(rose_groups) * bins, 0.0);
    std::array<Sums, rose_groups> sums{};
    Sums axial;
    const auto fine_at = [&](int g, int k) -> double& { return out.fine[static_cast<std::size_t>(g) * B + static_cast<std::size_t>(k)]; };

    if (!in.bearing_error) {
        const std::size_t n = in.heading.size();
        // Samples that the filter leaves out keep -1.
        out.sample_bin.assign(n, -1);
        // A mark list shorter than the headings is ignored as a whole: each sample then counts as
        // unmarked, which passes only without a filter.
        const bool marks = in.marks.size() >= n;
        for (std::size_t s = 0; s < n; ++s) {
            const int g = group_of(marks ? in.marks[s] : 0, filter, out.events_out_of_groups);
            if (g < 0) continue;
            const double a = into_circle(in.heading[s] / rose_heading_scale, out.angles_wrapped);
            const int k = rose_fine_bin(a, B);
            fine_at(g, k) += 1.0;
            out.sample_bin[s] = k;
            ++out.group_samples[static_cast<std::size_t>(g)];
            Sums& m = sums[static_cast<std::size_t>(g)];
            m.s += std::sin(a * deg);
            m.c += std::cos(a * deg);
            ++m.n;
            // There is a single axial sum, so it is kept only when the filter yields one group.
            if (filter < rose_filter_all_events) {
                // Axial data: the doubled angle, so that opposite directions count as one.
                double d = 2.0 * a;
                // The angle is below 360, so one subtraction is enough: 10 and 190 both end at 20.
                if (d >= 360.0) d -= 360.0;
                axial.s += std::sin(d * deg);
                axial.c += std::cos(d * deg);
                ++axial.n;
            }
        }
    } else {
        // The filter's own group; the every-event filter has no single group: group 0.
        const int g = filter < rose_filter_all_events ? filter : 0;
        const std::size_t n = std::min(in.first.size(), in.second.size());
        for (std::size_t k = 0; k < n; ++k) {
            const double f = in.first[k], t = in.second[k];
            // One value that is not finite drops the whole pair, as it would spoil the bin and the
            // sums.
            if (!std::isfinite(f) || !std::isfinite(t)) {
                ++out.not_numbers;
                continue;
            }
            const double a = into_circle(f, out.angles_wrapped);
            // The error is the angle between the two bearings, 0 .. 180 degrees, whichever side of
            // north they lie.
            double e = std::fabs(std::fmod(f - t, 360.0));
            // Bearings of 350 and 20 differ by 330, which becomes 30.
            if (e > 180.0) e = 360.0 - e;
            // Here a bin adds up error, not samples: an error of 1.5 degrees adds 1500.
            // group_samples still counts pairs.
            fine_at(g, rose_fine_bin(a, B)) += e * 1000.0;
            ++out.group_samples[static_cast<std::size_t>(g)];
            Sums& m = sums[static_cast<std::size_t>(g)];
            m.s += std::sin(a * deg);
            m.c += std::cos(a * deg);
            ++m.n;
        }
    }

    // Merge pairs of fine bins so that merged bin j is centred on j x 360 / bins, bin 0 on north.
    for (int g = 0; g < rose_groups; ++g) {
        double* m = &out.merged[static_cast<std::size_t>(g) * bins];
        // With 36 bins, bin 0 joins fine bins 71 and 0 (355 to 5 degrees) and bin 1 joins fine
        // bins 1 and 2 (5 to 15).
        m[0] = fine_at(g, B - 1) + fine_at(g, 0);
        for (int j = 1; j < bins; ++j) m[j] = fine_at(g, 2 * j - 1) + fine_at(g, 2 * j);
        const double top = *std::max_element(m, m + bins);
        double total = 0;
        for (int j = 0; j < bins; ++j) total += m[j];
        // Taken before the bins are normalised, since the division below loses the scale. The cap
        // keeps large error sums within 32 bits.
        out.group_max[static_cast<std::size_t>(g)] = static_cast<std::int32_t>(std::min(top, 2147483647.0));
        out.group_total[static_cast<std::size_t>(g)] = static_cast<std::int32_t>(std::min(total, 2147483647.0));
        // An empty group stays at zero instead of being divided by zero.
        if (top > 0)
            for (int j = 0; j < bins; ++j) m[j] /= top;
    }
    for (int g = 0; g < rose_groups; ++g) mean_of(sums[static_cast<std::size_t>(g)], out.mean_angle[static_cast<std::size_t>(g)], out.r[static_cast<std::size_t>(g)]);
    if (filter < rose_filter_all_events && !in.bearing_error) {
        mean_of(axial, out.bi_mean_angle, out.bi_r);
        // Undoes the doubling, giving one end of the axis in 0 to 180; a doubled mean of 20 stands
        // for the line through 10 and 190.
        out.bi_mean_angle /= 2.0;
    }

    std::int64_t binned = 0;
    for (auto c : out.group_samples) binned += c;
    if (in.bearing_error && std::min(in.first.size(), in.second.size()) == 0)
        out.status = "The dead-reckoned track holds no GPS-corrected segments: no bearing errors to show";
    else if (!in.bearing_error && in.heading.empty())
        out.status = "The range holds no samples: no headings to show";
    else if (binned == 0 && !in.bearing_error)
        out.status = filter == 0 ? "No headings in the range"
                     : filter < rose_filter_all_events
                         ? "No sample of the range carries marked event " + std::to_string(filter) + ": no headings to show"
                         : "No sample of the range carries a marked event 1 to 9: no headings to show";
    else if (binned == 0)
        out.status = "No bearing error of the dead-reckoned track is a number: nothing to show";
    return out;
}

std::array<double, 4> rose_group_colour(int group) {
    static constexpr std::array<std::array<double, 4>, rose_groups> c{{
        {0.95, 0.75, 0.15, 0.9},
        {0.95, 0.25, 0.20, 0.9},
        {0.25, 0.85, 0.25, 0.9},
        {0.25, 0.45, 0.95, 0.9},
        {0.95, 0.30, 0.85, 0.9},
        {0.20, 0.90, 0.90, 0.9},
        {0.95, 0.55, 0.10, 0.9},
        {0.60, 0.30, 0.95, 0.9},
        {0.70, 0.95, 0.20, 0.9},
        {0.95, 0.95, 0.95, 0.9},
    }};
    // A group outside the table takes the first or last colour.
    return c[static_cast<std::size_t>(std::clamp(group, 0, rose_groups - 1))];
}

void build_rose_mesh(const RoseResult& r, RoseMesh& out, RoseOpening open) {
    out.vertices.clear();
    out.colours.clear();
    const int bins = r.bins;
    if (bins <= 0 || r.merged.size() < static_cast<std::size_t>(rose_groups) * bins) return;
    // Sine for x and cosine for y put 0 degrees at the top with angles growing clockwise. Each
    // triangle needs three points and three colours, so the two calls must stay paired.
    const auto point = [&](double radius, double degrees, double z) {
        out.vertices.push_back(radius * std::sin(degrees * deg));
        out.vertices.push_back(radius * std::cos(degrees * deg));
        out.vertices.push_back(z);
    };
    const auto colour = [&](const std::array<double, 4>& c, int n) {
        for (int i = 0; i < n; ++i) out.colours.insert(out.colours.end(), c.begin(), c.end());
    };
    const double width = 360.0 / bins;
    for (int g = 0; g < rose_groups; ++g) {
        if (r.group_samples[static_cast<std::size_t>(g)] == 0) continue;
        // At an opening of 50 the chosen group reaches 1.125 times as far and the others keep
        // 0.625 of their alpha.
        const double f = std::clamp(open.opening, 0, 100) / 100.0;
        std::array<double, 4> c = rose_group_colour(g);
        // Groups stack slightly apart in depth so that overlapping wedges stay visible.
        const double z = 0.002 * g;
        const double reach = g == open.group ? 1.0 + 0.25 * f : 1.0;
        if (g != open.group) c[3] *= 1.0 - 0.75 * f;
        for (int j = 0; j < bins; ++j) {
            const double v = r.merged[static_cast<std::size_t>(g) * bins + static_cast<std::size_t>(j)];
            if (v <= 0) continue;
            // The factor 0.95 keeps the largest bin just inside the unit circle while no group is
            // opened.
            const double a0 = j * width - width / 2, a1 = j * width + width / 2, rad = 0.95 * v * reach;
            point(0, 0, z), point(rad, a0, z), point(rad, a1, z);
            colour(c, 3);
        }
        // The mean direction: a narrow needle as long as r.
        const double m = r.mean_angle[static_cast<std::size_t>(g)], len = 0.95 * r.r[static_cast<std::size_t>(g)] * reach;
        if (len > 0) {
            // The base is two points 0.02 to either side of the centre, at right angles to the
            // mean. The lift of 0.001 puts the needle above its own wedges but below the next
            // group's, which start 0.002 higher.
            point(len, m, z + 0.001), point(0.02, m - 90, z + 0.001), point(0.02, m + 90, z + 0.001);
            colour({1.0, 1.0, 1.0, 1.0}, 3);
        }
    }
}

}  // namespace vekt
