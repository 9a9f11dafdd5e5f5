#pragma once
// Min/max summary of a trace per pixel column: a frame never sends more than two vertices per
// column, whatever the number of samples in the visible window.
#include <cstdint>
#include <vector>

namespace vekt {

struct ColumnRange {
    float lo;
    float hi;
};

// Splits samples first .. last (inclusive) of y into `columns` equal runs and returns, per run,
// the smallest and largest value, widened to include the last value of the run before so that
// consecutive columns join without gaps. Needs last - first + 1 >= columns >= 1.
void column_min_max(const float* y, std::int64_t first, std::int64_t last, int columns, std::vector<ColumnRange>& out);

}  // namespace vekt
