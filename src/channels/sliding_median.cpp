#include "channels/sliding_median.h"

#include <algorithm>

namespace vekt {

void SlidingMedian::start(const std::int32_t* first, std::int64_t count) {
    sorted_.assign(first, first + count);
    std::sort(sorted_.begin(), sorted_.end());
}

void SlidingMedian::slide(std::int32_t leaving, std::int32_t arriving) {
    const auto b = sorted_.begin(), e = sorted_.end();
    const auto p = std::lower_bound(b, e, leaving);  // one copy of the leaving value
    if (arriving > leaving) {
        // The values between the leaving one and the place of the arriving one move down a slot.
        const auto q = std::lower_bound(p + 1, e, arriving);
        std::move(p + 1, q, p);
        *(q - 1) = arriving;
    } else if (arriving < leaving) {
        const auto q = std::upper_bound(b, p, arriving);
        std::move_backward(q, p, p + 1);
        *q = arriving;
    }
}

void sliding_medians(const std::int32_t* src, std::int64_t h, std::int64_t from, std::int64_t to, std::int32_t* out) {
    if (from >= to) return;
    SlidingMedian m;
    m.start(src + from - h, 2 * h + 1);
    out[from] = m.median();
    for (std::int64_t i = from + 1; i < to; ++i) {
        m.slide(src[i - h - 1], src[i + h]);
        out[i] = m.median();
    }
}

}  // namespace vekt
