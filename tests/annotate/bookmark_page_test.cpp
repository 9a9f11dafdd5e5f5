// The "Bookmarks" page as a user drives it: bookmarks made between the white lines, their
// channels, bands and navigator coverage, selecting, recolouring, deleting and merging, and the
// table surviving split switches, on logger files of several splits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "app/view/trace_window_actions.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

std::int64_t first_sample(const Workbench& wb) { return split_first_sample(wb.split); }

// The bookmark's channels over the loaded split, computed here from the bookmark list alone.
void expect_channels(const Workbench& wb, const std::vector<std::array<std::int64_t, 3>>& bms,
                     const std::vector<std::int32_t>& packed) {
    const std::int64_t first = first_sample(wb);
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        std::int32_t number = 0, category = 0, colour = 0;
        for (std::size_t k = 0; k < bms.size(); ++k) {
            if (first + i < bms[k][0] || first + i > bms[k][1]) continue;
            number = number == 0 ? static_cast<std::int32_t>(k + 1) : 65535;
            category = static_cast<std::int32_t>(bms[k][2]);
            colour = packed[k];
        }
        ASSERT_EQ(wb.store.at(56, i), number) << "sample " << i;
        ASSERT_EQ(wb.store.at(144, i), category) << "sample " << i;
        ASSERT_EQ(wb.store.at(112, i), colour) << "sample " << i;
    }
}

// One file of each logger layout (record and sector layouts, CAP, CAT, ".orv", ".ksa"), long
// enough for several splits; the later splits are reached by seeking into the file.
std::vector<fixtures::LoggerFixture> several_split_files() {
    std::vector<fixtures::LoggerFixture> v;
    std::vector<FixtureLayout> seen;
    for (fixtures::FixtureOptions o : fixtures::all_fixture_options()) {
        if (o.gps_fixes > 0 || std::find(seen.begin(), seen.end(), o.layout) != seen.end()) continue;
        seen.push_back(o.layout);
        const int per_unit = std::max(1, fixtures::make_logger_fixture(o).samples_per_unit);
        o.data_units = 2400 / per_unit + 2;
        v.push_back(fixtures::make_logger_fixture(o));
    }
    return v;
}

TEST(BookmarkPage, BookmarksBetweenTheWhiteLinesSurviveSplitSwitches) {
    for (const fixtures::LoggerFixture& fx : several_split_files()) {
        SCOPED_TRACE(fx.options.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        if (!load_logger(b, dir, fx, "500")) {
            ADD_FAILURE() << "not loaded";
            continue;
        }
        ASSERT_GE(wb.split.max_halves, 4);
        ASSERT_GE(wb.store.target_events, 100);
        ASSERT_TRUE(wb.controls.visible("bookmark_combo"));

        // A bookmark in split 1, category C, colour boxes 180, 100, 100.
        set_white_lines(wb, 60, 10);  // the lines may stand either way round
        wb.controls.set_selected("bookmark_category_combo", 2);
        press(wb, "bookmark_add_button");
        ASSERT_EQ(wb.bookmarks.table.size(), 1u);
        const std::int32_t red = 180 + 256 * 100 + 65536 * 100;
        expect_channels(wb, {{10, 60, 2}}, {red});
        EXPECT_EQ(wb.controls.text("number_of_bookmarks_tb"), "1");
        ASSERT_EQ(wb.controls.state("bookmark_combo").items.size(), 1u);
        EXPECT_EQ(wb.controls.state("bookmark_combo").items[0], "Bookmark no. 1: Split: 1 D'point 11 to 61");
        ASSERT_EQ(wb.vis.trace_view.bookmark_bands.size(), 1u);
        EXPECT_EQ(wb.vis.trace_view.bookmark_bands[0].first, 10);
        EXPECT_EQ(wb.vis.trace_view.bookmark_bands[0].last, 60);
        ASSERT_EQ(wb.vis.trace_view.hist_of_bookmarks_split.size(), 400u);
        EXPECT_EQ(wb.vis.trace_view.hist_of_bookmarks_split[0], 0);
        const std::int64_t n1 = wb.store.target_events;
        EXPECT_EQ(wb.vis.trace_view.hist_of_bookmarks_split[static_cast<std::size_t>(35 * 400 / (n1 - 1))], 1);

        // One in split 3, made with other colour boxes and category A.
        switch_split(wb, 3);
        const std::int64_t s3 = first_sample(wb);
        EXPECT_EQ(s3, split_start(wb.split, 3));
        for (std::int64_t i = 0; i < wb.store.target_events; ++i) ASSERT_EQ(wb.store.at(56, i), 0);
        set_white_lines(wb, 5, 25);
        wb.controls.set_text("bookmark_combo_x", "0");
        wb.controls.set_text("bookmark_combo_y", "255");
        wb.controls.set_text("bookmark_combo_z", "x");  // unparsable: 255
        wb.controls.set_selected("bookmark_category_combo", 0);
        press(wb, "bookmark_add_button");
        const std::int32_t cyan = 0 + 256 * 255 + 65536 * 255;
        ASSERT_EQ(wb.bookmarks.table.size(), 2u);
        expect_channels(wb, {{10, 60, 2}, {s3 + 5, s3 + 25, 0}}, {red, cyan});

        // Back to split 1 and to split 2 (which overlaps both) and to 3 again.
        for (int s : {1, 2, 3}) {
            SCOPED_TRACE(s);
            switch_split(wb, s);
            expect_channels(wb, {{10, 60, 2}, {s3 + 5, s3 + 25, 0}}, {red, cyan});
        }
        EXPECT_EQ(wb.controls.state("bookmark_combo").items[1],
                  "Bookmark no. 2: Split: 3 D'point " + std::to_string(s3 + 6) + " to " + std::to_string(s3 + 26));

        // "Go to Bookmark's split" with the first bookmark selected loads split 1.
        wb.controls.set_selected("bookmark_combo", 0);
        run_pipeline(wb);
        EXPECT_EQ(wb.controls.text("bookmark_combo_x"), "180");
        EXPECT_EQ(wb.controls.selected("bookmark_category_combo"), 2);
        press(wb, "go_to_bookmark_split_button");
        run_pipeline(wb);
        EXPECT_EQ(first_sample(wb), 0);
    }
}

// Creates bookmarks at whole-file samples of split 1 through the white lines.
void add_at(Workbench& wb, int a, int e, int category = 0) {
    set_white_lines(wb, a, e);
    wb.controls.set_selected("bookmark_category_combo", category);
    press(wb, "bookmark_add_button");
}

std::vector<std::pair<std::int64_t, std::int64_t>> ranges(const Workbench& wb) {
    std::vector<std::pair<std::int64_t, std::int64_t>> r;
    for (const Bookmark& x : wb.bookmarks.table) r.emplace_back(x.start, x.stop);
    return r;
}

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

TEST(BookmarkPage, SortingDeletingAndMerging) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_logger(b, dir, logger_file(FixtureLayout::SWL, 30), "1000"));

    // Created in the order 500, 100, 300: listed in start order.
    add_at(wb, 500, 520);
    add_at(wb, 100, 120);
    add_at(wb, 300, 320);
    EXPECT_EQ(ranges(wb), (Ranges{{100, 120}, {300, 320}, {500, 520}}));
    EXPECT_EQ(wb.controls.state("bookmark_combo").items[0].substr(0, 16), "Bookmark no. 1: ");
    EXPECT_EQ(wb.controls.text("bookmark_export_start"), "1");
    EXPECT_EQ(wb.controls.text("bookmark_export_stop"), "3");

    // Delete the current (selected: the second).
    wb.controls.set_selected("bookmark_combo", 1);
    run_pipeline(wb);
    wb.controls.set_selected("delete_bookmark_actions_combo", 4);
    press(wb, "delete_bookmark_do_action_button");
    EXPECT_EQ(ranges(wb), (Ranges{{100, 120}, {500, 520}}));

    // Delete by size 50: 10..58 (49 samples) goes, 10..59 stays.
    add_at(wb, 10, 58);
    add_at(wb, 10, 59);
    wb.controls.set_text("bookmark_delete_less_size_tb", "50");
    wb.controls.set_selected("delete_bookmark_actions_combo", 0);
    press(wb, "delete_bookmark_do_action_button");
    EXPECT_EQ(ranges(wb), (Ranges{{10, 59}}));

    // Merging with proximity 5: 0..10 and 14..20 of one category join; a bookmark nested in
    // another keeps the outer stop; other categories stay apart.
    press(wb, "bookmark_clear_button");  // with bookmarks present it asks first
    ASSERT_TRUE(wb.bookmarks.table.size() == 1u);
    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "bookmark_clear_button");
    ASSERT_TRUE(wb.bookmarks.table.empty());
    EXPECT_EQ(wb.controls.text("number_of_bookmarks_tb"), "0");
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) ASSERT_EQ(wb.store.at(56, i), 0);
    add_at(wb, 0, 10);
    add_at(wb, 14, 20);
    add_at(wb, 100, 300);
    add_at(wb, 120, 130);
    add_at(wb, 400, 410, 1);
    add_at(wb, 412, 420, 2);
    wb.controls.set_text("bookmarks_merge_within_proximity_tb", "5");
    press(wb, "bookmarks_merge_within_proximity_button");
    EXPECT_EQ(ranges(wb), (Ranges{{0, 20}, {100, 300}, {400, 410}, {412, 420}}));
    expect_channels(wb, {{0, 20, 0}, {100, 300, 0}, {400, 410, 1}, {412, 420, 2}},
                    std::vector<std::int32_t>(4, 180 + 256 * 100 + 65536 * 100));

    // Delete in range 2..3 (asks; No keeps them), then in range and category.
    wb.controls.set_text("bookmark_export_start", "2");
    wb.controls.set_text("bookmark_export_stop", "3");
    wb.controls.set_selected("delete_bookmark_actions_combo", 2);
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "delete_bookmark_do_action_button");
    EXPECT_EQ(wb.bookmarks.table.size(), 4u);
    EXPECT_EQ(b.fakes.prompts.shown.back().text, "Delete bookmarks 2 to 3?");
    wb.controls.set_text("bookmark_export_start", "2");
    wb.controls.set_text("bookmark_export_stop", "99");  // kept inside the table
    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "delete_bookmark_do_action_button");
    EXPECT_EQ(ranges(wb), (Ranges{{0, 20}}));
    add_at(wb, 30, 40, 2);
    add_at(wb, 50, 60, 1);
    wb.controls.set_selected("bookmark_category_combo", 2);
    wb.controls.set_selected("delete_bookmark_actions_combo", 1);
    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "delete_bookmark_do_action_button");
    EXPECT_EQ(b.fakes.prompts.shown.back().text, "Delete bookmarks 1 to 3 in category: Category C ?");
    EXPECT_EQ(ranges(wb), (Ranges{{0, 20}, {50, 60}}));
}

TEST(BookmarkPage, RecolouringRecategorisingAndCategoryDisplay) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_logger(b, dir, logger_file(FixtureLayout::SWL, 30), "1000"));
    add_at(wb, 100, 200, 0);
    add_at(wb, 150, 300, 1);
    // Samples 150..200 overlap: 65535, the second's category and colour.
    expect_channels(wb, {{100, 200, 0}, {150, 300, 1}}, std::vector<std::int32_t>(2, 180 + 256 * 100 + 65536 * 100));

    // Recolour the first: boxes clamp to 0..255 and are written back; "Set" also sets the category.
    wb.controls.set_selected("bookmark_combo", 0);
    run_pipeline(wb);
    wb.controls.set_text("bookmark_combo_x", "300");
    wb.controls.set_text("bookmark_combo_y", "-4");
    wb.controls.set_text("bookmark_combo_z", "64");
    wb.controls.set_selected("bookmark_category_combo", 5);
    press(wb, "bookmark_colour_set_button");
    EXPECT_EQ(wb.controls.text("bookmark_combo_x"), "255");
    EXPECT_EQ(wb.controls.text("bookmark_combo_y"), "0");
    EXPECT_EQ(wb.controls.selected("bookmark_combo"), 0);  // locked to the current bookmark
    const std::int32_t second = 180 + 256 * 100 + 65536 * 100;
    expect_channels(wb, {{100, 200, 5}, {150, 300, 1}}, {255 + 65536 * 64, second});

    // Category colours: with "Colour 2D by category colour" the channel takes the category's.
    wb.controls.set_selected("bookmark_category_combo", 1);
    wb.controls.set_text("bookmark_categ_combo_x", "1");
    wb.controls.set_text("bookmark_categ_combo_y", "2");
    wb.controls.set_text("bookmark_categ_combo_z", "3");
    press(wb, "bookmarking_categ_colours_set");
    wb.controls.set_checked("colour_2D_by_category_cb", true);
    wb.controls.table().at("colour_2D_by_category_cb").on_change(wb);
    const std::int32_t f_colour = 0 + 256 * 255 + 65536 * 255;  // category F default
    expect_channels(wb, {{100, 200, 5}, {150, 300, 1}}, {f_colour, 1 + 256 * 2 + 65536 * 3});

    // Hiding category B in 2D takes its bookmark out of the channels and the bands.
    wb.controls.set_checked("bookmark_categ_2d_cb_b", false);
    wb.controls.table().at("bookmark_categ_2d_cb_b").on_change(wb);
    expect_channels(wb, {{100, 200, 5}}, {f_colour});
    EXPECT_EQ(wb.vis.trace_view.bookmark_bands.size(), 1u);

    // "Enabled": No stored in the selected bookmark.
    wb.controls.set_selected("bookmark_combo", 1);
    run_pipeline(wb);
    wb.controls.set_selected("bookmark_enabled", 0);
    run_pipeline(wb);
    EXPECT_EQ(wb.bookmarks.table[1].enabled, 0);
    EXPECT_EQ(wb.bookmarks.table[0].enabled, 1);

    // Renaming the categories renames the lists.
    wb.controls.set_text("bm_categ_f", "Diving");
    press(wb, "update_bookmark_categories_list");
    EXPECT_EQ(wb.controls.state("bookmark_category_combo").items[5], "Diving");
    wb.controls.set_selected("bookmark_category_combo", 5);
    press(wb, "update_bookmark_categories_list");
    EXPECT_EQ(wb.controls.state("delete_bookmark_actions_combo").items[1],
              "Delete bookmarks in range and category: Diving");
}

TEST(BookmarkPage, MinuteBookmarksFollowTheClock) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    fixtures::FixtureOptions o;
    o.layout = FixtureLayout::SWL;
    o.data_units = 300;  // 16,200 samples at 40 Hz: 6.75 minutes
    o.start = {1, 10, 0, 30};
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    ASSERT_TRUE(load_logger(b, dir, fx, "20000"));
    set_white_lines(wb, 0, 10);
    wb.controls.set_selected("bookmarks_autocreate_hours_combo", 1);  // two minutes
    press(wb, "bookmarks_autocreate_go_button");
    // Independent: minute changes of the fixture's planes.
    std::vector<std::int64_t> changes;
    for (std::int64_t i = 1; i < wb.split.total_events; ++i)
        if (fx.planes.minute[static_cast<std::size_t>(i)] != fx.planes.minute[static_cast<std::size_t>(i - 1)])
            changes.push_back(i);
    ASSERT_GE(changes.size(), 5u);
    Ranges expected;
    for (std::size_t k = 2; k < changes.size(); k += 2) expected.emplace_back(changes[k - 2], changes[k] - 1);
    EXPECT_EQ(ranges(wb), expected);
}

}  // namespace
}  // namespace vekt::testing

namespace vekt::testing {
namespace {

// "Populate (export) behaviour channel with category number": the text export's bookmark
// behaviour column holds category + 1 on the bookmark's samples and 0 elsewhere.
TEST(BookmarkPage, ExportCarriesTheBookmarkCategoryWhenAsked) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_logger(b, dir, logger_file(FixtureLayout::SWL, 10), "1000000"));
    set_white_lines(wb, 100, 150);
    wb.controls.set_selected("bookmark_category_combo", 2);
    press(wb, "bookmark_add_button");
    set_white_lines(wb, 0, 0);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "beh");
    wb.controls.set_checked("save_behaviour", true);
    wb.controls.set_checked("bookmarks_populate_behaviour_cb", true);
    run_pipeline(wb);
    press(wb, "save_data_button");
    run_pipeline(wb);
    std::string path;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".txt" && e.path().filename().string().starts_with("beh")) path = e.path().string();
    ASSERT_FALSE(path.empty());
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    std::vector<std::string> titles;
    for (std::size_t p = 0, e = 0; (e = line.find('\t', p)) != std::string::npos; p = e + 1) titles.push_back(line.substr(p, e - p));
    const auto col = std::find(titles.begin(), titles.end(), "Bookmark behaviour category") - titles.begin();
    ASSERT_LT(static_cast<std::size_t>(col), titles.size());
    std::int64_t row = 0;
    while (std::getline(in, line)) {
        std::size_t p = 0;
        for (std::ptrdiff_t k = 0; k < col; ++k) p = line.find('\t', p) + 1;
        const int v = std::stoi(line.substr(p, line.find('\t', p) - p));
        ASSERT_EQ(v, (row >= 100 && row <= 150) ? 3 : 0) << "row " << row;
        ++row;
    }
    EXPECT_EQ(row, wb.store.target_events);
}

}  // namespace
}  // namespace vekt::testing
