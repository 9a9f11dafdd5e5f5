// Statistics cells of a bookmark: over the samples of a bookmark made between the white lines of
// a loaded file, VeDBA, pitch and pressure (depth) statistics equal a computation written here;
// a one-sample bookmark; the circular heading statistics; the titles of a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "annotate/bookmark_stats.h"
#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "app/view/trace_window_actions.h"

namespace vekt::testing {
namespace {

// The bookmark is made through the page controls, then each expected value is worked out with
// plain loops over the same stored samples. The raw integers are divided by the channel's divisor
// first, so both sides compare scaled values.
TEST(BookmarkStats, GroupsOfABookmarkEqualAnIndependentComputation) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_logger(b, dir, logger_file(fixtures::FixtureLayout::SWL, 30), "1000000"));
    set_white_lines(wb, 40, 700);
    press(wb, "bookmark_add_button");
    ASSERT_EQ(wb.bookmarks.table.size(), 1u);
    const Bookmark& bm = wb.bookmarks.table[0];
    // The bookmark holds whole-file samples while the store is indexed from the split's first
    // sample, hence the subtraction. Both ends count: 40 to 700 is a difference of 660 but 661
    // samples.
    const std::int64_t a = bm.start - split_first_sample(wb.split), e = bm.stop - split_first_sample(wb.split);
    ASSERT_EQ(e - a, 660);
    for (auto [channel, divisor] : {std::pair{9, 4096.0}, {140, 500.0}, {7, 100000.0}}) {
        SCOPED_TRACE(channel);
        std::vector<double> v;
        for (std::int64_t i = a; i <= e; ++i) v.push_back(wb.store.at(channel, i) / divisor);
        double mean = 0;
        for (double x : v) mean += x;
        mean /= static_cast<double>(v.size());
        double var = 0;
        for (double x : v) var += (x - mean) * (x - mean);
        // The divisor is the sample count, not the count less one.
        var /= static_cast<double>(v.size());
        const auto mx = std::max_element(v.begin(), v.end()), mn = std::min_element(v.begin(), v.end());
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        const BookmarkStatValues s = bookmark_channel_statistics(wb.store, channel, divisor, a, e, false);
        EXPECT_DOUBLE_EQ(s.max, *mx);
        EXPECT_DOUBLE_EQ(s.min, *mn);
        // max_element and min_element stop at the first of equal values, so a tie must report the
        // earliest sample, as an index within the split.
        EXPECT_EQ(s.max_index, a + (mx - v.begin()));
        EXPECT_EQ(s.min_index, a + (mn - v.begin()));
        EXPECT_NEAR(s.mean, mean, 1e-9 * std::max(1.0, std::fabs(mean)));
        EXPECT_NEAR(s.variance, var, 1e-9 * std::max(1.0, var));
        EXPECT_NEAR(s.stdev, std::sqrt(var), 1e-9 * std::max(1.0, var));
        // With 661 samples this is sorted entry 330, the true middle. An even count would take the
        // upper of the two middle values.
        EXPECT_DOUBLE_EQ(s.median, sorted[sorted.size() / 2]);
    }
    // A bookmark of one sample: every statistic is that sample, the deviation 0.
    const BookmarkStatValues one = bookmark_channel_statistics(wb.store, 9, 4096, a, a, false);
    EXPECT_DOUBLE_EQ(one.max, wb.store.at(9, a) / 4096.0);
    EXPECT_DOUBLE_EQ(one.min, one.max);
    EXPECT_DOUBLE_EQ(one.mean, one.max);
    EXPECT_DOUBLE_EQ(one.median, one.max);
    EXPECT_EQ(one.stdev, 0);
}

// A plain average of 350 and 10 degrees would be 180, the opposite direction, so this pair tells
// circular averaging from ordinary averaging.
TEST(BookmarkStats, HeadingsAroundNorthAverageToNorth) {
    ChannelStore st;
    st.allocate(2);
    st.target_events = 2;
    st.at(133, 0) = 350 * 4096;
    st.at(133, 1) = 10 * 4096;
    const BookmarkStatValues h = bookmark_channel_statistics(st, 133, 4096, 0, 1, true);
    EXPECT_NEAR(std::fmod(h.mean + 360.0, 360.0), 0.0, 1e-9);
    // Each heading lies 10 degrees from north, so the sideways parts of the two unit vectors
    // cancel and their mean has length cos 10, about 0.985.
    EXPECT_NEAR(h.mean_r, std::cos(10.0 * 3.14159265358979 / 180.0), 1e-9);
    // Compared modulo 180, because opposite directions count as one axis here.
    EXPECT_NEAR(std::fmod(h.bimodal_mean + 180.0, 180.0), 0.0, 1e-9);
}

TEST(BookmarkStats, TitlesOfAGroup) {
    const auto& g = bookmark_stat_groups();
    ASSERT_EQ(g.front().stems.size(), 3u);
    BookmarkStatChoices c;
    c.max = c.stdev = true;
    // Titles run statistic by statistic, and stem by stem within each. The stdev choice alone
    // brings both the Std Dev and the Variance columns.
    EXPECT_EQ(bookmark_stat_group_titles(g.front(), c),
              "Accel X Max\tAccel Y Max\tAccel Z Max\tAccel X Std Dev\tAccel Y Std Dev\tAccel Z Std Dev\t"
              "Accel X Variance\tAccel Y Variance\tAccel Z Variance\t");
    // The total spans all groups, so adding or removing a channel in one of them changes this
    // number.
    std::size_t channels = 0;
    for (const auto& x : g) channels += x.channels.size();
    EXPECT_EQ(channels, 66u);
}

}  // namespace
}  // namespace vekt::testing
