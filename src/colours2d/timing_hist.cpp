/*
 * Builds histograms of run lengths: a seconds value that holds for b samples before it changes
 * adds one to bin b. Both functions count runs over the samples first, then scan the bins for the
 * range to show. They differ at the start: the whole-file count skips the opening run, the split
 * count includes it.
 */
#include "colours2d/timing_hist.h"

#include <algorithm>
#include <cmath>

namespace vekt {

// For 5,5,6,6,6,7 the 5s are skipped, the 6s add one to bin 3 and the open 7 is dropped.
void full_file_timing_hist(std::span<const std::uint8_t> seconds, WholeFileTimingHist& out) {
    out = WholeFileTimingHist{};
    const auto n = static_cast<std::int64_t>(seconds.size());
    if (n == 0) return;
    std::int64_t i = 1;
    while (i < n && seconds[static_cast<std::size_t>(i)] == seconds[0]) ++i;
    if (i >= n) return;  // a single (partial) second: nothing closed
    std::int64_t run = 1;
    for (++i; i < n; ++i) {
        if (seconds[static_cast<std::size_t>(i)] != seconds[static_cast<std::size_t>(i - 1)]) {
            // Runs of 1000 samples or more have no bin and are left out.
            if (run < timing_hist_bins) ++out.timing_hist_counts[static_cast<std::size_t>(run)];
            run = 1;
        } else {
            ++run;
        }
    }
    int first = -1, last = -1;
    float largest = 0.0f;
    for (int b = 0; b < timing_hist_bins; ++b) {
        const std::int32_t c = out.timing_hist_counts[static_cast<std::size_t>(b)];
        if (c == 0) continue;
        if (first < 0) first = b;
        last = b;
        // Adding 1 keeps a count of 1 visible: ln 2 is about 0.69, while ln 1 would be 0, like an
        // empty bin.
        const float v = static_cast<float>(std::log(static_cast<double>(c) + 1.0));
        out.timing_hist_scaled[static_cast<std::size_t>(b)] = v;
        largest = std::max(largest, v);
    }
    out.timing_hist_first = std::max(first, 0);
    out.timing_hist_last = std::max(last, 0);
    // Nothing counted leaves every scaled entry 0 instead of dividing by zero.
    if (largest > 0.0f)
        for (float& v : out.timing_hist_scaled) v /= largest;
}

SecondsHist seconds_histogram(std::span<const std::int32_t> ch, std::int64_t first, std::int64_t last) {
    SecondsHist h;
    const auto n = static_cast<std::int64_t>(ch.size());
    first = std::clamp<std::int64_t>(first, 0, n);
    // first is clamped before this because it is the lower bound here; a reversed range becomes
    // empty.
    last = std::clamp<std::int64_t>(last, first, n);
    if (last - first >= 2) {
        std::int64_t run = 1;
        for (std::int64_t i = first + 1; i < last; ++i) {
            if (ch[static_cast<std::size_t>(i)] != ch[static_cast<std::size_t>(i - 1)]) {
                if (run >= 1 && run < time_histogram_bins) ++h.time_histogram[static_cast<std::size_t>(run)];
                run = 1;
            } else {
                ++run;
            }
        }
    }
    std::int32_t best = 0;
    // The strict comparison lets the lowest bin win a tie.
    for (int b = 1; b < time_histogram_bins; ++b)
        if (h.time_histogram[static_cast<std::size_t>(b)] > best) {
            best = h.time_histogram[static_cast<std::size_t>(b)];
            h.most_frequent = b;
        }
    h.axis_min = std::clamp(h.most_frequent - 5, 0, time_histogram_bins - 1);
    h.axis_max = std::clamp(h.most_frequent + 5, 0, time_histogram_bins - 1);
    return h;
}

}  // namespace vekt
