// The behaviour builder page as a user works it: the example recording chosen and loaded, terms
// put together with the page's controls, "Search" pressed, the matches read back as bookmarks or
// marked events and compared with runs the test finds by its own scan of the loaded channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "app/load/load_pipeline.h"
#include "store/channel_table.h"
#include "app/rules_support.h"
#include "support/page_hand.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Runs of the test's own: matching samples bridged over gaps of at most `gap`, kept from `min`.
std::vector<Span> scan(const std::vector<bool>& m, std::int64_t min, std::int64_t gap) {
    std::vector<Span> out;
    const auto n = static_cast<std::int64_t>(m.size());
    for (std::int64_t i = 0; i < n;) {
        if (!m[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        std::int64_t last = i;
        for (std::int64_t j = i + 1; j < n && j - last - 1 <= gap; ++j)
            if (m[static_cast<std::size_t>(j)]) last = j;
        if (last - i + 1 >= min) out.push_back({i, last});
        i = last + 1;
    }
    return out;
}

std::vector<Span> bookmarks_of(const Workbench& wb, int category) {
    std::vector<Span> out;
    for (const Bookmark& b : wb.bookmarks.table) {
        EXPECT_EQ(b.category, category);
        out.push_back({b.start, b.stop});
    }
    return out;
}

TEST(RulesPage, VedbaThresholdWithMinimumDurationGivesTheScannedRuns) {
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_example_recording(b));
    ASSERT_EQ(wb.split.number_of_files, 1);
    const std::vector<double> vedba = physical(wb, ch::vedba);
    std::vector<double> sorted = vedba;
    std::sort(sorted.begin(), sorted.end());
    // A threshold at the recording's median VeDBA, written as the user types it.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", sorted[sorted.size() / 2]);
    const double threshold = std::strtod(text, nullptr);

    add_term(wb, 0, ch::vedba, 0, text, 0);
    enter(wb, "expression_build_duration_tb", "4");
    EXPECT_EQ(wb.controls.text("expression_build_expression_tb"),
              std::string("Ch ( 9 ) > ") + text + " Duration ( 4 ) ");
    choose(wb, "expression_build_output_combo", 0);
    choose(wb, "expression_build_bookmark_categories_combo", 3);
    press(wb, "expression_build_search_button");

    std::vector<bool> m;
    for (double v : vedba) m.push_back(v > threshold);
    const std::vector<Span> want = scan(m, 4, 0);
    ASSERT_GT(want.size(), 3u);
    EXPECT_EQ(bookmarks_of(wb, 3), want);
    EXPECT_EQ(wb.controls.text("expression_build_matches_tb"), std::to_string(want.size()));
}

TEST(RulesPage, BadRulesAreReportedAndChangeNothing) {
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_example_recording(b));
    std::vector<double> v = physical(wb, ch::vedba);
    std::sort(v.begin(), v.end());
    add_term(wb, 0, ch::vedba, 0, std::to_string(v[v.size() / 2]), 0);
    press(wb, "expression_build_search_button");
    const std::size_t before = wb.bookmarks.table.size();
    ASSERT_GT(before, 0u);
    struct Case {
        const char* text;
        const char* message_part;
    };
    const Case cases[] = {
        {"Ch ( 9 ) >", "Error with expression! at character 11: expected a number"},
        {"Ch ( \"Wing beat\" ) > 1", "\"Wing beat\" is not one"},
        {"Ch ( 4000 ) > 1", "no channel 4000"},
        {"Diff_Chan ( 0 ) > 1", "no differential 0"},
        {"", "Error with expression!"},
    };
    for (const Case& c : cases) {
        wb.controls.set_text("expression_build_expression_tb", c.text);
        b.fakes.prompts.shown.clear();
        press(wb, "expression_build_search_button");
        ASSERT_FALSE(b.fakes.prompts.shown.empty()) << c.text;
        EXPECT_NE(b.fakes.prompts.last_text().find(c.message_part), std::string::npos)
            << c.text << " -> " << b.fakes.prompts.last_text();
        EXPECT_EQ(wb.bookmarks.table.size(), before) << c.text;
    }
    // A typed number that is not one is refused before it becomes a term.
    b.fakes.prompts.shown.clear();
    add_term(wb, 0, ch::vedba, 0, "0.3 AND Ch ( 1 ) > 2", 0);
    EXPECT_EQ(wb.rules.terms.size(), 1u);
    EXPECT_FALSE(b.fakes.prompts.shown.empty());
}

TEST(RulesPage, TermsAndStoreRefuseAtTheirLimits) {
    TestBench b;
    Workbench& wb = b.wb;
    for (int k = 0; k < 64; ++k) add_term(wb, 0, ch::vedba, 0, std::to_string(k), k % 2);
    b.fakes.prompts.shown.clear();
    add_term(wb, 0, ch::vedba, 0, "99", 0);
    EXPECT_EQ(wb.rules.terms.size(), 64u);
    EXPECT_NE(b.fakes.prompts.last_text().find("at most 64 terms"), std::string::npos) << b.fakes.prompts.last_text();
    for (int k = 0; k < 500; ++k) {
        enter(wb, "expression_build_stored_expression_name_tb", "E" + std::to_string(k));
        wb.controls.set_text("expression_build_expression_tb", "Ch ( 9 ) > " + std::to_string(k));
        press(wb, "expression_build_store_button");
    }
    ASSERT_EQ(wb.rules.stored.size(), 500u);
    b.fakes.prompts.shown.clear();
    enter(wb, "expression_build_stored_expression_name_tb", "One more");
    press(wb, "expression_build_store_button");
    EXPECT_EQ(wb.rules.stored.size(), 500u);
    EXPECT_NE(b.fakes.prompts.last_text().find("at most 500 expressions"), std::string::npos);
}

TEST(RulesPage, RangeBoxesAreClampedToTheSplit) {
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_example_recording(b));
    const std::int64_t T = wb.store.target_events;
    add_term(wb, 0, ch::vedba, 2, "100", 0);  // every sample below 100 g ...
    add_term(wb, 0, ch::vedba, 0, "0.05", 0);  // ... and above 0.05 g
    enter(wb, "expression_build_event_start_tb", "-40");
    enter(wb, "expression_build_event_stop_tb", std::to_string(T + 500));
    press(wb, "expression_build_search_button");
    EXPECT_EQ(wb.controls.text("expression_build_event_start_tb"), "0");
    EXPECT_EQ(wb.controls.text("expression_build_event_stop_tb"), std::to_string(T - 1));
    for (const Bookmark& bm : wb.bookmarks.table) {
        EXPECT_GE(bm.start, 0);
        EXPECT_LE(bm.stop, T - 1);
    }
}

TEST(RulesPage, MarkedEventsAreWidenedAndEarlierMarksKept) {
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_example_recording(b));
    const std::int64_t T = wb.store.target_events;
    const std::vector<double> vedba = physical(wb, ch::vedba);
    std::vector<double> sv = vedba;
    std::sort(sv.begin(), sv.end());
    choose(wb, "expression_build_output_combo", 1);

    // Earlier marks of value 2: quiet stretches, VeDBA below its 10th percentile for 3 samples.
    char quiet[32], busy[32];
    std::snprintf(quiet, sizeof quiet, "%.4f", sv[sv.size() / 10]);
    std::snprintf(busy, sizeof busy, "%.4f", sv[sv.size() * 9 / 10]);
    add_term(wb, 0, ch::vedba, 2, quiet, 0);
    enter(wb, "expression_build_duration_tb", "3");
    enter(wb, "expression_build_marked_events_category_value_tb", "2");
    press(wb, "expression_build_search_button");

    // Then value 4: ABS of VeDBA above its 90th percentile, widened by 5 samples each side.
    press(wb, "expression_build_remove_term_button");
    ASSERT_TRUE(wb.rules.terms.empty());
    add_term(wb, 1, ch::vedba, 0, busy, 0);
    enter(wb, "expression_build_duration_tb", "2");
    enter(wb, "expression_build_blindspot_tb", "1");
    enter(wb, "expression_build_marked_events_category_value_tb", "4");
    press(wb, "marked_events_button");
    wb.controls.set_checked("bookmark_extend_cb", true);
    enter(wb, "bookmark_extend_tb", "5");
    wb.controls.set_checked("bookmark_extend_left_cb", true);
    wb.controls.set_checked("bookmark_extend_right_cb", true);
    press(wb, "expression_build_search_button");

    std::vector<std::uint8_t> want(static_cast<std::size_t>(T), 0);
    std::vector<bool> mq, mb;
    for (double v : vedba) mq.push_back(v < std::strtod(quiet, nullptr));
    for (double v : vedba) mb.push_back(std::fabs(v) > std::strtod(busy, nullptr));
    for (const Span& s : scan(mq, 3, 0))
        for (std::int64_t i = s.first; i <= s.last; ++i) want[static_cast<std::size_t>(i)] = 2;
    const std::vector<Span> widened = scan(mb, 2, 1);
    ASSERT_GT(widened.size(), 2u);
    for (const Span& s : widened)
        for (std::int64_t i = std::max<std::int64_t>(0, s.first - 5); i <= std::min(T - 1, s.last + 5); ++i)
            want[static_cast<std::size_t>(i)] = 4;
    ASSERT_NE(std::count(want.begin(), want.end(), 2), 0) << "no earlier mark is left outside the matches";
    for (std::int64_t i = 0; i < T; ++i) {
        ASSERT_EQ(wb.store.marked_events_global[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(wb.store.at(ch::marked_events, i), want[static_cast<std::size_t>(i)]) << i;
    }

    // A value the box cannot hold is refused, not turned into another value.
    wb.controls.set_text("expression_build_marked_events_category_value_tb", "12");
    b.fakes.prompts.shown.clear();
    press(wb, "expression_build_search_button");
    ASSERT_FALSE(b.fakes.prompts.shown.empty());
    EXPECT_NE(b.fakes.prompts.last_text().find("not one of 0..9"), std::string::npos);
    for (std::int64_t i = 0; i < T; ++i)
        ASSERT_EQ(wb.store.marked_events_global[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]) << i;
}

// The rule of the whole-file tests, through the page: |acceleration X| above `t`, bridged over 30
// samples, at least 20 samples long.
void whole_file_rule(Workbench& wb, const std::string& t) {
    add_term(wb, 1, ch::acc_x, 0, t, 0);
    enter(wb, "expression_build_duration_tb", "20");
    enter(wb, "expression_build_blindspot_tb", "30");
    choose(wb, "expression_build_bookmark_categories_combo", 5);
    wb.controls.set_checked("expression_build_whole_file_cb", true);
}

TEST(RulesPage, WholeFileSearchInThreeSplitsGivesTheRunsOfOne) {
    TestBench one;
    ASSERT_TRUE(load_example_recording(one));
    ASSERT_EQ(one.wb.split.number_of_files, 1);
    const std::vector<double> acc_x = physical(one.wb, ch::acc_x);
    std::vector<double> sx;
    for (double v : acc_x) sx.push_back(std::fabs(v));
    std::sort(sx.begin(), sx.end());
    // The threshold: the first of a few quantiles whose runs include one across a split edge of
    // the 5000-sample splits loaded below.
    char t[32];
    std::vector<Span> want;
    for (int tenths : {6, 5, 4, 7, 3, 8}) {
        std::snprintf(t, sizeof t, "%.3f", sx[sx.size() * static_cast<std::size_t>(tenths) / 10]);
        std::vector<bool> m;
        for (double v : acc_x) m.push_back(std::fabs(v) > std::strtod(t, nullptr));
        want = scan(m, 20, 30);
        if (std::any_of(want.begin(), want.end(), [](const Span& s) { return s.first / 5000 != s.last / 5000; })) break;
    }
    ASSERT_GT(want.size(), 1u);

    whole_file_rule(one.wb, t);
    press(one.wb, "expression_build_search_button");
    EXPECT_EQ(bookmarks_of(one.wb, 5), want);

    TestBench three;
    Workbench& wb = three.wb;
    ASSERT_TRUE(load_example_in_splits(three, "5000"));
    ASSERT_GE(wb.split.number_of_files, 3);
    const std::int64_t E = wb.split.initial_events_per_file;
    const bool straddles = std::any_of(want.begin(), want.end(), [&](const Span& s) { return s.first / E != s.last / E; });
    ASSERT_TRUE(straddles) << "no run crosses a split edge; the test would prove nothing";
    whole_file_rule(wb, t);
    three.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "expression_build_search_button");
    ASSERT_TRUE(three.fakes.prompts.shown.back().question);
    EXPECT_EQ(three.fakes.prompts.shown.back().text, "Process entire file; this may take a while...?");
    EXPECT_EQ(three.fakes.prompts.shown.back().caption, "Bookmark entire file?");
    ASSERT_NO_FATAL_FAILURE(run_batch(wb));
    EXPECT_EQ(bookmarks_of(wb, 5), want);
    EXPECT_EQ(wb.controls.value("expression_build_progress_bar"), 100);
    EXPECT_NE(three.fakes.prompts.last_text().find("Search done: " + std::to_string(want.size()) + " matches"),
              std::string::npos)
        << three.fakes.prompts.last_text();

    // The same search again adds the same bookmarks once more, no more.
    three.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "expression_build_search_button");
    ASSERT_NO_FATAL_FAILURE(run_batch(wb));
    EXPECT_EQ(wb.bookmarks.table.size(), 2 * want.size());
}

TEST(RulesPage, CancelledWholeFileSearchLeavesNothing) {
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_example_in_splits(b, "5000"));
    ASSERT_GE(wb.split.number_of_files, 3);
    whole_file_rule(wb, "0.01");
    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "expression_build_search_button");
    // The run is under way: the first split searched, the bar moved, "Cancel" pressed.
    for (int pass = 0; pass < 60 && wb.rules.splits_done < 1; ++pass) run_pipeline(wb, 1);
    ASSERT_GE(wb.rules.splits_done, 1);
    ASSERT_LT(wb.rules.splits_done, wb.rules.splits_planned);
    EXPECT_GT(wb.controls.value("expression_build_progress_bar"), 0);
    press(wb, "expression_build_cancel_button");
    ASSERT_NO_FATAL_FAILURE(run_batch(wb));
    EXPECT_TRUE(wb.bookmarks.table.empty());
    EXPECT_EQ(b.fakes.prompts.last_text(), "Search stopped: nothing was marked.");
    EXPECT_TRUE(wb.controls.enabled("expression_build_search_button"));
}

// Rules on derived channels: VeDBA and pitch are computed per split and hold 0 in the last
// half-window at both ends of the split. Searched over the file in splits, every run must come out
// as over the file loaded as one split: a run crossing a split edge whole, no run cut at an edge
// and none made of the zeros there.
TEST(RulesPage, WholeFileSearchOfDerivedChannelsInSplitsGivesTheRunsOfOneSplit) {
    TestBench one;
    ASSERT_TRUE(load_example_recording(one));
    ASSERT_EQ(one.wb.split.number_of_files, 1);
    const std::vector<double> vedba = physical(one.wb, ch::vedba), pitch = physical(one.wb, ch::pitch);
    const auto n = static_cast<std::int64_t>(vedba.size());

    TestBench many;
    Workbench& wb = many.wb;
    ASSERT_TRUE(load_example_in_splits(many, "3000"));
    ASSERT_GE(wb.split.number_of_files, 4);
    ASSERT_EQ(wb.split.total_events, n);
    const std::int64_t E = wb.split.initial_events_per_file;
    // The loaded split shows the zeroed edge the search must not read: its last VeDBA samples.
    ASSERT_EQ(wb.store.target_events, E);
    ASSERT_EQ(wb.store.at(ch::vedba, E - 1), 0);

    struct Case {
        const char* text;
        bool (*holds)(double vedba, double pitch);
        std::int64_t min, gap;
        bool across_edge;  // some run of the one-split search crosses an odd split's edge
    };
    const Case cases[] = {
        {"ch ( 9 ) > 0.3 and ch ( 140 ) < 0 duration ( 20 ) blindspot ( 40 )",
         [](double v, double p) { return v > 0.3 && p < 0; }, 20, 40, true},
        {"Ch ( \"VeDBA\" ) > 0.3", [](double v, double) { return v > 0.3; }, 1, 0, true},
        {"Ch ( \"VeDBA\" ) < 0.05 Duration ( 3 )", [](double v, double) { return v < 0.05; }, 3, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<bool> m;
        for (std::int64_t i = 0; i < n; ++i)
            m.push_back(c.holds(vedba[static_cast<std::size_t>(i)], pitch[static_cast<std::size_t>(i)]));
        const std::vector<Span> want = scan(m, c.min, c.gap);
        ASSERT_FALSE(want.empty()) << c.text;
        if (c.across_edge) {
            ASSERT_TRUE(std::any_of(want.begin(), want.end(), [&](const Span& s) { return s.first / E != s.last / E; }))
                << c.text << ": no run crosses a split edge; the case would prove nothing";
        }

        // The file as one split, "whole file" ticked: the test's own runs.
        one.wb.bookmarks.table.clear();
        enter(one.wb, "expression_build_expression_tb", c.text);
        one.wb.controls.set_checked("expression_build_whole_file_cb", true);
        press(one.wb, "expression_build_search_button");
        ASSERT_EQ(bookmarks_of(one.wb, 0), want) << c.text;

        // The same file in splits: the same runs.
        wb.bookmarks.table.clear();
        enter(wb, "expression_build_expression_tb", c.text);
        wb.controls.set_checked("expression_build_whole_file_cb", true);
        many.fakes.prompts.answers.push_back(Answer::Yes);
        press(wb, "expression_build_search_button");
        ASSERT_NO_FATAL_FAILURE(run_batch(wb));
        EXPECT_EQ(bookmarks_of(wb, 0), want) << c.text;
        EXPECT_EQ(many.fakes.prompts.last_text(), "Search done: " + std::to_string(want.size()) + " matches in the whole file.")
            << c.text;
    }
}

// A rule that holds on every sample searched marks the whole range, as the match it is.
TEST(RulesPage, RuleHoldingEverywhereMarksTheWholeRange) {
    TestBench one;
    ASSERT_TRUE(load_example_recording(one));
    const std::int64_t T = one.wb.store.target_events;
    TestBench many;
    ASSERT_TRUE(load_example_in_splits(many, "3000"));
    ASSERT_GE(many.wb.split.number_of_files, 3);
    const std::int64_t total = many.wb.split.total_events;
    ASSERT_EQ(total, T);
    // VeDBA is never negative: the rule holds everywhere, the zeroed split edges included.
    const std::string every = "Ch ( \"VeDBA\" ) > -1";

    // The loaded split between the range boxes, as bookmarks and as marked events of value 6.
    enter(one.wb, "expression_build_expression_tb", every);
    enter(one.wb, "expression_build_event_start_tb", "100");
    enter(one.wb, "expression_build_event_stop_tb", "260");
    press(one.wb, "expression_build_search_button");
    EXPECT_EQ(bookmarks_of(one.wb, 0), (std::vector<Span>{{100, 260}}));
    EXPECT_EQ(one.wb.controls.text("expression_build_matches_tb"), "1");
    choose(one.wb, "expression_build_output_combo", 1);
    enter(one.wb, "expression_build_marked_events_category_value_tb", "6");
    enter(one.wb, "expression_build_event_start_tb", "0");
    enter(one.wb, "expression_build_event_stop_tb", std::to_string(T - 1));
    press(one.wb, "expression_build_search_button");
    for (std::int64_t i = 0; i < T; ++i) ASSERT_EQ(one.wb.store.marked_events_global[static_cast<std::size_t>(i)], 6) << i;

    // The whole file in splits: one bookmark over all of it.
    enter(many.wb, "expression_build_expression_tb", every);
    many.wb.controls.set_checked("expression_build_whole_file_cb", true);
    many.fakes.prompts.answers.push_back(Answer::Yes);
    press(many.wb, "expression_build_search_button");
    ASSERT_NO_FATAL_FAILURE(run_batch(many.wb));
    EXPECT_EQ(bookmarks_of(many.wb, 0), (std::vector<Span>{{0, total - 1}}));
    EXPECT_EQ(many.fakes.prompts.last_text(), "Search done: 1 match in the whole file.");
}

// The bars say what was searched: a load is no time-series search, a finished search is done.
TEST(RulesPage, ProgressBarsShowOnlyTheSearchesThatRan) {
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_example_recording(b));
    EXPECT_EQ(wb.controls.value("time_series_progress_bar"), 0) << "no time series has been searched yet";
    EXPECT_EQ(wb.controls.value("expression_build_progress_bar"), 0);

    // A search of the loaded split ("whole file" unticked, and ticked on a one-split file).
    for (bool whole : {false, true}) {
        enter(wb, "expression_build_expression_tb", "Ch ( \"VeDBA\" ) > 0.3");
        wb.controls.set_checked("expression_build_whole_file_cb", whole);
        press(wb, "expression_build_search_button");
        ASSERT_FALSE(wb.bookmarks.table.empty());
        EXPECT_EQ(wb.controls.value("expression_build_progress_bar"), 100) << whole;
        EXPECT_EQ(wb.controls.value("time_series_progress_bar"), 0) << whole;
    }
    // A rule that cannot be searched leaves the bar at nothing done.
    enter(wb, "expression_build_expression_tb", "Ch ( 4000 ) > 1");
    press(wb, "expression_build_search_button");
    EXPECT_EQ(wb.controls.value("expression_build_progress_bar"), 0);

    // A time series searched over the loaded split.
    enter(wb, "expression_build_expression_tb", "Ch ( \"VeDBA\" ) > 0.3");
    enter(wb, "time_series_segment_length_tb", "5");
    press(wb, "time_series_add_segment_button");
    press(wb, "time_series_store_button");
    press(wb, "time_series_go_bookmark_button");
    EXPECT_EQ(wb.controls.value("time_series_progress_bar"), 100);
    EXPECT_EQ(wb.controls.value("expression_build_progress_bar"), 100);

    // Over a file in splits: both bars full at the end of the run.
    TestBench many;
    ASSERT_TRUE(load_example_in_splits(many, "3000"));
    EXPECT_EQ(many.wb.controls.value("time_series_progress_bar"), 0);
    enter(many.wb, "expression_build_expression_tb", "Ch ( \"VeDBA\" ) > 0.3");
    enter(many.wb, "time_series_segment_length_tb", "5");
    press(many.wb, "time_series_add_segment_button");
    press(many.wb, "time_series_store_button");
    many.wb.controls.set_checked("time_series_range_entire_file_cb", true);
    many.fakes.prompts.answers.push_back(Answer::Yes);
    press(many.wb, "time_series_go_bookmark_button");
    EXPECT_EQ(many.wb.controls.value("time_series_progress_bar"), 0);
    EXPECT_EQ(many.wb.controls.value("expression_build_progress_bar"), 0);
    ASSERT_NO_FATAL_FAILURE(run_batch(many.wb));
    EXPECT_FALSE(many.wb.bookmarks.table.empty());
    EXPECT_EQ(many.wb.controls.value("time_series_progress_bar"), 100);
    EXPECT_EQ(many.wb.controls.value("time_series_progress_bar_full"), 100);
    EXPECT_EQ(many.wb.controls.value("expression_build_progress_bar"), 100);
}

}  // namespace
}  // namespace vekt::testing
