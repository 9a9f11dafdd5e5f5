/*
 * Reduces a window of samples to one low/high pair per pixel column, either by reading the samples
 * directly or through a pyramid of block extremes. Both ways share one column-splitting template
 * and differ in the function that finds a run's extremes. The pyramid keeps no samples, so the
 * caller passes the same series to `build` and later to `range`, and has to build again when the
 * samples change.
 */
#include "frame/column_min_max.h"

#include <algorithm>
#include <utility>

#include "store/parallel.h"

namespace vekt {

namespace {

// Smallest and largest of y[i0 .. i1), eight lanes at a time so the compiler can keep the
// running extremes in vector registers.
ColumnRange run_min_max(const float* y, std::int64_t i0, std::int64_t i1) {
    float lo = y[i0], hi = y[i0];
    std::int64_t i = i0;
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

namespace {

template <class RunMinMax>
void columns_of(const float* y, std::int64_t first, std::int64_t last, int columns, std::vector<ColumnRange>& out,
                RunMinMax run) {
    out.clear();
    const std::int64_t n = last - first + 1;
    if (columns < 1 || n < 1) return;
    out.resize(static_cast<std::size_t>(columns));
    // The first column has no run before it, so it starts from its own first sample, which widens
    // nothing.
    float prev = y[first];
    for (int c = 0; c < columns; ++c) {
        // Integer division spreads the remainder: ten samples in four columns start at offsets 0,
        // 2, 5 and 7. With more columns than samples, the minimum of one sample per run makes
        // neighbouring columns repeat a sample.
        const std::int64_t i0 = first + n * c / columns;
        const std::int64_t i1 = std::max(first + n * (c + 1) / columns, i0 + 1);  // exclusive
        const ColumnRange r = run(i0, i1);
        out[static_cast<std::size_t>(c)] = {std::min(r.lo, prev), std::max(r.hi, prev)};
        prev = y[i1 - 1];
    }
}

constexpr std::int64_t fan = 16;

}  // namespace

void column_min_max(const float* y, std::int64_t first, std::int64_t last, int columns, std::vector<ColumnRange>& out) {
    columns_of(y, first, last, columns, out, [y](std::int64_t i0, std::int64_t i1) { return run_min_max(y, i0, i1); });
}

void column_min_max(const float* y, const MinMaxPyramid& pyramid, std::int64_t first, std::int64_t last, int columns,
                    std::vector<ColumnRange>& out) {
    if (last >= pyramid.size()) {
        column_min_max(y, first, last, columns, out);
        return;
    }
    columns_of(y, first, last, columns, out,
               [&](std::int64_t i0, std::int64_t i1) { return pyramid.range(y, i0, i1); });
}

void MinMaxPyramid::clear() {
    n_ = 0;
    levels_.clear();
}

void MinMaxPyramid::build(const float* y, std::int64_t n) {
    n_ = std::max<std::int64_t>(n, 0);
    levels_.clear();
    std::int64_t size = fan;
    while (n_ / size >= 1) {
        // A tail shorter than a block gets no entry: 100 samples give six blocks of 16, and
        // `range` reads the last four samples singly.
        const std::int64_t blocks = n_ / size;
        std::vector<ColumnRange> level(static_cast<std::size_t>(blocks));
        if (levels_.empty()) {
            // The level over the samples reads every sample once; its blocks are shared out over
            // the cores. The levels above it read a fan-th of that each and stay on this thread.
            parallel_blocks(blocks, parallel_min_samples / fan, [&](std::int64_t j0, std::int64_t j1) {
                for (std::int64_t j = j0; j < j1; ++j) level[static_cast<std::size_t>(j)] = run_min_max(y, j * fan, (j + 1) * fan);
            });
        }
        for (std::int64_t j = 0; j < blocks && !levels_.empty(); ++j) {
            const std::vector<ColumnRange>& below = levels_.back();
            ColumnRange r = below[static_cast<std::size_t>(j * fan)];
            for (std::int64_t k = 1; k < fan; ++k) {
                const ColumnRange& b = below[static_cast<std::size_t>(j * fan + k)];
                r.lo = b.lo < r.lo ? b.lo : r.lo;
                r.hi = b.hi > r.hi ? b.hi : r.hi;
            }
            level[static_cast<std::size_t>(j)] = r;
        }
        levels_.push_back(std::move(level));
        // Stops when the next block size would exceed n_, testing by division so that `size`
        // cannot overflow.
        if (size > n_ / fan) break;
        size *= fan;
    }
}

ColumnRange MinMaxPyramid::range(const float* y, std::int64_t i0, std::int64_t i1) const {
    float lo = y[i0], hi = y[i0];
    // Bounds a, b (samples) are multiples of the block size of the current level.
    std::int64_t a = i0, b = i1, unit = 1;
    int level = -1;
    auto scan = [&](std::int64_t from, std::int64_t to) {
        if (level < 0) {
            for (std::int64_t i = from; i < to; ++i) {
                lo = y[i] < lo ? y[i] : lo;
                hi = y[i] > hi ? y[i] : hi;
            }
            return;
        }
        const std::vector<ColumnRange>& l = levels_[static_cast<std::size_t>(level)];
        for (std::int64_t j = from / unit; j < to / unit; ++j) {
            const ColumnRange& r = l[static_cast<std::size_t>(j)];
            lo = r.lo < lo ? r.lo : lo;
            hi = r.hi > hi ? r.hi : hi;
        }
    };
    while (level + 1 < static_cast<int>(levels_.size())) {
        const std::int64_t next = unit * fan;
        // Rounds a up and b down to the next block size, reads the two edges at the current level
        // and leaves the middle to larger blocks. For [5, 100), samples 5 to 15 and 96 to 99 are
        // read singly, then blocks 1 to 5 of 16.
        const std::int64_t a2 = (a + next - 1) / next * next, b2 = b / next * next;
        // No whole larger block lies between the bounds, so the rest is read at the current level.
        if (a2 >= b2) break;
        scan(a, a2);
        scan(b2, b);
        a = a2;
        b = b2;
        ++level;
        unit = next;
    }
    scan(a, b);
    return {lo, hi};
}

}  // namespace vekt
