// The split rule: rounding per layout, split counts and geometry.
#include <gtest/gtest.h>

#include "input/input_state.h"
#include "store/channel_table.h"
#include "app/load/split_controls.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt {
namespace {

// Builds the geometry without a load. Both size fields get the same value before set_split_counts
// runs, because the counts are derived from the total and the size. The day table stays empty, so
// splits follow the half-split rule.
SplitState splits_of(std::int64_t total, std::int64_t size) {
    SplitState s;
    s.total_events = total;
    s.initial_events_per_file = size;
    s.events_per_file = size;
    set_split_counts(s);
    return s;
}

// One worked file. starts and lengths run in parallel with one entry per split, so their common
// size is also the expected split count; n is the number of split lengths, rounded up.
struct GeometryCase {
    std::int64_t total, size;
    std::int64_t n;
    std::vector<std::int64_t> starts, lengths;
};

// Split k starts at (k - 1) x size / 2, so neighbours overlap by half, and n split lengths give 2n
// - 1 splits. With 2,500,000 samples in splits of 1,000,000, n is 3 and the fifth split starts at
// 2,000,000 with 500,000 samples left.
TEST(SplitGeometry, StartsLengthsAndCountsOfWorkedFiles) {
    const GeometryCase cases[] = {
        {2500000, 1000000, 3, {0, 500000, 1000000, 1500000, 2000000}, {1000000, 1000000, 1000000, 1000000, 500000}},
        {2000000, 1000000, 2, {0, 500000, 1000000}, {1000000, 1000000, 1000000}},
        {700000, 1000000, 1, {0}, {700000}},
        // Odd split size: the half split rounds down.
        {25, 10, 3, {0, 5, 10, 15, 20}, {10, 10, 10, 10, 5}},
        // Last split length shorter than half a split: split 2n-2 still ends at the file's end.
        {2100000, 1000000, 3, {0, 500000, 1000000, 1500000, 2000000}, {1000000, 1000000, 1000000, 600000, 100000}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.total);
        const SplitState s = splits_of(c.total, c.size);
        EXPECT_EQ(s.number_of_files, c.n);
        EXPECT_EQ(s.max_halves, static_cast<std::int64_t>(c.starts.size()));
        EXPECT_EQ(s.number_of_splits_in_file, s.max_halves);
        for (std::size_t k = 0; k < c.starts.size(); ++k) {
            // Split numbers count from 1, the vectors from 0.
            const auto split = static_cast<std::int64_t>(k + 1);
            EXPECT_EQ(split_start(s, split), c.starts[k]) << "split " << split;
            EXPECT_EQ(split_length(s, split), c.lengths[k]) << "split " << split;
            EXPECT_LE(split_start(s, split) + split_length(s, split), c.total);
            EXPECT_LE(split_length(s, split), c.size);
        }
        // The last two splits end at the end of the file.
        const std::int64_t last = s.max_halves;
        EXPECT_EQ(split_start(s, last) + split_length(s, last), c.total);
        // The split before the last starts half a size earlier, so it reaches the file's end only
        // if the last length plus half a size fits into one size. For 2,100,000 that is 100,000 +
        // 500,000, which fits; for 2,000,000 it is 1,000,000 + 500,000, so split 2 stops at
        // 1,500,000.
        if (last > 1 && c.total - (c.n - 1) * c.size + c.size / 2 <= c.size) {
            EXPECT_EQ(split_start(s, last - 1) + split_length(s, last - 1), c.total);
        }
        EXPECT_EQ(total_loaded_after(s, last), c.total);
    }
}

// The expected value is start plus length of the split, not a sum over visited splits: split 2
// gives 500,000 + 1,000,000. Splits 4 and 5 both end at the file's end and give the same total.
TEST(SplitGeometry, TotalLoadedFollowsTheSplitEnd) {
    const SplitState s = splits_of(2500000, 1000000);
    EXPECT_EQ(total_loaded_after(s, 1), 1000000);
    EXPECT_EQ(total_loaded_after(s, 2), 1500000);
    EXPECT_EQ(total_loaded_after(s, 3), 2000000);
    EXPECT_EQ(total_loaded_after(s, 4), 2500000);
    EXPECT_EQ(total_loaded_after(s, 5), 2500000);
}

TEST(SplitGeometry, OneSampleBeyondWholeSplitsGetsItsOwnSplitLength) {
    // n x E + 1 samples: no split may hold more than E samples.
    const SplitState s = splits_of(2000001, 1000000);
    EXPECT_EQ(s.number_of_files, 3);
    // The extra sample must not be added to a neighbour: split 4 holds 500,001 samples and split
    // 5, starting at 2,000,000, holds just one.
    for (std::int64_t split = 1; split <= s.max_halves; ++split) EXPECT_LE(split_length(s, split), 1000000);
    EXPECT_EQ(split_start(s, s.max_halves) + split_length(s, s.max_halves), 2000001);
}

TEST(SplitGeometry, OffsetsBeyond32BitsStayExact) {
    const SplitState s = splits_of(6000000000LL, 1000000);
    EXPECT_EQ(s.number_of_files, 6000);
    // 11999 is the last split, 2 x 6000 - 1. Its start is 11,998 x 500,000, which a 32-bit product
    // could not hold.
    EXPECT_EQ(split_start(s, 11999), 5999000000LL);
    EXPECT_EQ(split_length(s, 11999), 1000000);
}

// A single sample counts as no split length, while two already make one. number_of_splits is 2n -
// 1 but stays 0 for n = 0 instead of going to -1.
TEST(SplitGeometry, FilesOfAtMostOneSampleHaveNoSplits) {
    EXPECT_EQ(count_split_lengths(0, 1000000), 0);
    EXPECT_EQ(count_split_lengths(1, 1000000), 0);
    EXPECT_EQ(count_split_lengths(2, 1000000), 1);
    EXPECT_EQ(number_of_splits(0), 0);
    EXPECT_EQ(number_of_splits(1), 1);
    EXPECT_EQ(number_of_splits(3), 5);
}

// With a day table, the odd splits 1, 3 and 5 stand for days 1, 2 and 3. A day starts at the sum
// of the days before it, so split 5 starts at 100 + 200, and the split size of 1,000,000 plays no
// part.
TEST(SplitGeometry, ByDaysSplitsFollowTheDayTable) {
    SplitState s = splits_of(600, 1000000);
    s.day_sample_counts = {100, 200, 300};
    EXPECT_EQ(split_start(s, 1), 0);
    EXPECT_EQ(split_length(s, 1), 100);
    EXPECT_EQ(split_start(s, 3), 100);
    EXPECT_EQ(split_length(s, 3), 200);
    EXPECT_EQ(split_start(s, 5), 300);
    EXPECT_EQ(split_length(s, 5), 300);
}

// The flags are member pointers, so one loop can set a different field per row. second refines the
// ORV rows; null means there is no flag to set.
struct RoundingCase {
    const char* name;
    bool LayoutFlags::*flag;
    bool LayoutFlags::*second;
    std::int64_t expected;
    int divisor;
    int sector;  // samples per sector of the layout, 0 when half a split need not be whole sectors
};

// Half the size is rounded down to whole sectors and doubled: for 37 samples, 500,000 / 37 gives
// 13,513 sectors, or 499,981 samples, hence 999,962. The SWE row expects 13,157 x 38 = 499,966
// without the doubling. SQA rounds by 52 although the divisor returned is 54.
TEST(SplitSize, EveryLayoutRoundsHalfASplitToWholeSectors) {
    const RoundingCase cases[] = {
        {"RWL", &LayoutFlags::calc_pressure_on_load, nullptr, 999962, 37, 37},
        {"FW2", &LayoutFlags::new_flywire_2, nullptr, 999994, 23, 23},
        {"40:13:4:4", &LayoutFlags::calc_pressure_mag_on_load, nullptr, 999972, 54, 54},
        {"PWA", &LayoutFlags::calc_mini_pressure_on_load, nullptr, 999972, 54, 54},
        {"TWA", &LayoutFlags::pebble_acc_mag_temp_pressure_40130404, nullptr, 999972, 54, 54},
        {"32 GB", &LayoutFlags::acc_mag_32gb, nullptr, 999932, 38, 38},
        {"TRB", &LayoutFlags::tobrey, nullptr, 999922, 43, 43},
        {"SAU", &LayoutFlags::structure_type_SAU, nullptr, 999972, 47, 47},
        {"SWE", &LayoutFlags::structure_type_SWE, nullptr, 499966, 38, 0},
        {"SQA", &LayoutFlags::graphene_bendy_sensor, nullptr, 999960, 54, 52},
        {"ORV 1000 Hz", &LayoutFlags::orv_file, &LayoutFlags::orvena20_acc_1000Hz, 999936, 36, 36},
        {"ORV 865 Hz", &LayoutFlags::orv_file, &LayoutFlags::orvena20_865Hz, 999970, 19, 19},
        {"ORV remag", &LayoutFlags::orv_file, &LayoutFlags::orvena_remag, 999972, 18, 18},
        {"ORV plain", &LayoutFlags::orv_file, nullptr, 999960, 30, 30},
        {"ORV second generation", &LayoutFlags::orv_file, &LayoutFlags::orvena2, 999992, 28, 28},
        {"KSA", &LayoutFlags::ksa_file, nullptr, 999960, 52, 52},
        {"record layout", nullptr, nullptr, 1000000, 54, 0},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that flags set for one layout do not carry over to the next.
        LayoutFlags f;
        if (c.flag != nullptr) f.*(c.flag) = true;
        if (c.second != nullptr) f.*(c.second) = true;
        const RoundedSplitSize r = round_split_size(1000000, f);
        EXPECT_EQ(r.size, c.expected);
        EXPECT_EQ(r.file_sector_divisor, c.divisor);
        // Except for SWE, half a split is a whole number of the layout's sectors.
        if (c.sector > 0) {
            // Splits start at multiples of half a size, so this keeps each start on a sector
            // boundary.
            EXPECT_EQ(r.size / 2 % c.sector, 0);
        }
    }
}

// A file no longer than the split size becomes one split of its own length. Rounding a file of
// exactly 1,000,000 to 999,972 would leave 28 samples over and turn one split into three. The
// unparsable count gives a total of 1000 but still keeps the rounded size.
TEST(SplitSize, BoxTextFoundCountAndWholeFiles) {
    LayoutFlags pebble;
    pebble.pebble_acc_mag_temp_pressure_40130404 = true;
    struct Case {
        const char* box;
        const char* found;
        bool whole;
        const char* box_after;
        std::int64_t total;
    };
    const Case cases[] = {
        {"1000000", "5000000", false, "999972", 5000000},
        {"0", "5000000", false, "999972", 5000000},        // 0 becomes 1,000,000 before rounding
        {"lots", "5000000", false, "999972", 5000000},     // text too
        {"1000000", "700000", false, "700000", 700000},    // a small file: no rounding
        {"1000000", "1000000", false, "1000000", 1000000}, // exactly the split size: unchanged
        {"1000000", "5000000", true, "5000000", 5000000},  // converted file: one split
        {"1000000", "?", false, "999972", 1000},           // unparsable count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " / " + c.found);
        const SplitSizeDecision d = decide_split_size(c.box, c.found, pebble, c.whole);
        EXPECT_EQ(d.box_text, c.box_after);
        EXPECT_EQ(d.total_events, c.total);
        // split_start and the counts rely on one size, so both fields must leave here equal.
        EXPECT_EQ(d.events_per_file, d.initial_events_per_file);
    }
}

// The count is found / split rounded up, with 0 for a single sample. An unreadable split size
// gives the same 3 that 1,000,000 would give for 3,000,000 samples, and an unreadable count gives
// 1.
TEST(SplitSize, RecalcFileCountWritesTheHiddenBox) {
    testing::TestBench tb;
    ControlModel& c = tb.wb.controls;
    struct Case {
        const char* found;
        const char* split;
        const char* files;
    };
    const Case cases[] = {{"2500000", "1000000", "3"}, {"2000000", "1000000", "2"}, {"700000", "1000000", "1"},
                          {"1", "1000000", "0"},        {"x", "1000000", "1"},       {"3000000", "x", "3"}};
    for (const Case& k : cases) {
        c.set_text("textBox4", k.found);
        c.set_text("eventsperfile", k.split);
        recalc_file_count(c);
        EXPECT_EQ(c.text("xfiles"), k.files) << k.found << " / " << k.split;
    }
    // The hidden "Adjust" button runs the same.
    c.set_text("textBox4", "2500000");
    c.set_text("eventsperfile", "1000000");
    // The last row above left "3" in this box, so without the reset the check below would pass
    // even if the click did nothing.
    c.set_text("xfiles", "0");
    c.table().at("recalculate").on_click(tb.wb);
    EXPECT_EQ(c.text("xfiles"), "3");
}

TEST(ChannelTable, HasEveryChannelOnceWithItsScale) {
    const auto table = channel_table();
    // ASSERT stops the test here on a wrong size, before the loop indexes the table.
    ASSERT_EQ(table.size(), 179u);
    // Each entry's index must equal its position, so a channel number can serve directly as the
    // place in the table.
    for (int i = 0; i < number_of_channels; ++i) EXPECT_EQ(table[static_cast<std::size_t>(i)].index, i);
    EXPECT_STREQ(channel_info(0).name, "Accel X (offset-corrected)");
    // Stored values are integers, and dividing by the scale gives the unit: 2048 in channel 0 is
    // 0.5 g.
    EXPECT_EQ(channel_info(0).scale, 4096);
    EXPECT_EQ(channel_info(6).scale, 100);
    EXPECT_EQ(channel_info(7).scale, 100000);
    EXPECT_EQ(channel_info(79).scale, 1e7);
    EXPECT_EQ(channel_info(140).scale, 500);
    EXPECT_STREQ(channel_info(178).name, "Audio trigger");
    EXPECT_TRUE(writes(channel_info(87).writers, ChannelWriter::annotations));
    EXPECT_EQ(channel_info(24).writers, ChannelWriter::none);
    EXPECT_EQ(channel_info(147).writers, ChannelWriter::none);
}

}  // namespace
}  // namespace vekt
