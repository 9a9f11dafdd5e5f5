#pragma once
// Block summaries of one series (minimum, maximum and sum per block of samples), so the range
// statistics of the visible window and of the stretch between the white lines cost a few
// thousand reads instead of a pass over up to a million samples on every zoom or drag step.
#include <cstdint>
#include <functional>
#include <vector>

namespace vekt {

struct RangeStats {
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;
    std::int64_t count = 0;
    double mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
};

class SeriesSummary {
public:
    static constexpr std::int64_t block = 256;
    using Value = std::function<double(std::int64_t)>;

    // Summarises samples 0..n-1 of `value`.
    void build(std::int64_t n, const Value& value);
    // Summarises the integers values[0..n-1] (all zeros when `values` is null), as `build` does
    // through a value function reading them as doubles, without a call per sample.
    void build(std::int64_t n, const std::int32_t* values);
    bool built() const { return built_; }
    // True when the summary was built from a series of n samples that still agrees with `value`
    // at a spread of probe samples. Catches a new split of the same length or a recomputed
    // channel without a pass over the data; edits of single samples need clear().
    bool current(std::int64_t n, const Value& value) const;
    std::int64_t size() const { return n_; }
    void clear();

    // Statistics over samples a..b, both included (swapped when b < a, clamped to the series).
    // `value` must be the series the summary was built from; it is read only at the partial
    // blocks at both ends.
    RangeStats range(std::int64_t a, std::int64_t b, const Value& value) const;

private:
    bool built_ = false;
    std::int64_t n_ = 0;
    std::vector<double> min_, max_, sum_;
    std::vector<double> probes_;  // values at probe_index(k)
    std::int64_t probe_index(std::size_t k) const;
    // The minimum, maximum and sum of samples [a, b).
    using BlockStats = std::function<void(std::int64_t a, std::int64_t b, double& lo, double& hi, double& sum)>;
    // Summarises n samples block by block through `stats`; the probes read `value`.
    void fill(std::int64_t n, const BlockStats& stats, const Value& value);
};

}  // namespace vekt
