#pragma once
// The median of a window that slides one sample at a time, kept as a sorted copy of the window:
// each step takes the leaving value out and puts the arriving one in with one move of the values
// between them, instead of selecting the median afresh from a copy of the whole window.
#include <cstdint>
#include <vector>

namespace vekt {

class SlidingMedian {
public:
    // Starts at the `count` values from `first` on (count odd, at least 1).
    void start(const std::int32_t* first, std::int64_t count);
    // The window moves on: `leaving` (a value of the window) goes, `arriving` comes in.
    void slide(std::int32_t leaving, std::int32_t arriving);
    // The middle value of the sorted window: the same value a selection of element count / 2
    // gives.
    std::int32_t median() const { return sorted_[sorted_.size() / 2]; }

private:
    std::vector<std::int32_t> sorted_;
};

// out[i] = the median of src[i - h .. i + h] for i in [from, to); h <= from and to + h <= the
// length of src.
void sliding_medians(const std::int32_t* src, std::int64_t h, std::int64_t from, std::int64_t to, std::int32_t* out);

}  // namespace vekt
