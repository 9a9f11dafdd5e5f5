#pragma once
// Shared set-up of the derived-channel tests: a workbench whose store holds one synthetic split,
// and direct per-sample references of the kernels.
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "support/test_support.h"

namespace vekt::testing {

// A workbench with a split of `n` samples, all channels 0.
struct SplitBench : TestBench {
    explicit SplitBench(std::int64_t n) {
        wb.store.allocate(n);
        wb.store.target_events = static_cast<std::int32_t>(n);
        wb.derived.facts.before_main_loop = false;
    }
    std::int32_t* ch(int c) { return wb.store.channel(c); }
    std::int64_t n() const { return wb.store.target_events; }
    void fill(int c, const std::function<double(std::int64_t)>& f) {
        for (std::int64_t i = 0; i < n(); ++i) ch(c)[i] = static_cast<std::int32_t>(std::lround(f(i)));
    }
    std::vector<std::int32_t> copy(int c) { return {ch(c), ch(c) + n()}; }
};

// The smoothing kernel evaluated sample by sample: taps i - w/2 .. i - w/2 + n - 1 summed afresh.
inline std::vector<std::int32_t> reference_smooth(std::vector<std::int32_t> src, int w, int r) {
    const std::int64_t T = static_cast<std::int64_t>(src.size());
    std::vector<std::int32_t> dst(src.size(), 0);
    if (w % 2 == 0 && r > 1) ++w;
    const std::int64_t h = w / 2;
    for (int p = 0; p < r; ++p) {
        for (std::int64_t i = h; i <= T - h - 1; ++i) {
            std::int64_t s = 0;
            for (std::int64_t k = -h; k < h + (w % 2); ++k) s += src[static_cast<std::size_t>(i + k)];
            dst[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(s / w);
        }
        src = dst;
    }
    return dst;
}

// Noisy acceleration-like values around `centre` counts.
inline std::function<double(std::int64_t)> noisy(unsigned seed, double centre, double spread) {
    auto gen = std::make_shared<std::mt19937>(seed);
    auto dist = std::make_shared<std::uniform_real_distribution<double>>(-spread, spread);
    return [gen, dist, centre](std::int64_t) { return centre + (*dist)(*gen); };
}

}  // namespace vekt::testing
