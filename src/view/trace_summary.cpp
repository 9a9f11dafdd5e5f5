/*
 * Condenses a sample range into one low/high pair per column with a plain scan, carrying the last
 * sample of each run into the next.
 */
#include "view/trace_summary.h"

#include <algorithm>

namespace vekt {

void column_min_max(const float* y, std::int64_t first, std::int64_t last, int columns, std::vector<ColumnRange>& out) {
    out.clear();
    const std::int64_t n = last - first + 1;
    if (columns < 1 || n < 1) return;
    out.resize(static_cast<std::size_t>(columns));
    float prev = y[first];
    for (int c = 0; c < columns; ++c) {
        const std::int64_t i0 = first + n * c / columns;
        // A run never gets empty: 2 samples in 4 columns make the columns read samples 0, 0, 1 and
        // 1.
        const std::int64_t i1 = std::max(first + n * (c + 1) / columns, i0 + 1);  // exclusive
        float lo = y[i0], hi = y[i0];
        for (std::int64_t i = i0 + 1; i < i1; ++i) {
            lo = std::min(lo, y[i]);
            hi = std::max(hi, y[i]);
        }
        out[static_cast<std::size_t>(c)] = {std::min(lo, prev), std::max(hi, prev)};
        prev = y[i1 - 1];
    }
}

}  // namespace vekt
