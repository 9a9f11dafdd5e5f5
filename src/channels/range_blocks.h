#pragma once
// Block summaries of integer channels, so statistics over the stretch between the white lines
// (sums, population variance, extremes, circular means) cost a few thousand reads instead of a
// pass over up to the whole split on every drag or zoom step. Sums and squares are kept exactly
// in integers, so a sum over any stretch equals the sum of its samples.
#include <cstdint>
#include <utility>
#include <vector>

namespace vekt {

struct ChannelStore;

class RangeBlocks {
public:
    static constexpr std::int64_t block = 512;

    // Exact sum of channel c over samples a..b (both included, a <= b, inside the split).
    std::int64_t sum(const ChannelStore& st, int c, std::int64_t a, std::int64_t b);
    // Population variance of channel c / k over a..b, from exact integer moments.
    double population_variance(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k);
    // Smallest and largest value of channel c over a..b.
    std::pair<std::int32_t, std::int32_t> min_max(const ChannelStore& st, int c, std::int64_t a, std::int64_t b);
    // Sums of cos and sin of (value / k) degrees over a..b.
    std::pair<double, double> cos_sin_sums(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k);

    // Forget every summary (the channels changed).
    void clear() { entries_.clear(); }

private:
    __extension__ using Square = __int128;
    struct Entry {
        std::int64_t n = -1;
        const std::int32_t* data = nullptr;
        std::vector<std::int32_t> probes;
        std::vector<std::int64_t> sum;
        std::vector<Square> square;
        std::vector<std::int32_t> lo, hi;
        double circular_k = 0;
        std::vector<double> cos_sum, sin_sum;
    };
    // The summary of channel c, rebuilt when the channel no longer matches it (another split, a
    // recomputed channel: checked at a spread of probe samples). Only the block sums are made at
    // once; squares and extremes, which few channels are asked for, the first time they are.
    Entry& entry(const ChannelStore& st, int c);
    static void build_squares(Entry& e);
    static void build_extremes(Entry& e);
    std::vector<Entry> entries_;
};

}  // namespace vekt
