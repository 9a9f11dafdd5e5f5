#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colours2d/timing_hist.h"

namespace vekt {
namespace {

// Seconds bytes for runs of the given lengths, counting up the second of the minute.
std::vector<std::uint8_t> runs(std::initializer_list<int> lengths, int start_second = 58) {
    std::vector<std::uint8_t> s;
    int sec = start_second;
    for (int n : lengths) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<std::uint8_t>(sec));
        sec = (sec + 1) % 60;
    }
    return s;
}

TEST(WholeFileTimingHist, CountsClosedRunsAfterTheFirstPartialSecond) {
    WholeFileTimingHist h;
    // Partial first second (3), closed runs 25, 25, 24, then an open run of 7.
    auto s = runs({3, 25, 25, 24, 7});
    full_file_timing_hist(s, h);
    EXPECT_EQ(h.timing_hist_counts[25], 2);
    EXPECT_EQ(h.timing_hist_counts[24], 1);
    EXPECT_EQ(h.timing_hist_counts[3], 0);
    EXPECT_EQ(h.timing_hist_counts[7], 0);
    EXPECT_EQ(h.timing_hist_first, 24);
    EXPECT_EQ(h.timing_hist_last, 25);
    EXPECT_FLOAT_EQ(h.timing_hist_scaled[25], 1.0f);
    EXPECT_NEAR(h.timing_hist_scaled[24], std::log(2.0) / std::log(3.0), 1e-6);
}

TEST(WholeFileTimingHist, EmptyCasesLeaveEverythingZeroWithoutDividingByZero) {
    for (auto s : {std::vector<std::uint8_t>{}, runs({40}), runs({5, 40})}) {
        WholeFileTimingHist h;
        h.timing_hist_counts[3] = 99;  // stale values are cleared
        full_file_timing_hist(s, h);
        for (int b = 0; b < timing_hist_bins; ++b) {
            ASSERT_EQ(h.timing_hist_counts[b], 0);
            ASSERT_EQ(h.timing_hist_scaled[b], 0.0f);  // no NaN from 0 / 0
        }
        EXPECT_EQ(h.timing_hist_first, 0);
        EXPECT_EQ(h.timing_hist_last, 0);
    }
}

TEST(WholeFileTimingHist, RunsOf1000OrMoreAreNotCounted) {
    WholeFileTimingHist h;
    full_file_timing_hist(runs({1, 1000, 999, 2}), h);
    EXPECT_EQ(h.timing_hist_counts[999], 1);
    EXPECT_EQ(h.timing_hist_last, 999);
}

TEST(SecondsHistogram, CountsRunsInTheStretchAndCentresTheAxis) {
    std::vector<std::int32_t> ch;
    for (int sec = 0; sec < 10; ++sec)
        for (int i = 0; i < (sec % 3 == 0 ? 20 : 30); ++i) ch.push_back(sec);
    // Whole split: runs 20,30,30,20,30,30,20,30,30 closed, the last (20) open.
    SecondsHist h = seconds_histogram(ch, 0, static_cast<std::int64_t>(ch.size()));
    EXPECT_EQ(h.time_histogram[30], 6);
    EXPECT_EQ(h.time_histogram[20], 3);
    EXPECT_EQ(h.most_frequent, 30);
    EXPECT_EQ(h.axis_min, 25);
    EXPECT_EQ(h.axis_max, 35);
    // Both lines on one sample, reversed or beyond the split: nothing counted, no out-of-range read.
    EXPECT_EQ(seconds_histogram(ch, 5, 5).most_frequent, 0);
    EXPECT_EQ(seconds_histogram(ch, 50, 10).time_histogram[30], 0);
    // From sample 150 (10 samples before second 6) to beyond the end: 10, 20, 30, 30 closed.
    SecondsHist far = seconds_histogram(ch, 150, 1'000'000);
    EXPECT_EQ(far.time_histogram[10], 1);
    EXPECT_EQ(far.time_histogram[20], 1);
    EXPECT_EQ(far.time_histogram[30], 2);
    EXPECT_EQ(seconds_histogram(ch, 0, 0).axis_max, 5);
}

TEST(SecondsHistogram, RunsOf100OrMoreAreIgnored) {
    std::vector<std::int32_t> ch(150, 1);
    ch.insert(ch.end(), 3, 2);
    ch.push_back(3);
    SecondsHist h = seconds_histogram(ch, 0, static_cast<std::int64_t>(ch.size()));
    EXPECT_EQ(h.time_histogram[3], 1);
    int total = 0;
    for (int v : h.time_histogram) total += v;
    EXPECT_EQ(total, 1);
}

}  // namespace
}  // namespace vekt
