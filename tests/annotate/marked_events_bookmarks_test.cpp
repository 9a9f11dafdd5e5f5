// Bookmarks made from runs of marked events and marked events made from bookmarks, through the
// buttons of the "Autocreate Bookmarks" and "Bookmarks" pages on a file of several splits.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "app/load/time_base.h"

namespace vekt::testing {
namespace {

void type(Workbench& wb, const char* box, const std::string& text) {
    wb.controls.set_text(box, text);
    const auto& d = wb.controls.table().at(box);
    if (d.on_change) d.on_change(wb);
}

struct Conversions : ::testing::Test {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    std::vector<std::uint8_t> marks;  // the test's record of the whole file's marks
    static constexpr std::int64_t n = 200;

    void SetUp() override {
        ASSERT_TRUE(choose_file_kind(b, write_vekt(dir, "c.vekt", static_cast<std::int32_t>(n)), entry_vekt));
        wb.controls.set_text("eventsperfile", "80");
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.split.max_halves, 5);
        marks.assign(n, 0);
    }
    void mark(std::int64_t x, std::int64_t y, int z) {
        type(wb, "mark_global_events_xyz_tbx", std::to_string(x));
        type(wb, "mark_global_events_xyz_tby", std::to_string(y));
        type(wb, "mark_global_events_xyz_tbz", std::to_string(z));
        press(wb, "mark_global_events_xyz_button");
        for (std::int64_t i = x - 1; i < y - 1; ++i) marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(z);
    }
    void clear_marks() {
        press(wb, "expression_build_clear_all_marked_events_button");
        std::fill(marks.begin(), marks.end(), 0);
    }
    std::vector<std::tuple<std::int64_t, std::int64_t, int>> bookmarks() const {
        std::vector<std::tuple<std::int64_t, std::int64_t, int>> out;
        for (const Bookmark& bm : wb.bookmarks.table) out.emplace_back(bm.start, bm.stop, bm.category);
        return out;
    }
    // Channel 87 of every split against the record, ending in split 1.
    void expect_marks(const std::string& where) {
        for (int s : {1, 3, 5, 2, 1}) {
            if (wb.split.split_loaded_tb_value != s) switch_split(wb, s);
            const std::int64_t first = split_start(wb.split, s);
            for (std::int64_t i = 0; i < wb.store.target_events; ++i)
                ASSERT_EQ(wb.store.at(ch::marked_events, i), marks[static_cast<std::size_t>(first + i)])
                    << where << ", split " << s << " sample " << i;
        }
    }
};

TEST_F(Conversions, AdjacentRunsOfTheSplitBecomeTwoBookmarksAndComeBackAsMarks) {
    mark(11, 21, 3);  // 10..19
    mark(21, 31, 5);  // 20..29
    press(wb, "autocreate_bookmarks_from_ME_split_button");
    using Row = std::tuple<std::int64_t, std::int64_t, int>;
    EXPECT_EQ(bookmarks(), (std::vector<Row>{{10, 19, 2}, {20, 29, 4}}));

    // The marks go; the bookmarks of the first nine enabled categories bring them back.
    clear_marks();
    expect_marks("cleared");
    press(wb, "bookmarks_mark_events_first_nine_button");
    mark(11, 21, 3);
    mark(21, 31, 5);
    expect_marks("from the bookmarks");

    // With category B off for 2D, category C is the second enabled one and E the fourth.
    wb.controls.set_checked("bookmark_categ_2d_cb_b", false);
    wb.controls.table().at("bookmark_categ_2d_cb_b").on_change(wb);
    clear_marks();
    press(wb, "bookmarks_mark_events_first_nine_button");
    EXPECT_TRUE(wb.controls.checked("exp_builder_marked_events_cb"));
    for (std::int64_t i = 10; i < 20; ++i) marks[static_cast<std::size_t>(i)] = 2;
    for (std::int64_t i = 20; i < 30; ++i) marks[static_cast<std::size_t>(i)] = 4;
    expect_marks("renumbered");

    // The selected category with the page's value; the value boxes show the same number.
    wb.controls.set_selected("bookmark_category_combo", 4);
    type(wb, "bookmarks_me_value_tb", "7");
    EXPECT_EQ(wb.controls.text("marked_events_category_value_tb"), "7");
    press(wb, "bookmarks_convert_category_to_me_button");
    for (std::int64_t i = 20; i < 30; ++i) marks[static_cast<std::size_t>(i)] = 7;
    expect_marks("category E as 7");
}

// Split windows of 80 over 200 samples: 0..79, 40..119, 80..159, 120..199, 160..199.
TEST_F(Conversions, WholeFileRunsAcrossSplitWindowsAreRefused) {
    mark(1, 82, 8);     // 0..80: 81 samples from a window's start, one more than a window holds
    mark(100, 106, 1);  // 99..104: inside 80..159
    mark(111, 172, 2);  // 110..170: across
    mark(181, 191, 4);  // 180..189: inside 160..199
    press(wb, "autocreate_bookmarks_from_ME_whole_file_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "Failed to create 2 Bookmark(s)");
    using Row = std::tuple<std::int64_t, std::int64_t, int>;
    EXPECT_EQ(bookmarks(), (std::vector<Row>{{99, 104, 0}, {180, 189, 3}}));
    expect_marks("unchanged");
}

TEST_F(Conversions, RunsBetweenTheWhiteLinesOfOneValueOrOfAll) {
    mark(11, 21, 3);   // 10..19
    mark(21, 31, 5);   // 20..29
    mark(41, 46, 3);   // 40..44
    set_white_lines(wb, 15, 42);
    type(wb, "autocreate_bookmarks_from_ME_value_n_btw_white_lines_tb", "3");
    press(wb, "autocreate_bookmarks_from_ME_value_n_btw_white_lines_button");
    using Row = std::tuple<std::int64_t, std::int64_t, int>;
    // The scan starts at the left white line; a run may pass the right one.
    EXPECT_EQ(bookmarks(), (std::vector<Row>{{15, 19, 2}, {40, 44, 2}}));
    press(wb, "autocreate_bookmarks_from_ME_all_btw_white_lines_button");
    EXPECT_EQ(bookmarks(), (std::vector<Row>{{15, 19, 2}, {15, 19, 2}, {20, 29, 4}, {40, 44, 2}, {40, 44, 2}}));
}

}  // namespace
}  // namespace vekt::testing
