/*
 * Finds turning points in two kinds of series. One search scans a differential for sign changes
 * that grow past a threshold, marks them and summarises the gaps between them as a histogram with
 * a mean frequency. The other measures the spread of a heading in a moving window, takes the
 * middles of widely spread stretches as change points and flags those where the mean direction has
 * turned far enough. Flags and dispersion of that second kind can then be thinned by clock second
 * and spread over neighbouring samples in separate copies.
 */
#include "channels/turning_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vekt {

TurningPointResult find_turning_points(std::span<const float> d, std::int64_t a, std::int64_t b,
                                       const TurningPointSettings& s, double max_abs) {
    TurningPointResult r;
    const std::int64_t n = static_cast<std::int64_t>(d.size());
    r.marks.assign(d.size(), 0);
    if (n == 0) return r;
    a = std::clamp<std::int64_t>(a, 0, n - 1);
    b = std::clamp<std::int64_t>(b, 0, n - 1);
    if (a > b) std::swap(a, b);
    // The largest magnitude comes from a..b alone, so the threshold depends on the chosen range
    // unless fix_max holds it at the caller's value.
    if (!s.fix_max) {
        max_abs = 0;
        for (std::int64_t i = a; i <= b; ++i) max_abs = std::max(max_abs, static_cast<double>(std::fabs(d[static_cast<std::size_t>(i)])));
    }
    r.max_abs_diff_value = max_abs;
    const double T = s.deviation / 100.0 * max_abs;
    const int width = std::max(s.width, 1);
    // sigma is the last accepted sign (true for negative; zero counts as not negative). Taking it
    // from d[a] means the first sample is not itself a crossing.
    bool sigma = d[static_cast<std::size_t>(a)] < 0;
    bool armed = false;
    std::int64_t p = a, q = 0;
    for (std::int64_t i = a; i <= b; ++i) {
        const bool nu = d[static_cast<std::size_t>(i)] < 0;
        if (nu == sigma) {
            armed = false;
            p = i;
            continue;
        }
        // A crossing of a ticked kind is remembered at p but marked only once |d| passes T. With d
        // = 5, -1, -8, deviation 50 and positive ticked, T is 4: sample 1 sets p, sample 2 exceeds
        // 4, and marks[1] becomes 2. An unticked kind still moves sigma below, without arming.
        if (!armed && ((sigma && s.negative) || (!sigma && s.positive))) {
            armed = true;
            p = i;
            q = 0;
        }
        if (std::fabs(d[static_cast<std::size_t>(i)]) > T) {
            if (armed) r.marks[static_cast<std::size_t>(p)] = nu ? 2 : -2;
            sigma = nu;
            armed = false;
            q = 0;
            ++i;  // the sample after a turning point is not examined
            continue;
        }
        // A crossing that stays weak for long enough becomes the accepted sign without a mark of
        // its own.
        if (++q >= width) {
            sigma = nu;
            q = 0;
        }
    }
    // Broaden, then keep only the ticked kinds.
    const std::int64_t half = std::max(s.broaden, 1) / 2;
    std::vector<std::int64_t> centres;
    for (std::int64_t i = a; i <= b; ++i)
        if (std::abs(r.marks[static_cast<std::size_t>(i)]) == 2) centres.push_back(i);
    for (std::int64_t c : centres) {
        const std::int32_t v = r.marks[static_cast<std::size_t>(c)];
        // Broadening is clipped to the row, not to a..b. Full marks are kept, and where two
        // broadened stretches overlap the later centre decides the sign.
        for (std::int64_t t = std::max<std::int64_t>(c - half, 0); t <= std::min(c + half, n - 1); ++t)
            if (std::abs(r.marks[static_cast<std::size_t>(t)]) != 2) r.marks[static_cast<std::size_t>(t)] = v > 0 ? 1 : -1;
    }
    for (std::int64_t i = a; i <= b; ++i) {
        std::int32_t& m = r.marks[static_cast<std::size_t>(i)];
        if ((m < 0 && !s.negative) || (m > 0 && !s.positive)) m = 0;
    }
    // Histogram of the gaps between turning points.
    std::vector<std::int64_t> at;
    // Only full marks count here; broadened samples would add false gaps of 1.
    for (std::int64_t i = a; i <= b; ++i)
        if (std::abs(r.marks[static_cast<std::size_t>(i)]) > 1) at.push_back(i);
    if (at.size() < 2) return r;
    r.min_gap = INT64_MAX;
    r.max_gap = 0;
    for (std::size_t k = 1; k < at.size(); ++k) {
        r.min_gap = std::min(r.min_gap, at[k] - at[k - 1]);
        r.max_gap = std::max(r.max_gap, at[k] - at[k - 1]);
    }
    // Equal gaps give a span of 0, which the binning divides by, so the histogram, mean and
    // deviation stay 0 while min_gap and max_gap are set.
    if (r.min_gap == r.max_gap) return r;
    // At least 2 bins keeps bins - 1 above 0, and 1000 is the size of hist.
    const int bins = std::clamp(s.bins, 2, 1000);
    const double span = static_cast<double>(r.max_gap - r.min_gap);
    for (std::size_t k = 1; k < at.size(); ++k) {
        const double g = static_cast<double>(at[k] - at[k - 1]);
        // The smallest gap falls in bin 0 and the largest in the last. With 5 bins, gaps of 10, 14
        // and 18 have a span of 8 and go to bins 0, 2 and 4.
        const auto bin = static_cast<std::size_t>(std::floor((g - static_cast<double>(r.min_gap)) / span * (bins - 1)));
        ++r.hist[std::min<std::size_t>(bin, static_cast<std::size_t>(bins - 1))];
    }
    for (int k = 0; k < bins; ++k)
        if (r.hist[static_cast<std::size_t>(k)] > r.hist_max) {
            r.hist_max = r.hist[static_cast<std::size_t>(k)];
            r.peak_at = k;
        }
    const double w = span / (bins - 1);
    double total = 0, sum = 0;
    for (int k = 0; k < bins; ++k) {
        // Each bin stands for the frequency of its lower edge, so mean and deviation are weighted
        // by bin rather than taken from the exact gaps. At a rate of 100, an edge of 14 samples is
        // about 7.14 Hz. Marks lie at distinct samples, so the edge is at least 1.
        const double f = s.rate / (static_cast<double>(r.min_gap) + k * w);
        total += r.hist[static_cast<std::size_t>(k)];
        sum += r.hist[static_cast<std::size_t>(k)] * f;
    }
    r.mean = sum / total;
    double var = 0;
    for (int k = 0; k < bins; ++k) {
        const double f = s.rate / (static_cast<double>(r.min_gap) + k * w);
        var += r.hist[static_cast<std::size_t>(k)] * (f - r.mean) * (f - r.mean);
    }
    r.stddev = std::sqrt(var / total);
    return r;
}

HeadingTurningPoints heading_turning_points(std::span<const double> heading, int W, double threshold) {
    HeadingTurningPoints out;
    const std::int64_t n = static_cast<std::int64_t>(heading.size());
    out.turning_points.assign(heading.size(), 0.0f);
    out.detected.assign(heading.size(), 0);
    out.detected_angle.assign(heading.size(), 0.0f);
    const std::int64_t h = std::max(W, 2) / 2;
    // Prefix sums of cos and sin over the samples before j.
    std::vector<double> C(heading.size() + 1, 0.0), S(heading.size() + 1, 0.0);
    constexpr double rad = std::numbers::pi / 180.0;
    for (std::int64_t j = 0; j < n; ++j) {
        // Headings are summed as unit vectors, so 359 and 1 average to 0 and not 180. They must be
        // finite, since one non-number would carry into every later prefix sum.
        C[static_cast<std::size_t>(j + 1)] = C[static_cast<std::size_t>(j)] + std::cos(heading[static_cast<std::size_t>(j)] * rad);
        S[static_cast<std::size_t>(j + 1)] = S[static_cast<std::size_t>(j)] + std::sin(heading[static_cast<std::size_t>(j)] * rad);
    }
    double total = 0;
    for (std::int64_t i = h; i < n - h; ++i) {
        // A difference of two prefix sums gives the window's sum at the same cost for any W.
        // Headings split evenly between 0 and 90 degrees give c = s = 0.5, R about 0.707 and a
        // dispersion of about 0.69.
        const double c = (C[static_cast<std::size_t>(i + h)] - C[static_cast<std::size_t>(i - h)]) / (2.0 * h);
        const double s = (S[static_cast<std::size_t>(i + h)] - S[static_cast<std::size_t>(i - h)]) / (2.0 * h);
        const double R = std::min(std::hypot(c, s), 1.0);
        // A window of one direction has R = 1 (dispersion 0); R = 0 has no finite dispersion.
        const double v = R > 0 ? -2.0 * std::log(R) : 0.0;
        out.turning_points[static_cast<std::size_t>(i)] = static_cast<float>(v);
        total += v;
    }
    // The h samples at either end hold 0 but still count in n, which lowers the average slightly.
    out.average_circ_sd = n > 0 ? total / static_cast<double>(n) : 0;
    const double avg = out.average_circ_sd;
    for (std::int64_t i = 0; i < n; ++i) {
        if (!(out.turning_points[static_cast<std::size_t>(i)] > avg)) continue;
        std::int64_t j = i;
        while (j < n && out.turning_points[static_cast<std::size_t>(j)] > avg) ++j;
        if (j >= n) break;  // a stretch still open at the end has no middle yet
        // A stretch over samples 10 to 15 ends with j = 16 and yields 13. Setting i = j then skips
        // sample j, already known not to exceed the average.
        out.chgpt_array.push_back(i + (j - i) / 2);
        i = j;
    }
    const auto& cp = out.chgpt_array;
    if (cp.size() < 3) return out;
    // Mean heading from change point j up to the next, taken from the vector sum; atan2 needs no
    // division by the number of samples.
    auto direction = [&](std::size_t j) {
        return std::atan2(S[static_cast<std::size_t>(cp[j + 1])] - S[static_cast<std::size_t>(cp[j])],
                          C[static_cast<std::size_t>(cp[j + 1])] - C[static_cast<std::size_t>(cp[j])]);
    };
    double reference = direction(0);
    for (std::size_t j = 1; j + 2 < cp.size() + 0; ++j) {
        const double dir = direction(j);
        double diff = std::fabs(dir - reference);
        diff = std::fmod(diff, 2 * std::numbers::pi);
        // Takes the shorter way round: directions of 170 and -170 degrees differ by 340, which
        // becomes 20.
        if (diff > std::numbers::pi) diff = 2 * std::numbers::pi - diff;
        const double deg = diff / rad;
        if (deg > threshold) {
            out.detected[static_cast<std::size_t>(cp[j])] = 1;
            out.detected_angle[static_cast<std::size_t>(cp[j])] = static_cast<float>(deg);
            // The reference moves only at a flagged turn, so small bends add up: with a threshold
            // of 30, directions 0, 20 and 40 flag the change point where 40 begins.
            reference = dir;
        }
    }
    return out;
}

void thin_turning_points_by_second(std::span<std::uint8_t> detected, std::span<const float> dispersion,
                                   std::span<const std::int64_t> second_of_day) {
    const std::size_t n = std::min({detected.size(), dispersion.size(), second_of_day.size()});
    std::vector<std::size_t> group;
    std::int64_t key = 0;
    // The strict comparison keeps the earliest of equal dispersions; the other members lose their
    // flag.
    auto settle = [&] {
        std::size_t best = group.front();
        for (std::size_t i : group)
            if (dispersion[i] > dispersion[best]) best = i;
        for (std::size_t i : group)
            if (i != best) detected[i] = 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // Unflagged samples do not end a group: flags at 100 and 140 in one second are compared
        // even though the samples between them are clear.
        if (detected[i] == 0) continue;
        if (!group.empty() && second_of_day[i] != key) {
            settle();
            group.clear();
        }
        key = second_of_day[i];
        group.push_back(i);
    }
}

void turning_point_export_copy(std::span<const float> dispersion, std::span<const std::uint8_t> detected,
                               std::span<const float> angle, std::vector<float>& dispersion_out,
                               std::vector<std::uint8_t>& detected_out, std::vector<float>& angle_out) {
    const std::size_t n = std::min({dispersion.size(), detected.size(), angle.size()});
    // The inputs must not view the output vectors, because assign would then read from storage it
    // is rewriting.
    dispersion_out.assign(dispersion.begin(), dispersion.begin() + static_cast<std::ptrdiff_t>(n));
    detected_out.assign(detected.begin(), detected.begin() + static_cast<std::ptrdiff_t>(n));
    angle_out.assign(angle.begin(), angle.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < n;) {
        if (detected[i] == 0) {
            ++i;
            continue;
        }
        // Values come from the inputs, not the copies, so a flag inside the block is overwritten
        // and starts no block of its own.
        for (std::size_t k = i + 1; k < std::min(n, i + 50); ++k) {
            dispersion_out[k] = dispersion[i];
            detected_out[k] = detected[i];
            angle_out[k] = angle[i];
        }
        // For a flag at 100, samples 101 to 149 are overwritten, 150 keeps its own values without
        // being scanned, and the scan resumes at 151.
        i += 51;
    }
}

}  // namespace vekt
