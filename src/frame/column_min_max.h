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

// Smallest and largest value of a series over blocks of 16, 256, 4096, ... samples, so the
// extremes of any run cost a few dozen reads however long the run is. Built once per series
// (O(n)); a frame then decimates a window of any width in time proportional to its columns.
class MinMaxPyramid {
public:
    void build(const float* y, std::int64_t n);
    void clear();
    std::int64_t size() const { return n_; }
    // Extremes of y[i0 .. i1) (i0 < i1 <= size()); y is the series the pyramid was built from.
    ColumnRange range(const float* y, std::int64_t i0, std::int64_t i1) const;

private:
    std::int64_t n_ = 0;
    std::vector<std::vector<ColumnRange>> levels_;  // level k: whole blocks of 16^(k+1) samples
};

// Splits samples first .. last (inclusive) of y into `columns` equal runs and returns, per run,
// the smallest and largest value, widened to include the last value of the run before so that
// consecutive columns join without gaps. Needs last - first + 1 >= columns >= 1.
void column_min_max(const float* y, std::int64_t first, std::int64_t last, int columns, std::vector<ColumnRange>& out);
// The same columns read through the series' pyramid (last < pyramid.size()).
void column_min_max(const float* y, const MinMaxPyramid& pyramid, std::int64_t first, std::int64_t last, int columns,
                    std::vector<ColumnRange>& out);

}  // namespace vekt
