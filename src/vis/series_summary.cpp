/*
 * Keeps the minimum, maximum and sum of each block of 256 samples, so that a range query reads
 * whole blocks from the tables and single samples only at its two ragged ends. Both build
 * overloads pass a per-block routine to fill, which also stores the probe values that current
 * later compares with the series. The series itself is not kept: range and current take a value
 * function again, and for range it must read the data of the build.
 */
#include "vis/series_summary.h"

#include <algorithm>
#include <limits>

#include "store/parallel.h"

namespace vekt {

void SeriesSummary::clear() {
    built_ = false;
    n_ = 0;
    min_.clear();
    max_.clear();
    sum_.clear();
    probes_.clear();
}

namespace {
constexpr std::size_t probe_count = 64;
}

// n_ must be set before this is called. The final remainder keeps the index in 0 .. n_ - 1: with
// n_ = 1000, probe 1 is (15 + 7919) % 1000 = 934.
std::int64_t SeriesSummary::probe_index(std::size_t k) const {
    if (n_ <= 1) return 0;
    // Spread over the series, offset by a prime step so the probes avoid regular patterns.
    return static_cast<std::int64_t>((static_cast<std::int64_t>(k) * (n_ - 1)) / static_cast<std::int64_t>(probe_count - 1) +
                                     static_cast<std::int64_t>(k) * 7919) % n_;
}

bool SeriesSummary::current(std::int64_t n, const Value& value) const {
    if (!built_ || n != n_) return false;
    for (std::size_t k = 0; k < probes_.size(); ++k)
        if (value(probe_index(k)) != probes_[k]) return false;
    return true;
}

// Rounds the block count up, so 1000 samples make 4 blocks and the last covers 768 .. 999. Each
// worker writes only the entries of its own blocks, which is why the tables get their full size
// first and no lock is needed.
void SeriesSummary::fill(std::int64_t n, const BlockStats& stats, const Value& value) {
    n_ = std::max<std::int64_t>(n, 0);
    const std::int64_t blocks = (n_ + block - 1) / block;
    min_.resize(static_cast<std::size_t>(blocks));
    max_.resize(static_cast<std::size_t>(blocks));
    sum_.resize(static_cast<std::size_t>(blocks));
    // Each block reads only its own samples (the values are plain reads of the split): the blocks
    // are shared out over the cores.
    parallel_blocks(blocks, parallel_min_samples / block, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const auto u = static_cast<std::size_t>(k);
            stats(k * block, std::min(n_, k * block + block), min_[u], max_[u], sum_[u]);
        }
    });
    probes_.clear();
    if (n_ > 0)
        for (std::size_t k = 0; k < probe_count; ++k) probes_.push_back(value(probe_index(k)));
    built_ = true;
}

void SeriesSummary::build(std::int64_t n, const Value& value) {
    fill(
        n,
        [&value](std::int64_t a, std::int64_t b, double& lo, double& hi, double& s) {
            // Starting from the infinities lets the first sample replace both bounds.
            lo = std::numeric_limits<double>::infinity();
            hi = -lo;
            s = 0.0;
            for (std::int64_t i = a; i < b; ++i) {
                const double v = value(i);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                s += v;
            }
        },
        value);
}

void SeriesSummary::build(std::int64_t n, const std::int32_t* values) {
    // A block's sum of at most 256 values of 32 bits is exact in 64-bit integers and in a double
    // alike, so the sums equal those added as doubles one by one.
    static_assert(block <= 256);
    fill(
        n,
        [values](std::int64_t a, std::int64_t b, double& lo, double& hi, double& s) {
            if (values == nullptr) {
                lo = hi = s = 0.0;
                return;
            }
            std::int32_t l = std::numeric_limits<std::int32_t>::max(), h = std::numeric_limits<std::int32_t>::min();
            std::int64_t sum = 0;
            for (std::int64_t i = a; i < b; ++i) {
                l = std::min(l, values[i]);
                h = std::max(h, values[i]);
                sum += values[i];
            }
            lo = l;
            hi = h;
            s = static_cast<double>(sum);
        },
        [values](std::int64_t i) { return values != nullptr ? static_cast<double>(values[i]) : 0.0; });
}

// For a = 100, b = 1000 in a longer series, first_full is 1 and end_full is 3: samples 100 .. 255
// are scanned, blocks 1 and 2 come from the tables, and 768 .. 1000 are scanned. An empty series
// gives zeros with count 0.
RangeStats SeriesSummary::range(std::int64_t a, std::int64_t b, const Value& value) const {
    RangeStats r;
    if (n_ == 0) return r;
    if (b < a) std::swap(a, b);
    a = std::clamp<std::int64_t>(a, 0, n_ - 1);
    b = std::clamp<std::int64_t>(b, 0, n_ - 1);
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    double s = 0.0;
    auto scan = [&](std::int64_t from, std::int64_t to) {  // [from, to)
        for (std::int64_t i = from; i < to; ++i) {
            const double v = value(i);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            s += v;
        }
    };
    const std::int64_t first_full = (a + block - 1) / block;  // first block wholly inside
    const std::int64_t end_full = (b + 1) / block;            // one past the last whole block
    // A range that holds no whole block, such as 10 .. 20 (first_full 1, end_full 0), is read
    // sample by sample.
    if (!built_ || first_full >= end_full) {
        scan(a, b + 1);
    } else {
        scan(a, first_full * block);
        for (std::int64_t k = first_full; k < end_full; ++k) {
            lo = std::min(lo, min_[static_cast<std::size_t>(k)]);
            hi = std::max(hi, max_[static_cast<std::size_t>(k)]);
            s += sum_[static_cast<std::size_t>(k)];
        }
        scan(end_full * block, b + 1);
    }
    r.min = lo;
    r.max = hi;
    r.sum = s;
    r.count = b - a + 1;
    return r;
}

}  // namespace vekt
