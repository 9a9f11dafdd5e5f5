// Time series of the behaviour builder as a user works them: segments put together from the
// builder's expression and a length, stored, searched over the loaded example and over the same
// example in several splits through the batch run; every stored expression searched in one pass;
// the time-series file saved and read back. Matches are compared with a brute-force search
// written here over the channel values of a one-split load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/rules/time_series.h"
#include "app/common/workbench.h"
#include "app/load/load_pipeline.h"
#include "store/channel_table.h"
#include "app/rules_support.h"
#include "support/page_hand.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Every pattern start on the step grid, left to right, a match taking its whole stretch.
std::vector<Span> brute_force(const std::vector<std::vector<bool>>& masks, const std::vector<std::int64_t>& lengths,
                              std::int64_t step) {
    // The reference search the finder and the pages are held against. It needs one mask per
    // length, at least one, all equally long. A pattern longer than the masks gives an empty list,
    // since the first start already fails the loop condition.
    std::vector<Span> out;
    std::int64_t total = 0;
    for (std::int64_t l : lengths) total += l;
    const auto n = static_cast<std::int64_t>(masks[0].size());
    for (std::int64_t s = 0; s + total <= n; s += step) {
        // A start inside the last match is passed over, but the grid stays anchored at sample 0:
        // with step 2 and a pattern of 9, a match on 0 to 8 makes 10 the next start tried, not 9.
        if (!out.empty() && s <= out.back().last) continue;
        bool ok = true;
        std::int64_t at = s;  // where segment j begins
        // The increment adds the length of segment j before j moves on, so the order of its two
        // parts matters. Lengths 5, 1, 3 from start 10 put the segments at 10, 15 and 16.
        for (std::size_t j = 0; j < lengths.size() && ok; at += lengths[j], ++j)
            for (std::int64_t i = at; i < at + lengths[j] && ok; ++i) ok = masks[j][static_cast<std::size_t>(i)];
        // Both ends of a span are inclusive: start 10 and a total of 9 give 10 to 18.
        if (ok) out.push_back({s, s + total - 1});
    }
    return out;
}

// Feeds the same masks to the finder in consecutive blocks of random size, so that patterns get
// cut at arbitrary places, and expects the matches a search over the whole masks gives, in the
// same order.
TEST(SeriesFinder, BlockwiseEqualsBruteForceOnRandomMasks) {
    struct Case {
        std::vector<std::int64_t> lengths;
        std::int64_t step;
        double density;
    };
    // The densities leave plenty of matches: a start fits with probability density to the power of
    // the total length, about 0.34 for the first case and 0.63 for the last. With lengths 1 and 1
    // at step 3 the grid is wider than the pattern, so samples between matches are never looked
    // at.
    const Case cases[] = {{{3}, 1, 0.7}, {{2, 4}, 1, 0.8}, {{5, 1, 3}, 2, 0.85}, {{1, 1}, 3, 0.5}, {{7, 2}, 1, 0.95}};
    // One fixed-seed generator serves all the cases in turn, for masks and block sizes alike.
    // Adding or reordering a case therefore changes the data of those after it.
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        const std::size_t n = 3000;
        std::vector<std::vector<bool>> masks(c.lengths.size());
        std::vector<std::vector<std::uint8_t>> bytes(c.lengths.size());
        std::bernoulli_distribution on(c.density);
        for (std::size_t j = 0; j < masks.size(); ++j)
            for (std::size_t i = 0; i < n; ++i) {
                masks[j].push_back(on(rng));
                // The bytes repeat the mask because a vector<bool> is packed and offers no
                // contiguous elements for a span to view.
                bytes[j].push_back(masks[j].back() ? 1 : 0);
            }
        const std::vector<Span> want = brute_force(masks, c.lengths, c.step);
        ASSERT_FALSE(want.empty());
        rules::SeriesFinder f(c.lengths, c.step, 0);
        std::uniform_int_distribution<std::size_t> block(1, 97);
        for (std::size_t at = 0; at < n;) {
            // The last block is clipped to what is left. A block holds at least 1 sample, so the
            // loop always advances.
            const std::size_t k = std::min(n - at, block(rng));
            std::vector<std::span<const std::uint8_t>> views;
            for (auto& b : bytes) views.emplace_back(b.data() + at, k);
            // The second argument is the block's position in the whole mask; the matches taken at
            // the end are compared as positions in the whole, not in a block.
            f.feed(views, static_cast<std::int64_t>(at));
            at += k;
        }
        std::vector<Span> got;
        for (const rules::Run& r : f.take()) got.push_back({r.first, r.last});
        EXPECT_EQ(got, want) << "step " << c.step;
    }
}

// The set is moved as one piece and held inside the split: asked to start at 990 of 1000 it stops
// at 980, because 980 + 20 = 1000. In a split of 12 it cannot fit at all, and the lower bound
// wins: it starts at 0.
TEST(SeriesFinder, MarkersMoveTogetherInsideTheSplit) {
    struct Case {
        std::int64_t to, count, first_after;
    };
    // Markers at 10 (length 5) and 20 (length 10): a set 20 samples wide.
    const Case cases[] = {{100, 1000, 100}, {0, 1000, 0}, {-40, 1000, 0}, {990, 1000, 980}, {5, 12, 0}};
    for (const Case& c : cases) {
        // The markers are moved in place, so each case starts from a fresh pair.
        std::vector<TimeSeriesMarker> m = {{10, 5, false}, {20, 10, false}};
        move_time_series_markers(m, c.to, c.count);
        EXPECT_EQ(m[0].sample, c.first_after) << c.to;
        // The spacing has to survive the clamping too, not just the free moves.
        EXPECT_EQ(m[1].sample - m[0].sample, 10) << c.to;
    }
}

// Keeps the table's order. The callers compare with lists sorted from left to right, so a table
// holding the right matches in another order would fail.
std::vector<Span> bookmarks_of(const Workbench& wb, int category) {
    std::vector<Span> out;
    for (const Bookmark& b : wb.bookmarks.table)
        if (b.category == category) out.push_back({b.start, b.stop});
    return out;
}

// The pattern of the tests: VeDBA above `busy` for 6 samples, then below `quiet` for 4, typed as
// expressions into the builder's box and added as segments.
struct Pattern {
    // The thresholds are kept as the text typed into the builder. The expected matches are worked
    // out from the same rounded text, so a sample near the limit falls on the same side in both
    // searches.
    char busy[32], quiet[32];
    std::vector<std::int64_t> lengths{6, 4};
};

// Picks limits that overlap, so that the pattern is common in the recording: busy lies at three
// tenths of the sorted values, quiet at eight tenths. Of 10000 samples, about 7000 lie above the
// first and 8000 below the second. The values must not be empty.
Pattern pattern_of(const std::vector<double>& vedba) {
    std::vector<double> s = vedba;
    std::sort(s.begin(), s.end());
    Pattern p;
    std::snprintf(p.busy, sizeof p.busy, "%.4f", s[s.size() * 3 / 10]);
    std::snprintf(p.quiet, sizeof p.quiet, "%.4f", s[s.size() * 8 / 10]);
    return p;
}

// Works the page in the order it needs: expression and length before each segment is added, name
// and category before the series is stored. The first segment names the channel and the second
// gives its number, so both ways of writing the same channel are exercised.
void store_pattern(Workbench& wb, const Pattern& p, const std::string& name, int category) {
    enter(wb, "expression_build_expression_tb", std::string("Ch ( \"VeDBA\" ) > ") + p.busy);
    enter(wb, "time_series_segment_length_tb", "6");
    press(wb, "time_series_add_segment_button");
    enter(wb, "expression_build_expression_tb", std::string("Ch ( 9 ) < ") + p.quiet);
    enter(wb, "time_series_segment_length_tb", "4");
    press(wb, "time_series_add_segment_button");
    enter(wb, "time_series_name_tb", name);
    wb.controls.set_selected("time_series_expression_builder_bookmark_category_combo", category);
    press(wb, "time_series_store_button");
}

// One mask per segment, with the strict comparisons of the stored expressions. A sample between
// the two limits is true in both masks.
std::vector<Span> expected(const std::vector<double>& vedba, const Pattern& p, std::int64_t step) {
    std::vector<std::vector<bool>> masks(2);
    for (double v : vedba) {
        masks[0].push_back(v > std::strtod(p.busy, nullptr));
        masks[1].push_back(v < std::strtod(p.quiet, nullptr));
    }
    return brute_force(masks, p.lengths, step);
}

TEST(TimeSeriesPage, GoBookmarkOverOneSplitAndOverThreeSplitsGivesTheBruteForceMatches) {
    TestBench one;
    ASSERT_TRUE(load_example_recording(one));
    ASSERT_EQ(one.wb.split.number_of_files, 1);
    const std::vector<double> vedba = physical(one.wb, ch::vedba);
    const Pattern p = pattern_of(vedba);
    const std::vector<Span> want = expected(vedba, p, 3);
    // Guards against a comparison of nearly empty lists, which would prove little.
    ASSERT_GT(want.size(), 3u);

    store_pattern(one.wb, p, "Burst then rest", 4);
    // The step grid counts from the start of the file, so it must carry on across splits. Were a
    // split to begin at sample 5000, its first start on a grid of 3 would be 5001, not 5000.
    enter(one.wb, "time_series_step_tb", "3");
    press(one.wb, "time_series_go_bookmark_button");
    EXPECT_EQ(bookmarks_of(one.wb, 4), want);
    EXPECT_EQ(one.wb.bookmarks.table.size(), want.size());

    TestBench three;
    Workbench& wb = three.wb;
    ASSERT_TRUE(load_example_in_splits(three, "5000"));
    ASSERT_GE(wb.split.number_of_files, 3);
    store_pattern(wb, p, "Burst then rest", 4);
    enter(wb, "time_series_step_tb", "3");
    wb.controls.set_checked("time_series_range_entire_file_cb", true);
    // The answer is queued first because the question comes up during the press itself.
    three.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "time_series_go_bookmark_button");
    ASSERT_TRUE(three.fakes.prompts.shown.back().question);
    EXPECT_EQ(three.fakes.prompts.shown.back().text, "Bookmark entire file; this may take a while...?");
    EXPECT_EQ(three.fakes.prompts.shown.back().caption, "Bookmark entire file?");
    EXPECT_TRUE(wb.bookmarks.table.size() == 0) << "the loaded split was searched before the run";
    // A fatal failure inside a called function only leaves that function; the wrapper ends this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(run_batch(wb));
    EXPECT_EQ(bookmarks_of(wb, 4), want);
    EXPECT_EQ(wb.controls.value("time_series_progress_bar_full"), 100);
}

// VeDBA holds 0 in the last half-window at both ends of each split it is computed in. A series
// over the file in splits must find what it finds over the file as one split: no match made of
// the zeros at a split's edge, none lost across an edge.
TEST(TimeSeriesPage, WholeFileSeriesOnDerivedChannelsInSplitsGivesTheMatchesOfOneSplit) {
    TestBench one;
    ASSERT_TRUE(load_example_recording(one));
    const std::vector<double> vedba = physical(one.wb, ch::vedba), pitch = physical(one.wb, ch::pitch);
    std::vector<double> s = vedba;
    std::sort(s.begin(), s.end());
    // A still stretch (VeDBA in its lowest twentieth, which the zeros at a split edge satisfy
    // too) after a head-down one.
    char still[32];
    std::snprintf(still, sizeof still, "%.4f", s[s.size() / 20]);
    const std::vector<std::int64_t> lengths{3, 5};
    std::vector<std::vector<bool>> masks(2);
    for (std::size_t i = 0; i < vedba.size(); ++i) {
        // Both channels come from the same load, so one index addresses the same sample in each.
        masks[0].push_back(pitch[i] < 0);
        masks[1].push_back(vedba[i] < std::strtod(still, nullptr));
    }
    const std::vector<Span> want = brute_force(masks, lengths, 1);
    ASSERT_FALSE(want.empty());

    // Used on both benches, so that each searches for exactly the same text. No category is
    // chosen, and the matches are looked up under category 0.
    const auto store = [&](Workbench& wb) {
        enter(wb, "expression_build_expression_tb", "Ch ( \"Pitch\" ) < 0");
        enter(wb, "time_series_segment_length_tb", "3");
        press(wb, "time_series_add_segment_button");
        enter(wb, "expression_build_expression_tb", std::string("Ch ( 9 ) < ") + still);
        enter(wb, "time_series_segment_length_tb", "5");
        press(wb, "time_series_add_segment_button");
        enter(wb, "time_series_name_tb", "Head down, then still");
        press(wb, "time_series_store_button");
        enter(wb, "time_series_step_tb", "1");
        wb.controls.set_checked("time_series_range_entire_file_cb", true);
    };
    // With a single split no answer is queued and no batch is run: the whole-file search has its
    // bookmarks in place as soon as the press returns.
    store(one.wb);
    press(one.wb, "time_series_go_bookmark_button");
    ASSERT_EQ(bookmarks_of(one.wb, 0), want);

    TestBench many;
    Workbench& wb = many.wb;
    ASSERT_TRUE(load_example_in_splits(many, "3000"));
    ASSERT_GE(wb.split.number_of_files, 4);
    store(wb);
    many.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "time_series_go_bookmark_button");
    ASSERT_NO_FATAL_FAILURE(run_batch(wb));
    EXPECT_EQ(bookmarks_of(wb, 0), want);
}

TEST(TimeSeriesPage, RunAllStoredExpressionsInOnePassAndCancelLeavesNothing) {
    TestBench one;
    ASSERT_TRUE(load_example_recording(one));
    const std::vector<double> acc = physical(one.wb, ch::acc_x);
    std::vector<double> sorted;
    // Sorted by magnitude, since the stored expressions compare ABS of the channel.
    for (double v : acc) sorted.push_back(std::fabs(v));
    std::sort(sorted.begin(), sorted.end());
    char high[32], low[32];
    std::snprintf(high, sizeof high, "%.3f", sorted[sorted.size() * 7 / 10]);
    std::snprintf(low, sizeof low, "%.3f", sorted[sorted.size() * 2 / 10]);
    // The test's own runs: at least `min` samples, gaps up to `gap` bridged.
    const auto scan = [&](bool above, const char* t, std::int64_t min, std::int64_t gap) {
        std::vector<Span> out;
        const double x = std::strtod(t, nullptr);
        const auto n = static_cast<std::int64_t>(acc.size());
        const auto hit = [&](std::int64_t i) {
            const double a = std::fabs(acc[static_cast<std::size_t>(i)]);
            return above ? a > x : a < x;
        };
        for (std::int64_t i = 0; i < n;) {
            if (!hit(i)) {
                ++i;
                continue;
            }
            std::int64_t last = i;
            // The distance counts the misses between two hits. With a gap of 5 and the last hit at
            // 10, a hit at 16 still joins (5 misses between), one at 17 does not.
            for (std::int64_t j = i + 1; j < n && j - last - 1 <= gap; ++j)
                if (hit(j)) last = j;
            // The length runs from first to last hit, bridged misses included: hits on 0 to 3 and
            // 8 to 10 make a run of 11 samples, which passes a minimum of 10 with only 7 hits.
            // Misses after the last hit don't count.
            if (last - i + 1 >= min) out.push_back({i, last});
            i = last + 1;
        }
        return out;
    };
    // The minimum and gap must agree with the Duration and Blindspot typed into the expressions
    // below; an expression without a Blindspot bridges nothing.
    const std::vector<Span> want_high = scan(true, high, 10, 5), want_low = scan(false, low, 3, 0);
    ASSERT_GT(want_high.size(), 1u);
    ASSERT_GT(want_low.size(), 1u);

    const auto store = [](Workbench& wb, const std::string& name, const std::string& text, int category) {
        enter(wb, "expression_build_expression_tb", text);
        enter(wb, "expression_build_stored_expression_name_tb", name);
        wb.controls.set_selected("expression_build_bookmark_categories_combo", category);
        press(wb, "expression_build_store_button");
    };
    const auto store_both = [&](Workbench& wb) {
        store(wb, "Busy", std::string("ABS ( Ch ( 0 ) ) > ") + high + " Duration ( 10 ) Blindspot ( 5 )", 2);
        store(wb, "Still", std::string("ABS ( Ch ( 0 ) ) < ") + low + " Duration ( 3 )", 7);
    };

    TestBench three;
    Workbench& wb = three.wb;
    ASSERT_TRUE(load_example_in_splits(three, "5000"));
    ASSERT_GE(wb.split.number_of_files, 3);
    store_both(wb);
    wb.controls.set_checked("expression_build_whole_file_cb", true);

    // Stopped after the first split: nothing recorded.
    three.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "expression_build_run_all_stored_button");
    // One frame at a time, so that the cancel lands between splits. The bound of 60 passes keeps a
    // stalled batch from hanging the test, and the two checks after it make sure that the run was
    // really caught midway.
    for (int pass = 0; pass < 60 && wb.rules.splits_done < 1; ++pass) run_pipeline(wb, 1);
    ASSERT_GE(wb.rules.splits_done, 1);
    ASSERT_LT(wb.rules.splits_done, wb.rules.splits_planned);
    EXPECT_GT(wb.controls.value("expression_build_progress_bar"), 0);
    press(wb, "expression_build_cancel_button");
    // Frames go on running after the cancel, so that a late write by the stopped batch would show
    // up in the table.
    ASSERT_NO_FATAL_FAILURE(run_batch(wb));
    EXPECT_TRUE(wb.bookmarks.table.size() == 0);

    // Let run: both expressions' matches, each in its own category.
    three.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "expression_build_run_all_stored_button");
    ASSERT_NO_FATAL_FAILURE(run_batch(wb));
    EXPECT_EQ(bookmarks_of(wb, 2), want_high);
    EXPECT_EQ(bookmarks_of(wb, 7), want_low);
    // The sum shows that nothing was filed under a third category, nor left over from the
    // cancelled run.
    EXPECT_EQ(wb.bookmarks.table.size(), want_high.size() + want_low.size());
}

// Binary mode keeps the line ends as written. A file that cannot be opened gives an empty string,
// which the header check in the test below would catch.
std::string read_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(TimeSeriesPage, FileSavedLoadedAndSavedAgainIsTheSameBytesAndABadOneChangesNothing) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const Pattern p = pattern_of(physical(wb, ch::vedba));
    store_pattern(wb, p, "Burst then rest", 4);
    // Empties the builder's segment list, so that the second series holds only the segment added
    // next.
    press(wb, "time_series_clear_segments_button");
    enter(wb, "expression_build_expression_tb", "Ch ( 0 ) > 0.1 | Ch ( 1 ) < -0.2");
    enter(wb, "time_series_segment_length_tb", "25");
    press(wb, "time_series_add_segment_button");
    enter(wb, "time_series_name_tb", "Sway");
    press(wb, "time_series_store_button");
    enter(wb, "time_series_step_tb", "2");
    ASSERT_EQ(wb.rules.series.size(), 2u);

    TempDir dir;
    const std::string first = dir.file("time_series_a.txt"), second = dir.file("time_series_b.txt");
    b.fakes.files.choices.push_back({true, first, 1});
    press(wb, "time_series_save_button");
    const std::string bytes = read_bytes(first);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(bytes.rfind("42\r\n", 0), 0u);

    TestBench other;
    ASSERT_TRUE(load_example_recording(other));
    other.fakes.files.choices.push_back({true, first, 1});
    press(other.wb, "time_series_load_button");
    EXPECT_EQ(other.wb.rules.series, wb.rules.series);
    // The step travels in the file along with the series: this bench never had it typed in.
    EXPECT_EQ(other.wb.controls.text("time_series_step_tb"), "2");
    other.fakes.files.choices.push_back({true, second, 1});
    press(other.wb, "time_series_save_button");
    EXPECT_EQ(read_bytes(second), bytes);

    // Damaged copies: cut short, a segment without its length, another kind of file.
    const std::string cases[] = {bytes.substr(0, bytes.size() / 2), "42\r\nseries\t1\r\nX\t0\t1\r\n\tCh ( 0 ) > 1\r\nstep\t1\r\n",
                                 "43\r\nterms\t0\r\n"};
    for (const std::string& c : cases) {
        const std::string bad = dir.file("time_series_bad.txt");
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before the load reads it.
        std::ofstream(bad, std::ios::binary) << c;
        other.fakes.files.choices.push_back({true, bad, 1});
        // Cleared for each case, so that the message found afterwards belongs to this load and not
        // to the one before.
        other.fakes.prompts.shown.clear();
        press(other.wb, "time_series_load_button");
        ASSERT_FALSE(other.fakes.prompts.shown.empty());
        EXPECT_NE(other.fakes.prompts.last_text().find("were not loaded"), std::string::npos);
        // This bench still holds the two series loaded above, so equality shows that a refused
        // file neither replaced them nor added some of its own.
        EXPECT_EQ(other.wb.rules.series, wb.rules.series);
    }
}

}  // namespace
}  // namespace vekt::testing
