// The bookmark export through the page: "Export bookmarked data in range" runs over the splits of
// the file and writes one "M" file per split holding bookmarks, with the samples the file encodes;
// a bookmark no split holds whole is passed over (the run ends); the category variant takes only
// the selected category, and a comma in a category name does not break the name list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "input/raw_file.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

void import_999(TestBench& b, const TempDir& dir, const std::vector<std::array<std::int64_t, 3>>& rows) {
    std::string text = "a,b\r\n";
    for (int k = 0; k < 14; ++k) text += (k == 0 ? std::string("\"Rest, sleeping\"") : "B" + std::to_string(k)) + ",x,1,2,3\r\n";
    text += "u\r\nu\r\n";
    for (const auto& r : rows)
        text += "999," + std::to_string(r[0] + 1) + "," + std::to_string(r[1] + 1) + "," + std::to_string(r[2] + 1) + "\r\n";
    const std::string path = dir.file("bouts.csv");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    b.fakes.files.choices.push_back({true, path, 1});
    b.wb.controls.set_selected("load_save_bookmark_action_combo", 0);
    press(b.wb, "load_save_bookmark_do_action_button");
}

std::vector<std::string> raw_files(const TempDir& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".raw") v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

TEST(BookmarkExport, EveryBookmarkOfTheRangeIsWrittenOnceWithItsSamples) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 40);
    ASSERT_TRUE(load_logger(b, dir, fx, "400"));
    const std::int64_t S = wb.split.initial_events_per_file;
    const std::int64_t T = wb.split.total_events;
    ASSERT_GE(T, 4 * S);
    const std::vector<std::array<std::int64_t, 3>> rows = {
        {10, 60, 0}, {S - 11, 2 * S - 1, 1}, {2 * S + 5, 2 * S + 25, 2}, {2 * S + 40, 2 * S + 41, 0}, {T - 30, T - 1, 1}};
    import_999(b, dir, rows);
    ASSERT_EQ(wb.bookmarks.table.size(), rows.size());
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "bm");
    wb.controls.set_text("split_counter", "1");
    wb.controls.set_selected("load_save_bookmark_action_combo", 2);
    press(wb, "load_save_bookmark_do_action_button");
    run_pipeline(wb, 5);
    for (int pass = 0; pass < 40 && wb.requests.load_and_save_all_data; ++pass) {
        run_pipeline(wb, 5);
    }
    ASSERT_FALSE(wb.requests.load_and_save_all_data) << "the run did not end";

    const auto files = raw_files(dir);
    ASSERT_EQ(files.size(), 3u);
    // Which bookmarks each file holds, in file order: the straddling one is in none.
    const std::vector<std::vector<std::size_t>> held = {{0}, {2, 3}, {4}};
    const std::vector<double>& acc_x = fx.channels.at(0);
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f]);
        RawFileContent c;
        std::string error;
        ASSERT_TRUE(read_raw_file(files[f], c, error)) << error;
        EXPECT_EQ(c.header.letter, 'M');
        EXPECT_EQ(c.header.category_names[0], "Rest; sleeping");
        EXPECT_EQ(c.header.category_names[1], "B1");
        ASSERT_EQ(c.header.bookmarks.size(), held[f].size());
        std::int64_t at = 0;
        for (std::size_t k = 0; k < held[f].size(); ++k) {
            const auto& r = rows[held[f][k]];
            const RawBookmark& rb = c.header.bookmarks[k];
            EXPECT_EQ(rb.category, r[2]);
            ASSERT_EQ(rb.samples, r[1] - r[0] + 1);
            for (std::int64_t i = r[0]; i <= r[1]; ++i, ++at)
                ASSERT_TRUE(fixtures::matches_stored(c.blocks[0][static_cast<std::size_t>(at)], acc_x[static_cast<std::size_t>(i)]))
                    << "sample " << i;
        }
    }
    EXPECT_EQ(wb.controls.text("split_counter"), "4");
    // The table is as before.
    EXPECT_EQ(wb.bookmarks.table.size(), rows.size());

    // The category variant: category B (index 1) only, range 1..5.
    for (const auto& f : files) std::filesystem::remove(f);
    wb.controls.set_selected("bookmark_category_combo", 1);
    wb.controls.set_selected("load_save_bookmark_action_combo", 3);
    press(wb, "load_save_bookmark_do_action_button");
    run_pipeline(wb, 200);
    ASSERT_FALSE(wb.requests.load_and_save_all_data);
    const auto only = raw_files(dir);
    ASSERT_EQ(only.size(), 1u);
    RawFileContent c;
    std::string error;
    ASSERT_TRUE(read_raw_file(only[0], c, error)) << error;
    ASSERT_EQ(c.header.bookmarks.size(), 1u);
    EXPECT_EQ(c.header.bookmarks[0].samples, 30);
}

std::string file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A fly-wire record file exports its bookmarks as "F" files, split by split: the fly-wire channels ride
// along with the others, each sample as the split holds it, and the file reads back and writes
// again to the same bytes.
TEST(BookmarkExport, FlyWireFilesGiveFFilesWithTheirFlyWireChannels) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    fixtures::FixtureOptions o;
    for (const fixtures::FixtureOptions& x : fixtures::all_fixture_options())
        if (x.name == "record 29 WR") o = x;
    ASSERT_EQ(o.name, "record 29 WR");
    o.data_units = 1600;  // records of one sample each
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    ASSERT_TRUE(load_logger(b, dir, fx, "400"));
    ASSERT_TRUE(wb.input.flags.fly_wire_loaded);
    const std::int64_t S = wb.split.initial_events_per_file;
    const std::int64_t T = wb.split.total_events;
    ASSERT_GE(T, 3 * S);
    const std::vector<std::array<std::int64_t, 3>> rows = {{20, 70, 0}, {2 * S + 5, 2 * S + 45, 1}};
    import_999(b, dir, rows);
    ASSERT_EQ(wb.bookmarks.table.size(), rows.size());
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "fw");
    wb.controls.set_text("split_counter", "0");
    wb.controls.set_selected("load_save_bookmark_action_combo", 2);
    press(wb, "load_save_bookmark_do_action_button");
    for (int pass = 0; pass < 40 && (pass == 0 || wb.requests.load_and_save_all_data); ++pass) run_pipeline(wb, 5);
    ASSERT_FALSE(wb.requests.load_and_save_all_data) << "the run did not end";

    const auto files = raw_files(dir);
    ASSERT_EQ(files.size(), 2u);
    const auto channels = raw_body_channels('F');
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f]);
        RawFileContent c;
        std::string error;
        ASSERT_TRUE(read_raw_file(files[f], c, error)) << error;
        EXPECT_EQ(c.header.letter, 'F');
        ASSERT_EQ(c.header.bookmarks.size(), 1u);
        const auto& r = rows[f];
        ASSERT_EQ(c.header.bookmarks[0].samples, r[1] - r[0] + 1);
        // The split the export took the bookmark from, loaded as the user would load it. (Splits
        // overlap by half: a bookmark also lies whole in its neighbour, where the running means
        // near the split's start differ.)
        Bookmark bm;
        bm.start = r[0];
        bm.stop = r[1];
        const int split = static_cast<int>(bookmark_split_number(bm, S));
        ASSERT_TRUE(split_start(wb.split, split) <= r[0] && r[1] < split_start(wb.split, split) + S) << split;
        switch_split(wb, split);
        const std::int64_t first = split_start(wb.split, split);
        bool fly_moves = false;
        for (std::size_t k = 0; k < channels.size(); ++k) {
            const int ch = channels[k];
            // The magnetometer goes less the offsets in force.
            if (ch >= 3 && ch <= 5) continue;
            ASSERT_EQ(c.blocks[k].size(), static_cast<std::size_t>(r[1] - r[0] + 1));
            for (std::int64_t i = r[0]; i <= r[1]; ++i) {
                ASSERT_EQ(c.blocks[k][static_cast<std::size_t>(i - r[0])], wb.store.at(ch, i - first))
                    << "channel " << ch << " sample " << i;
                if (ch >= 90 && ch <= 95 && wb.store.at(ch, i - first) != 0) fly_moves = true;
            }
        }
        EXPECT_TRUE(fly_moves) << "the fly-wire channels hold data";
        const std::string again = dir.file("again.bin");
        ASSERT_TRUE(write_raw_file(again, c));
        EXPECT_EQ(file_bytes(again), file_bytes(files[f]));
        std::filesystem::remove(again);
    }
}

}  // namespace
}  // namespace vekt::testing
