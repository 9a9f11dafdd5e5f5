/*
 * Answers sum, variance, extreme and cosine/sine queries over a stretch of one channel by
 * combining stored results of 512-sample blocks and reading single samples only at the two ends.
 * Each query first calls entry(), which checks the cached summary against the channel and resets
 * it on a mismatch. It then fills any extra table it needs, and split_range() feeds the ends and
 * the whole blocks to two callbacks sharing the same totals. Queries change the cache, so calls on
 * one object must not overlap.
 */
#include "channels/range_blocks.h"

#include <algorithm>
#include <cmath>

#include "store/channel_store.h"
#include "store/parallel.h"

namespace vekt {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr std::int64_t probe_count = 64;

// An even step plus a stride of 7919 per probe, wrapped by % n to stay in [0, n). With n = 1000,
// probe 1 gives 999 / 63 + 7919 = 15 + 7919 = 7934, so index 934. The same k and n give the same
// index, which lets entry() compare stored probes with current samples.
std::int64_t probe_index(std::int64_t k, std::int64_t n) {
    if (n <= 1) return 0;
    return (k * (n - 1) / (probe_count - 1) + k * 7919) % n;
}

// Calls part(i0, i1) for the partial blocks at both ends (sample ranges [i0, i1)) and
// whole(k0, k1) for the whole blocks in between (block indexes [k0, k1)).
template <class Part, class Whole>
void split_range(std::int64_t a, std::int64_t b, Part part, Whole whole) {
    const std::int64_t B = RangeBlocks::block;
    const std::int64_t end = b + 1;
    // The first block edge is rounded up and the last one down, so only blocks wholly inside
    // count. For a = 100, b = 1600: k0 = 1 and k1 = 1601 / 512 = 3, giving samples [100, 512),
    // blocks [1, 3) and samples [1536, 1601).
    const std::int64_t k0 = (a + B - 1) / B, k1 = end / B;
    // No whole block fits, as for 600..1000, where k0 = 2 and k1 = 1. Splitting there at k0 * B =
    // 1024 would read past the end.
    if (k0 >= k1) {
        part(a, end);
        return;
    }
    part(a, k0 * B);
    whole(k0, k1);
    part(k1 * B, end);
}

}  // namespace

// The resize can move the entries, so a reference from an earlier call may not survive a call for
// a higher channel. Each query fetches one and uses it only until it returns.
RangeBlocks::Entry& RangeBlocks::entry(const ChannelStore& st, int c) {
    if (static_cast<std::size_t>(c) >= entries_.size()) entries_.resize(static_cast<std::size_t>(c) + 1);
    Entry& e = entries_[static_cast<std::size_t>(c)];
    const std::int64_t n = st.target_events;
    const std::int32_t* v = st.channel(c);
    bool current = e.n == n && e.data == v;
    for (std::int64_t k = 0; current && k < static_cast<std::int64_t>(e.probes.size()); ++k)
        current = v[probe_index(k, n)] == e.probes[static_cast<std::size_t>(k)];
    if (current) return e;

    // The full reset also empties the squares, extremes and cosine/sine tables. Their sizes then
    // differ from that of sum if there is a whole block, which makes the next query rebuild them.
    e = Entry{};
    e.n = n;
    e.data = v;
    e.probes.reserve(static_cast<std::size_t>(probe_count));
    for (std::int64_t k = 0; n > 0 && k < probe_count; ++k) e.probes.push_back(v[probe_index(k, n)]);
    const std::int64_t blocks = n / block;  // whole blocks only; the tail is read directly
    e.sum.resize(static_cast<std::size_t>(blocks));
    // Each block's summary reads only its own samples: the blocks are shared out over all cores.
    parallel_blocks(blocks, parallel_min_samples / block, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const std::int32_t* p = v + k * block;
            std::int64_t s = 0;
            for (std::int64_t i = 0; i < block; ++i) s += p[i];
            e.sum[static_cast<std::size_t>(k)] = s;
        }
    });
    return e;
}

void RangeBlocks::build_squares(Entry& e) {
    if (e.square.size() == e.sum.size()) return;
    const auto blocks = static_cast<std::int64_t>(e.sum.size());
    e.square.resize(e.sum.size());
    parallel_blocks(blocks, parallel_min_samples / block, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const std::int32_t* p = e.data + k * block;
            Square q = 0;
            for (std::int64_t i = 0; i < block; ++i) {
                // Widened before multiplying: x * x can reach 2^62, which needs 64 bits, and 512
                // such squares reach 2^71, which needs the 128-bit total.
                const std::int64_t x = p[i];
                q += static_cast<Square>(x * x);
            }
            e.square[static_cast<std::size_t>(k)] = q;
        }
    });
}

void RangeBlocks::build_extremes(Entry& e) {
    if (e.lo.size() == e.sum.size()) return;
    const auto blocks = static_cast<std::int64_t>(e.sum.size());
    e.lo.resize(e.sum.size());
    e.hi.resize(e.sum.size());
    parallel_blocks(blocks, parallel_min_samples / block, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const std::int32_t* p = e.data + k * block;
            std::int32_t lo = p[0], hi = p[0];
            for (std::int64_t i = 1; i < block; ++i) {
                lo = std::min(lo, p[i]);
                hi = std::max(hi, p[i]);
            }
            e.lo[static_cast<std::size_t>(k)] = lo;
            e.hi[static_cast<std::size_t>(k)] = hi;
        }
    });
}

std::int64_t RangeBlocks::sum(const ChannelStore& st, int c, std::int64_t a, std::int64_t b) {
    const Entry& e = entry(st, c);
    std::int64_t s = 0;
    split_range(
        a, b,
        [&](std::int64_t i0, std::int64_t i1) {
            for (std::int64_t i = i0; i < i1; ++i) s += e.data[i];
        },
        [&](std::int64_t k0, std::int64_t k1) {
            for (std::int64_t k = k0; k < k1; ++k) s += e.sum[static_cast<std::size_t>(k)];
        });
    return s;
}

double RangeBlocks::population_variance(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k) {
    Entry& e = entry(st, c);
    build_squares(e);
    std::int64_t s = 0;
    Square q = 0;
    split_range(
        a, b,
        [&](std::int64_t i0, std::int64_t i1) {
            for (std::int64_t i = i0; i < i1; ++i) {
                const std::int64_t x = e.data[i];
                s += x;
                q += static_cast<Square>(x * x);
            }
        },
        [&](std::int64_t k0, std::int64_t k1) {
            for (std::int64_t j = k0; j < k1; ++j) {
                s += e.sum[static_cast<std::size_t>(j)];
                q += e.square[static_cast<std::size_t>(j)];
            }
        });
    // n * sum(x^2) - sum(x)^2 is exact in 128 bits (n below 2^40 samples, |x| below 2^31).
    const Square n = b - a + 1;
    // This is the variance times n^2. Samples 1, 2, 3 give s = 6 and q = 14, so num = 3 * 14 - 36
    // = 6 and the result for k = 1 is 6 / 9 = 0.667; k = 2 divides that by 4. k must not be 0.
    const Square num = n * q - static_cast<Square>(s) * s;
    const long double nn = static_cast<long double>(n);
    return static_cast<double>(static_cast<long double>(num) / (nn * nn) / (static_cast<long double>(k) * k));
}

std::pair<std::int32_t, std::int32_t> RangeBlocks::min_max(const ChannelStore& st, int c, std::int64_t a, std::int64_t b) {
    Entry& e = entry(st, c);
    build_extremes(e);
    // The first sample seeds both extremes, so the stretch must not be empty.
    std::int32_t lo = e.data[a], hi = e.data[a];
    split_range(
        a, b,
        [&](std::int64_t i0, std::int64_t i1) {
            for (std::int64_t i = i0; i < i1; ++i) {
                lo = std::min(lo, e.data[i]);
                hi = std::max(hi, e.data[i]);
            }
        },
        [&](std::int64_t k0, std::int64_t k1) {
            for (std::int64_t k = k0; k < k1; ++k) {
                lo = std::min(lo, e.lo[static_cast<std::size_t>(k)]);
                hi = std::max(hi, e.hi[static_cast<std::size_t>(k)]);
            }
        });
    return {lo, hi};
}

std::pair<double, double> RangeBlocks::cos_sin_sums(const ChannelStore& st, int c, std::int64_t a, std::int64_t b,
                                                    double k) {
    Entry& e = entry(st, c);
    auto angle = [&](std::int64_t i) { return e.data[i] / k * pi / 180.0; };
    // The tables hold one divisor at a time: a query with another k recomputes every block, and
    // going back to the old k does so again.
    if (e.circular_k != k || e.cos_sum.size() != e.sum.size()) {
        e.circular_k = k;
        e.cos_sum.resize(e.sum.size());
        e.sin_sum.resize(e.sum.size());
        parallel_blocks(static_cast<std::int64_t>(e.sum.size()), parallel_min_samples / block, [&](std::int64_t j0, std::int64_t j1) {
            for (std::int64_t j = j0; j < j1; ++j) {
                double sc = 0, ss = 0;
                for (std::int64_t i = j * block; i < (j + 1) * block; ++i) {
                    sc += std::cos(angle(i));
                    ss += std::sin(angle(i));
                }
                e.cos_sum[static_cast<std::size_t>(j)] = sc;
                e.sin_sum[static_cast<std::size_t>(j)] = ss;
            }
        });
    }
    double sc = 0, ss = 0;
    split_range(
        a, b,
        [&](std::int64_t i0, std::int64_t i1) {
            for (std::int64_t i = i0; i < i1; ++i) {
                sc += std::cos(angle(i));
                ss += std::sin(angle(i));
            }
        },
        [&](std::int64_t k0, std::int64_t k1) {
            for (std::int64_t j = k0; j < k1; ++j) {
                sc += e.cos_sum[static_cast<std::size_t>(j)];
                ss += e.sin_sum[static_cast<std::size_t>(j)];
            }
        });
    return {sc, ss};
}

}  // namespace vekt
