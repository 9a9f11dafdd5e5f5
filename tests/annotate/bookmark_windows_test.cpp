// Which bookmarks a split holds, for every split size: a ".bmk" file keeps exactly the bookmarks
// that some window of the split rule holds (odd sizes too, anywhere in a long file), "Go to
// Bookmark's split" loads a split holding the whole bookmark, and bookmarks loaded before "Load
// data" (or kept from another file) are checked against the file when it is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "annotate/bookmark_table.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"

namespace vekt::testing {
namespace {

// ---- The split rule, written out ------------------------------------------------------------

struct Window {
    std::int64_t split, first, last;  // last inclusive
};

// Every split window of a file of T samples with split size S, one by one: split s starts at
// ((s - 1) div 2) x S, plus S div 2 for even s; windows start below T and end S samples later or
// at the file's last sample.
std::vector<Window> all_windows(std::int64_t S, std::int64_t T) {
    std::vector<Window> w;
    for (std::int64_t s = 1;; ++s) {
        const std::int64_t first = (s - 1) / 2 * S + (s % 2 == 0 ? S / 2 : 0);
        if (first >= T) break;
        w.push_back({s, first, std::min(first + S - 1, T - 1)});
    }
    return w;
}

// The window list is ordered by its first sample; a window holding [a, b] starts at most S
// samples before a.
bool held(const std::vector<Window>& w, std::int64_t S, std::int64_t a, std::int64_t b) {
    auto it = std::lower_bound(w.begin(), w.end(), a - S, [](const Window& x, std::int64_t v) { return x.first < v; });
    for (; it != w.end() && it->first <= a; ++it)
        if (a >= it->first && b <= it->last) return true;
    return false;
}

Window window_of(std::int64_t split, std::int64_t S, std::int64_t T) {
    const std::int64_t first = (split - 1) / 2 * S + (split % 2 == 0 ? S / 2 : 0);
    return {split, first, std::min(first + S - 1, T - 1)};
}

Bookmark bm(std::int64_t a, std::int64_t b) {
    Bookmark x;
    x.start = a;
    x.stop = b;
    return x;
}

// Bookmarks starting every `step` samples, of lengths around the half and whole split size.
std::vector<std::pair<std::int64_t, std::int64_t>> candidates(std::int64_t S, std::int64_t T, std::int64_t step) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    const std::int64_t lengths[] = {1, 2, S / 2 - 1, S / 2, S / 2 + 1, S - 2, S - 1, S, S + 1, S + S / 2};
    for (std::int64_t a = 0; a < T; a += step)
        for (std::int64_t n : lengths)
            if (n >= 1 && a + n - 1 < T + 2) out.push_back({a, a + n - 1});
    return out;
}

TEST(BookmarkWindows, ABookmarkFitsExactlyWhenAWindowOfTheSplitRuleHoldsIt) {
    struct Case {
        std::int64_t S, T, step;
    };
    const Case cases[] = {
        {2, 23, 1},        {3, 31, 1},      {7, 75, 1},       {8, 83, 1},      {999, 9'000, 7},
        {999, 1'000'000, 997}, {1000, 1'000'000, 997}, {1001, 1'000'000, 997}, {1001, 9'000, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("split size " + std::to_string(c.S) + ", " + std::to_string(c.T) + " samples");
        const std::vector<Window> w = all_windows(c.S, c.T);
        std::int64_t disagreements = 0, listed_wrong = 0, checked = 0;
        for (auto [a, b] : candidates(c.S, c.T, c.step)) {
            ++checked;
            const bool want = b < c.T && held(w, c.S, a, b);
            if (bookmark_fits_a_split(bm(a, b), c.S, c.T) != want) ++disagreements;
            if (!want) continue;
            // The split a bookmark is listed in (and loaded by "Go to Bookmark's split") holds it.
            const Window q = window_of(bookmark_split_number(bm(a, b), c.S), c.S, c.T);
            if (!(q.first <= a && b <= q.last)) ++listed_wrong;
            // For even sizes the listing keeps its rule: start div (S/2) + 1, one less when that
            // is even and the stop lies before (q div 2) x S.
            if (c.S % 2 == 0) {
                std::int64_t rule = a / (c.S / 2) + 1;
                if (rule % 2 == 0 && b < rule / 2 * c.S) --rule;
                EXPECT_EQ(bookmark_split_number(bm(a, b), c.S), rule) << a << ".." << b;
            }
        }
        EXPECT_GT(checked, 150);
        EXPECT_EQ(disagreements, 0);
        EXPECT_EQ(listed_wrong, 0);
    }
}

// ---- Through the window --------------------------------------------------------------------

void le32(std::string& s, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s += static_cast<char>(v >> (8 * k));
}

// A ".bmk" file as its layout says: count, split size, start/stop pairs, enabled/category/order,
// four colour doubles each, the 14 name lengths, the names and the 42 category colour bytes.
std::string write_bmk(const TempDir& dir, const std::string& name, const std::vector<std::pair<std::int64_t, std::int64_t>>& rows,
                      std::int64_t split_size) {
    std::string s;
    le32(s, static_cast<std::uint32_t>(rows.size()));
    le32(s, static_cast<std::uint32_t>(split_size));
    for (auto [a, b] : rows) {
        le32(s, static_cast<std::uint32_t>(a));
        le32(s, static_cast<std::uint32_t>(b));
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        le32(s, 1);
        le32(s, static_cast<std::uint32_t>(k % 14));
        le32(s, static_cast<std::uint32_t>(k));
    }
    for (std::size_t k = 0; k < rows.size(); ++k)
        for (double c : {0.5, 0.25, 1.0, 0.5}) {
            const auto bits = std::bit_cast<std::uint64_t>(c);
            le32(s, static_cast<std::uint32_t>(bits));
            le32(s, static_cast<std::uint32_t>(bits >> 32));
        }
    for (int k = 0; k < 14; ++k) s += static_cast<char>(2);
    for (int k = 0; k < 14; ++k) s += std::string{'C', static_cast<char>('a' + k)};
    for (int k = 0; k < 42; ++k) s += static_cast<char>(k);
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

void load_bmk(TestBench& b, const std::string& path) {
    b.fakes.files.choices.push_back({true, path, 0});
    b.wb.controls.set_selected("load_save_bookmark_action_combo", 0);
    press(b.wb, "load_save_bookmark_do_action_button");
}

std::vector<std::pair<std::int64_t, std::int64_t>> table_rows(const Workbench& wb) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const Bookmark& x : wb.bookmarks.table) out.push_back({x.start, x.stop});
    return out;
}

// Selects bookmark k in the listing, presses "Go to Bookmark's split" and lets the split load.
void go_to(Workbench& wb, int k) {
    wb.controls.set_selected("bookmark_combo", k);
    run_pipeline(wb);
    press(wb, "go_to_bookmark_split_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// The loaded split holds the whole of bookmark [a, b].
void expect_loaded_split_holds(const Workbench& wb, std::int64_t a, std::int64_t b) {
    const std::int64_t first = split_start(wb.split, wb.split.split_loaded_tb_value);
    EXPECT_LE(first, a) << "split " << wb.split.split_loaded_tb_value;
    EXPECT_LT(b, first + wb.store.target_events) << "split " << wb.split.split_loaded_tb_value;
}

std::string dropped_message(std::int64_t n) {
    return std::to_string(n) +
           " bookmarks removed as this/these spanned across split boundaries. To mitigate this, please reload your "
           "datafile defining a much larger split size";
}

// A LAS file of 1,000,000 points counts as many samples; with an odd split size typed (kept as typed) the
// ".bmk" load keeps the bookmarks far into the file that a window holds.
TEST(BookmarkWindows, OddSplitSizesKeepEveryBookmarkAWindowHoldsFarIntoTheFile) {
    for (const std::int64_t S : {999, 1001}) {
        SCOPED_TRACE("split size " + std::to_string(S));
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        ASSERT_TRUE(choose_file_kind(b, write_las(dir, 1'000'000), entry_las));
        wb.controls.set_text("eventsperfile", std::to_string(S));
        press(wb, "convertnow");
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        const std::int64_t T = wb.split.total_events;
        ASSERT_EQ(T, 1'000'000);
        ASSERT_EQ(wb.split.initial_events_per_file, S);

        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
        for (std::int64_t p : {std::int64_t{0}, S / 2 - 3, std::int64_t{250'000}, std::int64_t{500'123}, std::int64_t{749'999},
                               std::int64_t{998'000}, std::int64_t{998'900}, T - S, T - 10})
            for (std::int64_t n : {std::int64_t{5}, S / 2, S - 1, S, S + 7})
                if (p + n - 1 < T) rows.push_back({p, p + n - 1});
        const std::vector<Window> w = all_windows(S, T);
        std::vector<std::pair<std::int64_t, std::int64_t>> kept;
        for (auto [a, e] : rows)
            if (held(w, S, a, e)) kept.push_back({a, e});
        std::sort(kept.begin(), kept.end());
        ASSERT_LT(kept.size(), rows.size());

        load_bmk(b, write_bmk(dir, "far.bmk", rows, S));
        EXPECT_EQ(table_rows(wb), kept);
        EXPECT_EQ(b.fakes.prompts.last_text(), dropped_message(static_cast<std::int64_t>(rows.size() - kept.size())));

        // The last bookmarks of the file: their split holds them whole.
        for (int k : {static_cast<int>(kept.size()) - 1, static_cast<int>(kept.size()) - 4}) {
            go_to(wb, k);
            expect_loaded_split_holds(wb, kept[static_cast<std::size_t>(k)].first, kept[static_cast<std::size_t>(k)].second);
        }
    }
}

// Bookmarks loaded at the start pages, before any file, meet the file at "Load data": those past
// its end go, with a message naming them, and every other one is reached by its split. After
// "Load new file" the same bookmarks read again meet the next, shorter file the same way.
TEST(BookmarkWindows, BookmarksLoadedBeforeTheFileAreCheckedAgainstItWhenItLoads) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    const std::vector<std::pair<std::int64_t, std::int64_t>> rows = {
        {10, 50}, {1500, 1599}, {2100, 2200}, {1990, 2000}, {1200, 1290}, {5000, 5001}};
    load_bmk(b, write_bmk(dir, "early.bmk", rows, 400));
    ASSERT_EQ(wb.bookmarks.table.size(), rows.size());

    ASSERT_TRUE(choose_file_kind(b, write_vekt(dir, "a.vekt", 2000), entry_vekt));
    wb.controls.set_text("eventsperfile", "400");
    const std::size_t shown = b.fakes.prompts.shown.size();
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.total_events, 2000);
    const std::vector<std::pair<std::int64_t, std::int64_t>> kept = {{10, 50}, {1200, 1290}, {1500, 1599}};
    EXPECT_EQ(table_rows(wb), kept);
    ASSERT_EQ(b.fakes.prompts.shown.size(), shown + 1);
    const std::string& m = b.fakes.prompts.shown.back().text;
    EXPECT_EQ(m, "3 bookmarks removed as they do not lie within a split of this data file (2000 samples, split size 400): "
                 "D'point 1991 to 2001, D'point 2101 to 2201, D'point 5001 to 5002");
    EXPECT_EQ(wb.controls.state(ctl::bookmark_combo).items.size(), kept.size());
    EXPECT_EQ(wb.controls.text("number_of_bookmarks_tb"), "3");
    for (int k = 2; k >= 0; --k) {
        go_to(wb, k);
        expect_loaded_split_holds(wb, kept[static_cast<std::size_t>(k)].first, kept[static_cast<std::size_t>(k)].second);
    }

    // "Load new file": the file's bookmarks go with it (not saved: asked, and answered No). The
    // same bookmark file read again at the start pages meets the next file, of 1,400 samples: the
    // bookmark at 1500 lies past it now, the file left behind having no say.
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "reset_load_file_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Waiting);
    EXPECT_TRUE(wb.bookmarks.table.empty());
    load_bmk(b, dir.file("early.bmk"));
    ASSERT_EQ(wb.bookmarks.table.size(), rows.size());
    ASSERT_TRUE(choose_file_kind(b, write_vekt(dir, "b.vekt", 1400), entry_vekt));
    wb.controls.set_text("eventsperfile", "400");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(table_rows(wb), (std::vector<std::pair<std::int64_t, std::int64_t>>{{10, 50}, {1200, 1290}}));
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "4 bookmarks removed as they do not lie within a split of this data file (1400 samples, split size 400): "
              "D'point 1501 to 1600, D'point 1991 to 2001, D'point 2101 to 2201, D'point 5001 to 5002");
    go_to(wb, 1);
    expect_loaded_split_holds(wb, 1200, 1290);
}

}  // namespace
}  // namespace vekt::testing
