#include "channels/smoothing.h"

#include <algorithm>

namespace vekt {

void channel_smooth_int(const std::int32_t* src, std::int64_t start, std::int64_t stop, int repeats,
                        int smoothing_level, std::int32_t* dest, std::int64_t target_events,
                        std::vector<std::int32_t>& scratch) {
    start = std::max<std::int64_t>(start, 0);
    stop = std::min(stop, target_events);
    if (stop <= start) return;
    int w = std::max(smoothing_level, 1);
    scratch.resize(static_cast<std::size_t>(target_events));
    std::copy(src + start, src + stop, scratch.begin() + start);
    if (w % 2 == 0 && repeats > 1) ++w;
    const std::int64_t h = w / 2;
    const std::int64_t n = w;
    std::fill(dest + start, dest + stop, 0);
    for (int pass = 0; pass < repeats; ++pass) {
        // Output samples start + h .. stop - h - 1; the window of sample i is i - h .. i - h + n - 1,
        // so no window reaches outside the copied range.
        const std::int64_t first = start + h, last = stop - h - 1;
        if (first <= last) {
            const std::int32_t* s = scratch.data();
            std::int64_t sum = 0;
            for (std::int64_t k = 0; k < n; ++k) sum += s[first - h + k];
            // |sum| < 2^53 and n < 2^22, so the double quotient truncates to exactly sum / n (a
            // fractional part of at least 1/n is far above its rounding) at a fraction of the cost
            // of a 64-bit integer division.
            const double nd = static_cast<double>(n);
            for (std::int64_t i = first;; ++i) {
                dest[i] = static_cast<std::int32_t>(static_cast<double>(sum) / nd);
                if (i == last) break;
                sum += static_cast<std::int64_t>(s[i - h + n]) - s[i - h];
            }
        }
        std::copy(dest, dest + target_events, scratch.begin());
    }
}

void channel_smooth_float(const float* src, std::int64_t start, std::int64_t stop, int repeats,
                          int smoothing_level, float* dest, std::int64_t target_events,
                          std::vector<float>& scratch) {
    start = std::max<std::int64_t>(start, 0);
    stop = std::min(stop, target_events);
    if (stop <= start) return;
    int w = std::max(smoothing_level, 1);
    scratch.resize(static_cast<std::size_t>(target_events));
    std::copy(src + start, src + stop, scratch.begin() + start);
    if (w % 2 == 0 && repeats > 1) ++w;
    const std::int64_t h = w / 2;
    const std::int64_t n = w;
    for (int pass = 0; pass < repeats; ++pass) {
        for (std::int64_t i = start + h; i <= stop - h - 1; ++i) {
            float sum = 0.0f;
            for (std::int64_t k = 0; k < n; ++k) sum += scratch[static_cast<std::size_t>(i - h + k)];
            dest[i] = sum / static_cast<float>(n);
        }
        std::copy(dest, dest + target_events, scratch.begin());
    }
}

}  // namespace vekt
