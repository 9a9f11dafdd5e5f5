#include "channels/smoothing.h"
#include "channels/wide_clones.h"
#include "channels/parallel_runs.h"

#include <algorithm>

#include "store/parallel.h"

namespace vekt {

namespace {

// One pass of the integer kernel over samples first..last: dest[i] = trunc(S_i / n) with S_i the
// sum of in[i - h .. i - h + n - 1], S_first given. A block of sums first (a chain of integer
// adds), then their quotients in a loop of independent divisions. |S| < 2^53 and n < 2^22, so the
// double quotient truncates to exactly S / n (a fractional part of at least 1/n is far above its
// rounding) at a fraction of the cost of a 64-bit integer division.
VEKT_WIDE_CLONES
void window_means(const std::int32_t* in, std::int32_t* dest, std::int64_t first, std::int64_t last, std::int64_t h,
                  std::int64_t n, std::int64_t sum) {
    const double nd = static_cast<double>(n);
    constexpr std::int64_t block = 1024;
    double sums[block];
    for (std::int64_t b = first; b <= last; b += block) {
        const std::int64_t count = std::min(block, last - b + 1);
        const std::int32_t* add = in + (b - h + n);
        const std::int32_t* drop = in + (b - h);
        // The sum after the last sample would read past the window's end: stop one short there.
        const std::int64_t steps = b + count - 1 < last ? count : count - 1;
        for (std::int64_t j = 0; j < steps; ++j) {
            sums[j] = static_cast<double>(sum);
            sum += static_cast<std::int64_t>(add[j]) - drop[j];
        }
        if (steps < count) sums[steps] = static_cast<double>(sum);
        std::int32_t* out = dest + b;
        for (std::int64_t j = 0; j < count; ++j) out[j] = static_cast<std::int32_t>(sums[j] / nd);
    }
}

}  // namespace

void channel_smooth_int(const std::int32_t* src, std::int64_t start, std::int64_t stop, int repeats,
                        int smoothing_level, std::int32_t* dest, std::int64_t target_events,
                        std::vector<std::int32_t>& scratch) {
    start = std::max<std::int64_t>(start, 0);
    stop = std::min(stop, target_events);
    if (stop <= start) return;
    int w = std::max(smoothing_level, 1);
    if (w % 2 == 0 && repeats > 1) ++w;
    const std::int64_t h = w / 2;
    const std::int64_t n = w;
    // Output samples start + h .. stop - h - 1; the window of sample i is i - h .. i - h + n - 1,
    // so no window reaches outside [start, stop). Everything else in [start, stop) is 0.
    const std::int64_t first = start + h, last = stop - h - 1;
    if (repeats <= 0 || first > last) {
        std::fill(dest + start, dest + stop, 0);
        return;
    }
    // The first pass reads the source itself unless it is the destination; later passes read the
    // previous pass from the scratch channel.
    const std::int32_t* in = src;
    if (src == dest) {
        scratch.resize(static_cast<std::size_t>(target_events));
        std::copy(src + start, src + stop, scratch.begin() + start);
        in = scratch.data();
    }
    for (int pass = 0; pass < repeats; ++pass) {
        std::fill(dest + start, dest + first, 0);
        std::fill(dest + last + 1, dest + stop, 0);
        // The window sums are exact integers, so a block that starts its own sum afresh gives the
        // values of one pass from the start: the blocks are shared out over the cores.
        parallel_runs(last - first + 1, std::max(parallel_min_samples, 4 * n), [&](std::int64_t a, std::int64_t b) {
            std::int64_t sum = 0;
            for (std::int64_t k = 0; k < n; ++k) sum += in[first + a - h + k];
            window_means(in, dest, first + a, first + b - 1, h, n, sum);
        });
        if (pass + 1 < repeats) {
            scratch.resize(static_cast<std::size_t>(target_events));
            std::copy(dest + start, dest + stop, scratch.begin() + start);
            in = scratch.data();
        }
    }
}

void channel_smooth_float(const float* src, std::int64_t start, std::int64_t stop, int repeats,
                          int smoothing_level, float* dest, std::int64_t target_events,
                          std::vector<float>& scratch) {
    start = std::max<std::int64_t>(start, 0);
    stop = std::min(stop, target_events);
    if (stop <= start) return;
    int w = std::max(smoothing_level, 1);
    if (w % 2 == 0 && repeats > 1) ++w;
    const std::int64_t h = w / 2;
    const std::int64_t n = w;
    const std::int64_t first = start + h, last = stop - h - 1;
    const float nf = static_cast<float>(n);
    // Each pass reads [start, stop) of its input: the source itself in the first pass unless it is
    // the destination, then the previous pass as copied into the scratch channel.
    auto copy_to_scratch = [&](const float* from) {
        scratch.resize(static_cast<std::size_t>(target_events));
        parallel_blocks(stop - start, 1 << 16, [&](std::int64_t a, std::int64_t b) {
            std::copy(from + start + a, from + start + b, scratch.begin() + start + a);
        });
    };
    const float* in = src;
    if (src == dest) {
        copy_to_scratch(src);
        in = scratch.data();
    }
    for (int pass = 0; pass < repeats; ++pass) {
        // Each sample's window is summed in single precision from its first tap to its last. A
        // block of samples is summed side by side, tap after tap: every sample still adds its
        // taps in that order (so the sums are those of one sample at a time), but the additions
        // of neighbouring samples share vector registers. Blocks go to all cores.
        if (first <= last) {
            parallel_blocks(last - first + 1, std::max<std::int64_t>(parallel_min_samples, 4 * n), [&](std::int64_t a, std::int64_t b) {
                constexpr std::int64_t block = 256;
                float sums[block];
                for (std::int64_t i0 = first + a; i0 < first + b; i0 += block) {
                    const std::int64_t count = std::min(block, first + b - i0);
                    std::fill_n(sums, count, 0.0f);
                    for (std::int64_t k = 0; k < n; ++k) {
                        const float* tap = in + (i0 - h + k);
                        for (std::int64_t j = 0; j < count; ++j) sums[j] += tap[j];
                    }
                    for (std::int64_t j = 0; j < count; ++j) dest[i0 + j] = sums[j] / nf;
                }
            });
        }
        if (pass + 1 < repeats) {
            copy_to_scratch(dest);
            in = scratch.data();
        }
    }
}

}  // namespace vekt
