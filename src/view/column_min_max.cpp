/*
 * Turns a range of samples into one low/high pair per column. The range is cut into integer
 * bounds, each half-open run is scanned by the helper, and the result is widened by the last
 * sample of the run before. Nothing is kept between calls.
 */
#include "view/column_min_max.h"

#include <algorithm>

namespace vekt {

namespace {

// Smallest and largest of y[i0 .. i1), eight lanes at a time so the compiler can keep the
// running extremes in vector registers.
ColumnRange run_min_max(const float* y, std::int64_t i0, std::int64_t i1) {
    float lo = y[i0], hi = y[i0];
    std::int64_t i = i0;
    // A shorter run skips the lanes; i is still i0 then, so the tail loop scans it whole.
    if (i1 - i0 >= 16) {
        float l[8], h[8];
        for (int k = 0; k < 8; ++k) l[k] = h[k] = y[i0 + k];
        for (; i + 8 <= i1; i += 8)
            for (int k = 0; k < 8; ++k) {
                const float v = y[i + k];
                l[k] = v < l[k] ? v : l[k];
                h[k] = v > h[k] ? v : h[k];
            }
        for (int k = 0; k < 8; ++k) {
            lo = l[k] < lo ? l[k] : lo;
            hi = h[k] > hi ? h[k] : hi;
        }
    }
    for (; i < i1; ++i) {
        lo = y[i] < lo ? y[i] : lo;
        hi = y[i] > hi ? y[i] : hi;
    }
    return {lo, hi};
}

}  // namespace

void column_min_max(const float* y, std::int64_t first, std::int64_t last, int columns, std::vector<ColumnRange>& out) {
    out.clear();
    const std::int64_t n = last - first + 1;
    if (columns < 1 || n < 1) return;
    out.resize(static_cast<std::size_t>(columns));
    float prev = y[first];
    for (int c = 0; c < columns; ++c) {
        // Multiplying before dividing spreads the remainder: 10 samples in 4 columns give bounds
        // at offsets 0, 2, 5, 7 and 10.
        const std::int64_t i0 = first + n * c / columns;
        const std::int64_t i1 = std::max(first + n * (c + 1) / columns, i0 + 1);  // exclusive
        const ColumnRange r = run_min_max(y, i0, i1);
        out[static_cast<std::size_t>(c)] = {std::min(r.lo, prev), std::max(r.hi, prev)};
        prev = y[i1 - 1];
    }
}

}  // namespace vekt
