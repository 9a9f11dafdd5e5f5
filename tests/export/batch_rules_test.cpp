// The arithmetic of batch runs: next splits, alternating ranges, event-range splits and the
// dead-reckoning hand-over sample.
#include <gtest/gtest.h>

#include <vector>

#include "export/batch_rules.h"
#include "store/split_state.h"

namespace vekt {
namespace {

SplitState split_of(std::int64_t total, std::int64_t e) {
    SplitState s;
    s.total_events = total;
    s.initial_events_per_file = e;
    s.events_per_file = e;
    set_split_counts(s);
    return s;
}

TEST(BatchRules, NextSplitOfSelectiveAndPlainRuns) {
    // Splits 2 and 5 of 5 marked: a run from nothing loads 2, then 5, then ends (N + 1 = 7).
    const std::vector<std::uint8_t> list{0, 1, 0, 0, 1};
    EXPECT_EQ(next_marked_split(list, 0, 7), 2);
    EXPECT_EQ(next_marked_split(list, 2, 7), 5);
    EXPECT_EQ(next_marked_split(list, 5, 7), 7);
    EXPECT_EQ(next_marked_split({}, 0, 3), 3);
    // Plain runs visit the odd splits 1, 3, 5.
    EXPECT_EQ(next_plain_split(-1), 1);
    EXPECT_EQ(next_plain_split(1), 3);
    EXPECT_EQ(next_plain_split(3), 5);
}

// A whole-file search visits every split; the shares it takes follow each other without gap or
// overlap from sample 0 to the end of the file, and each lies at least a quarter split (less one
// sample for sizes that are not multiples of four) from every edge of its split that is not
// within a quarter split of the file's end.
TEST(BatchRules, SearchSharesTileTheFileClearOfSplitEdges) {
    struct Case {
        std::int64_t total, e;
    };
    for (const Case c : {Case{3500, 1000}, Case{3500, 1002}, Case{3500, 1001}, Case{3517, 1003}, Case{4100, 1000},
                         Case{4000, 1000}, Case{999, 1000}, Case{7001, 998}, Case{14600, 3000}, Case{3013, 1001}}) {
        SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.e));
        const SplitState sp = split_of(c.total, c.e);
        const std::int64_t n_splits = sp.number_of_splits_in_file;
        EXPECT_EQ(search_split_count(sp), n_splits);
        std::int64_t next = 0, visited = 0;
        for (std::int64_t s = next_search_split(sp, -1); s <= n_splits; s = next_search_split(sp, s)) {
            ++visited;
            const SampleSpan share = search_share(sp, s);
            if (share.empty()) continue;
            ASSERT_EQ(share.first, next) << "split " << s;
            const std::int64_t start = split_start(sp, s), end = start + split_length(sp, s);
            ASSERT_GE(share.first, start);
            ASSERT_LE(share.end, end);
            // Near the file's end a margin is the same in any split that reaches it.
            if (start > 0 && share.first < c.total - c.e / 4) {
                EXPECT_GE(share.first - start, c.e / 4 - 1) << "split " << s;
            }
            if (end < c.total - c.e / 4) {
                EXPECT_GE(end - share.end, c.e / 4 - 1) << "split " << s;
            }
            next = share.end;
        }
        EXPECT_EQ(visited, n_splits);
        EXPECT_EQ(next, c.total);
    }
    // A load by days searches each day whole, one split per day.
    SplitState days = split_of(300, 1000);
    days.day_sample_counts = {100, 120, 80};
    days.max_halves = 5;
    EXPECT_EQ(search_split_count(days), 3);
    EXPECT_EQ(next_search_split(days, 1), 3);
    EXPECT_EQ(search_share(days, 3).first, 100);
    EXPECT_EQ(search_share(days, 3).end, 220);
}

// An alternating run over consecutive splits a..b covers the samples of a's start to b's end
// exactly once, for split sizes that are and are not multiples of four, and for files whose last
// split is shorter than a quarter.
TEST(BatchRules, AlternatingRangesJoinWithoutGapOrOverlap) {
    struct Case {
        std::int64_t total, e;
    };
    for (const Case c : {Case{3500, 1000}, Case{3500, 1002}, Case{3500, 1001}, Case{3517, 1003}, Case{4100, 1000},
                         Case{4000, 1000}, Case{999, 1000}, Case{7001, 998}}) {
        SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.e));
        const SplitState sp = split_of(c.total, c.e);
        const std::int64_t n_splits = sp.number_of_splits_in_file;
        for (std::int64_t a = 1; a <= n_splits; ++a) {
            for (std::int64_t b = a; b <= n_splits; ++b) {
                std::int64_t next = split_start(sp, a);
                for (std::int64_t s = a; s <= b; ++s) {
                    AlternatingRole role;
                    role.first = s == a;
                    role.last = s == b;
                    const SampleRange r = alternating_range(sp, s, c.e / 4, role);
                    if (r.empty()) continue;
                    ASSERT_EQ(split_start(sp, s) + r.lo, next) << "split " << s << " of run " << a << "-" << b;
                    ASSERT_LT(r.hi, split_length(sp, s));
                    next = split_start(sp, s) + r.hi + 1;
                }
                EXPECT_EQ(next, split_start(sp, b) + split_length(sp, b)) << "run " << a << "-" << b;
            }
        }
    }
}

TEST(BatchRules, EventRangeSplitsAtSplitBorders) {
    struct Case {
        std::int64_t S, P, e, first, last;
    };
    const Case cases[] = {
        {100, 200, 1000, 1, 1},     // inside one split: both cuts there
        {800, 900, 1000, 2, 2},     // wholly in the last quarter of split 1: the half-offset split 2
        {750, 900, 1000, 1, 1},     // sample 750 is still split 1's own
        {751, 1400, 1000, 2, 2},
        {751, 1600, 1000, 2, 3},
        {1800, 2600, 1000, 4, 5},   // last quarter of odd split 3 starts in split 4
        {100, 1499, 1000, 1, 2},    // stop in the first half of split 3 ends in split 2
        {100, 1500, 1000, 1, 3},
        {0, 4999, 1000, 1, 9},
        {751, 760, 1002, 1, 1},     // e = 1002: split 1 exports up to 501 + 250 = 751
        {752, 760, 1002, 2, 2},
        {2800, 2990, 1000, 6, 6},
    };
    for (const Case& c : cases) {
        const EventRangeSplits r = event_range_splits(c.S, c.P, c.e);
        EXPECT_EQ(r.first, c.first) << c.S << ".." << c.P;
        EXPECT_EQ(r.last, c.last) << c.S << ".." << c.P;
        // The start split's export reaches S, the stop split holds P.
        const SplitState sp = split_of(10000, c.e);
        EXPECT_LE(split_start(sp, r.first), c.S);
        EXPECT_LE(split_start(sp, r.last), c.P);
        EXPECT_LT(c.P, split_start(sp, r.last) + c.e);
    }
}

TEST(BatchRules, SetButtonsUseTheSplitStart) {
    const SplitState sp = split_of(10000, 1001);
    EXPECT_EQ(whole_file_sample(sp, 1, 7), 7);
    EXPECT_EQ(whole_file_sample(sp, 2, 7), 500 + 7);
    EXPECT_EQ(whole_file_sample(sp, 3, 0), 1001);
    EXPECT_EQ(whole_file_sample(sp, 4, 3), 1001 + 500 + 3);
}

TEST(BatchRules, GpsHandoverSampleAndPosition) {
    std::vector<std::int32_t> fix(3000, 0);
    fix[800] = 4;
    fix[1200] = 5;
    fix[1990] = 6;  // past the limit of 2000 - 1000 = 1000 .. kept out
    EXPECT_EQ(gps_handover_sample(fix, 750, 2000, false), 800);
    EXPECT_EQ(gps_handover_sample(fix, 750, 2000, true), 1990);
    EXPECT_EQ(gps_handover_sample(fix, 750, 1000, true), 800);
    EXPECT_EQ(gps_handover_sample(fix, 900, 1000, false), 900);  // none: stays at the 75 % sample
    EXPECT_EQ(gps_handover_sample({}, 750, 2000, false), 750);

    std::vector<double> track{1, 2, 3, 0, 10, 20, 30, 0};
    HandoverPosition p;
    ASSERT_TRUE(handover_position(track, 1, p));
    EXPECT_EQ(p.longitude, 10);
    EXPECT_EQ(p.latitude, 20);
    EXPECT_EQ(p.height, 30);
    EXPECT_FALSE(handover_position(track, 2, p));
    EXPECT_FALSE(handover_position(track, -1, p));
}

}  // namespace
}  // namespace vekt
