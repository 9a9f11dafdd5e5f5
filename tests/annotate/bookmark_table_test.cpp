// The bookmark table on its own: sorting, deleting, merging neighbours, the split a bookmark
// belongs to, and the channels and coverage derived from it.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "annotate/bookmark_channels.h"
#include "annotate/bookmark_table.h"
#include "store/channel_store.h"

namespace vekt {
namespace {

// Both ends belong to the bookmark; fields not set here keep their defaults.
Bookmark bm(std::int64_t a, std::int64_t b, int category = 0) {
    Bookmark x;
    x.start = a;
    x.stop = b;
    x.category = category;
    return x;
}

TEST(BookmarkTable, SortIsStableAndRenumbersTheOrder) {
    BookmarkTable t;
    // The category serves as a tag that tells the two bookmarks starting at 100 apart after
    // sorting.
    for (auto [a, c] : {std::pair{500, 0}, {100, 1}, {300, 2}, {100, 3}}) ASSERT_TRUE(t.add(bm(a, a + 10, c)));
    // Before sorting, order is the creation position, so the third bookmark added has 2. Sorting
    // rewrites it to the row index.
    EXPECT_EQ(t[2].order, 2);
    t.sort_by_start();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].start, 100);
    EXPECT_EQ(t[0].category, 1);  // ties keep their creation order
    EXPECT_EQ(t[1].category, 3);
    EXPECT_EQ(t[2].start, 300);
    EXPECT_EQ(t[3].start, 500);
    for (std::size_t k = 0; k < t.size(); ++k) EXPECT_EQ(t[k].order, static_cast<int>(k));
}

TEST(BookmarkTable, CapacityIsALogicalLimit) {
    BookmarkTable t;
    t.capacity = 2;
    EXPECT_TRUE(t.add(bm(0, 1)));
    EXPECT_TRUE(t.add(bm(2, 3)));
    EXPECT_TRUE(t.full());
    EXPECT_FALSE(t.add(bm(4, 5)));
    EXPECT_EQ(t.size(), 2u);
}

// Input may stand in any order; the expected ranges are in start order. Proximity is the largest
// allowed difference between a start and the preceding stop: with 5, a stop at 10 joins a start at
// 14 (difference 4) but not one at 16 (difference 6).
struct MergeCase {
    std::vector<Bookmark> in;
    std::int64_t proximity;
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
};

// In the case with three bookmarks from 0, the nested 10 to 20 must not pull the stop back from
// 100. Only then is 103 within 5 of the stop, giving 0 to 110. The case with proximity 2 shows
// that a difference equal to the limit still joins, and that unsorted input is accepted.
TEST(BookmarkTable, MergeNeighbours) {
    const std::vector<MergeCase> cases = {
        {{bm(0, 10), bm(14, 20)}, 5, {{0, 20}}},
        {{bm(0, 10, 0), bm(14, 20, 1)}, 5, {{0, 10}, {14, 20}}},
        {{bm(0, 10), bm(16, 20)}, 5, {{0, 10}, {16, 20}}},
        // A bookmark nested in another keeps the outer stop.
        {{bm(0, 100), bm(10, 20)}, 5, {{0, 100}}},
        {{bm(0, 100), bm(10, 20), bm(103, 110)}, 5, {{0, 110}}},
        {{bm(30, 40), bm(0, 10), bm(12, 20)}, 2, {{0, 20}, {30, 40}}},
        {{bm(0, 10), bm(12, 20, 1), bm(22, 30)}, 5, {{0, 10}, {12, 20}, {22, 30}}},
    };
    for (const MergeCase& c : cases) {
        BookmarkTable t;
        for (const Bookmark& b : c.in) t.add(b);
        t.merge_neighbours(c.proximity);
        ASSERT_EQ(t.size(), c.out.size());
        for (std::size_t k = 0; k < t.size(); ++k) {
            EXPECT_EQ(t[k].start, c.out[k].first) << k;
            EXPECT_EQ(t[k].stop, c.out[k].second) << k;
        }
    }
}

// The one-pass merge equals the repeated "first joinable pair" search with the larger stop kept.
TEST(BookmarkTable, MergeMatchesTheRestartingSearch) {
    // The fixed seed gives the same tables on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        BookmarkTable t;
        std::vector<Bookmark> ref;
        for (int k = 0; k < 60; ++k) {
            const std::int64_t a = rng() % 1000;
            Bookmark b = bm(a, a + rng() % 40, static_cast<int>(rng() % 3));
            t.add(b);
            ref.push_back(b);
        }
        // Stability matters: among equal starts, creation order decides which categories become
        // neighbours and so which rows can join.
        std::stable_sort(ref.begin(), ref.end(), [](const Bookmark& x, const Bookmark& y) { return x.start < y.start; });
        // Every join restarts the search, since the larger stop may now reach a row that was too
        // far away. Each join removes a row, so the loop ends.
        for (bool again = true; again && ref.size() > 1;) {
            again = false;
            for (std::size_t k = 0; k + 1 < ref.size(); ++k) {
                // Overlapping rows give a negative difference and join too. Only adjacent rows are
                // compared, so a row of another category between two of the same category keeps
                // them apart.
                if (ref[k].category == ref[k + 1].category && ref[k + 1].start - ref[k].stop <= 3) {
                    ref[k].stop = std::max(ref[k].stop, ref[k + 1].stop);
                    ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                    again = true;
                    break;
                }
            }
        }
        t.merge_neighbours(3);
        ASSERT_EQ(t.size(), ref.size());
        for (std::size_t k = 0; k < ref.size(); ++k) {
            EXPECT_EQ(t[k].start, ref[k].start);
            EXPECT_EQ(t[k].stop, ref[k].stop);
        }
    }
}

TEST(BookmarkTable, EraseRangeStaysInsideTheTable) {
    BookmarkTable t;
    for (int k = 0; k < 5; ++k) t.add(bm(k * 10, k * 10 + 5));
    // Row indexes count from 0 and the last one is included. Of five rows, 3 to 99 is cut to rows
    // 3 and 4, and the number erased is returned.
    EXPECT_EQ(t.erase_range(3, 99), 2u);
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(t.erase_range(7, 9), 0u);
    t.erase(0);
    EXPECT_EQ(t[0].start, 10);
}

// Splits are one split size long and advance by half of it. A bookmark within one whole block of
// 2000 gets that block's odd number: 2100 to 2200 is in block 1, so split 3, although split 2
// holds it as well. One that crosses a block border, such as 1500 to 2500, gets the even split
// lying over the border.
TEST(BookmarkTable, SplitNumberOfABookmark) {
    EXPECT_EQ(bookmark_split_number(bm(1000, 1999), 2000), 1);
    EXPECT_EQ(bookmark_split_number(bm(1500, 2500), 2000), 2);
    EXPECT_EQ(bookmark_split_number(bm(0, 10), 2000), 1);
    EXPECT_EQ(bookmark_split_number(bm(2100, 2200), 2000), 3);
    EXPECT_EQ(bookmark_listing_item(0, bm(1500, 2500), 2000), "Bookmark no. 1: Split: 2 D'point 1501 to 2501");
    // Windows hold S samples: 0..1999, 1000..2999, 2000..3999.
    EXPECT_TRUE(bookmark_fits_a_split(bm(1000, 2999), 2000, 10000));
    EXPECT_FALSE(bookmark_fits_a_split(bm(999, 3000), 2000, 10000));  // 1.6 split sizes
    // At 1002 samples it is short enough, yet it starts before split 3 and ends one sample past
    // split 2, which stops at 2999.
    EXPECT_FALSE(bookmark_fits_a_split(bm(1999, 3000), 2000, 10000));
    // The file's last sample is 9999, as samples count from 0.
    EXPECT_FALSE(bookmark_fits_a_split(bm(9000, 10000), 2000, 10000));  // past the file end
}

// The index must give what a pass over the whole table gives: the first row in table order that
// holds the sample and is accepted, also after the table changed behind it.
TEST(BookmarkStartIndex, FindsWhatAPassOverTheTableFinds) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int64_t> start(0, 5000), length(0, 400);
    std::uniform_int_distribution<int> category(0, 3);
    BookmarkTable t;
    // About a dozen bookmarks cover a typical sample and the rows are not in start order, so the
    // first match by row often differs from the first by start.
    for (int k = 0; k < 300; ++k) {
        const std::int64_t a = start(rng);
        ASSERT_TRUE(t.add(bm(a, a + length(rng), category(rng))));
    }
    // Refusing one category forces the index to look past a holder that is not accepted.
    const auto accept = [](const Bookmark& b) { return b.category != 2; };
    const auto by_pass = [&](const BookmarkTable& table, std::int64_t s) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < table.size(); ++k)
            if (table[k].start <= s && s <= table[k].stop && accept(table[k])) return k;
        return std::nullopt;
    };
    BookmarkStartIndex index;
    const auto check_all = [&](const BookmarkTable& table, const char* when) {
        // The probes run from -2 to 5401, just outside the lowest possible start and the highest
        // stop of the first build, 5000 + 400.
        for (std::int64_t s = -2; s <= 5402; s += 3) ASSERT_EQ(index.first_holding(table, s, accept), by_pass(table, s)) << when << " at " << s;
    };
    check_all(t, "first build");
    // The write goes through a row reference, with no add or erase call to announce it. The new
    // length also exceeds the 400 used so far, so a search limited by the old longest bookmark
    // would miss it.
    t[10].stop = t[10].start + 4000;  // a long bookmark written through a row
    check_all(t, "after a row was lengthened");
    t.erase_range(0, 5);
    check_all(t, "after rows were erased");
    t.sort_by_start();
    check_all(t, "after sorting");
    // One index serves two tables in turn, so rows remembered from one must not answer for the
    // other.
    BookmarkTable other = t;
    other.erase(0);
    check_all(other, "on another table");
    check_all(t, "back on the first table");
    t.clear();
    check_all(t, "on an empty table");
}

TEST(BookmarkChannels, OverlapCategoryAndColour) {
    ChannelStore st;
    st.allocate(1000);
    st.target_events = 1000;
    BookmarkTable t;
    Bookmark a = bm(100, 200, 2);
    a.colour = {1.0, 0.5, 0.0, 0.5};
    Bookmark b = bm(150, 300, 4);
    b.colour = {0.2, 0.4, 0.6, 0.5};
    t.add(a);
    t.add(b);
    const std::int64_t first = 5000;  // the split's first whole-file sample
    // The fill expects whole-file samples and takes off the split's first one, so the shifted
    // bookmarks land on samples 100 to 300 again.
    BookmarkTable shifted = t;
    for (std::size_t k = 0; k < shifted.size(); ++k) {
        shifted[k].start += first;
        shifted[k].stop += first;
    }
    fill_bookmarker_channel_with_markers(st, shifted, first, false);
    EXPECT_EQ(st.at(bmch::number, 99), 0);
    EXPECT_EQ(st.at(bmch::number, 100), 1);
    EXPECT_EQ(st.at(bmch::number, 149), 1);
    // Both ends of the overlap are probed. The number becomes the 65535 marker, while category and
    // colour come from the later row.
    for (int i : {150, 175, 200}) {
        EXPECT_EQ(st.at(bmch::number, i), 65535);
        EXPECT_EQ(st.at(bmch::category, i), 4);
        EXPECT_EQ(st.at(bmch::colour, i), 51 + 256 * 102 + 65536 * 153);
    }
    EXPECT_EQ(st.at(bmch::number, 201), 2);
    // Colour parts are fractions scaled by 255 and cut, not rounded: 0.5 gives 127.5 and is stored
    // as 127. The fourth part does not enter the packed value.
    EXPECT_EQ(st.at(bmch::colour, 120), 255 + 256 * 127);
    EXPECT_EQ(st.at(bmch::number, 301), 0);
}

TEST(BookmarkChannels, FillsStayInsideTheSplit) {
    ChannelStore st;
    st.allocate(100);
    st.target_events = 100;
    // The filler value makes a write outside the intended channel visible.
    std::fill(st.graph_data.begin(), st.graph_data.end(), -7);
    BookmarkTable t;
    t.add(bm(950, 1150, 1));  // reaches past both ends of the split 1000..1099
    fill_bookmarker_channel_with_markers(st, t, 1000, false);
    populate_behaviour_channel72_with_bookmark_categories(st, t, 1000);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(st.at(bmch::number, i), 1);
        // The result is 0 rather than -7, so the channel is cleared even though its only bookmark
        // is skipped. The number channel, by contrast, clips the bookmark to the split.
        EXPECT_EQ(st.at(bmch::behaviour, i), 0);  // not wholly inside
    }
    EXPECT_EQ(st.at(bmch::number + 1, 0), -7);
    EXPECT_EQ(st.at(bmch::number - 1, 99), -7);
    BookmarkTable inside;
    inside.add(bm(1010, 1020, 1));
    inside.add(bm(1040, 1050, 2));
    populate_behaviour_channel72_with_bookmark_categories(st, inside, 1000);
    fill_between_bookmarks_channel78(st, inside, 1000);
    // The stored value is the category plus one, which leaves 0 to mean no bookmark.
    EXPECT_EQ(st.at(bmch::behaviour, 10), 2);
    EXPECT_EQ(st.at(bmch::behaviour, 45), 3);
    EXPECT_EQ(st.at(bmch::between, 19), 0);
    // The marked gap takes in the first bookmark's stop, 20, but ends before the second one's
    // start, 40.
    EXPECT_EQ(st.at(bmch::between, 20), 255);
    EXPECT_EQ(st.at(bmch::between, 39), 255);
    EXPECT_EQ(st.at(bmch::between, 40), 0);
}

TEST(BookmarkChannels, CoverageHistogram) {
    BookmarkTable t;
    t.add(bm(0, 99));
    t.add(bm(50, 149));
    t.add(bm(5000, 6000));  // starts after the range
    // With 400 samples spread over 400 bins, a bin can be read as a sample number. Bins count the
    // bookmarks covering them, so the shared stretch 50 to 99 holds 2.
    const auto h = hist_of_bookmarks(t, 0, 400);
    ASSERT_EQ(h.size(), 400u);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[60], 2);
    EXPECT_EQ(h[99], 2);
    EXPECT_EQ(h[149], 1);
    EXPECT_EQ(h[150], 0);
    EXPECT_EQ(h[399], 0);
}

}  // namespace
}  // namespace vekt
