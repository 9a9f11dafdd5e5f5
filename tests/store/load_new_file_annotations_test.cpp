// A file's bookmarks, marked events and flags belong to that file. File A loaded through the
// chooser, bookmarks made with the white lines, events marked and copied to a flag layer with the
// page's buttons, "Load new file" pressed (its question answered), then file B loaded: the
// program holds what B loaded in a fresh program holds, marks included. Answered Yes, the marks
// of A are in their files first, which give them back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "annotate/bookmark_table.h"
#include "app/load/file_selection.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/shell/startup.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "store/channel_store.h"
#include "store/split_state.h"
#include "support/fresh_program_diff.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

struct Family {
    const char* name;
    std::function<std::string(const TempDir&)> write;
    int entry;              // data-file dialog entry (0-based)
    const char* split_box;  // split size typed before "Load data"
};

std::string write_logger(const TempDir& dir, fixtures::FixtureLayout layout, int units) {
    fixtures::FixtureOptions o;
    o.layout = layout;
    o.data_units = units;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    return path;
}

// Files of several families, each of several splits; the short sector file ends where the long
// one's marks and later bookmarks still go on.
std::vector<Family> families() {
    VektOptions flagged;
    flagged.combined_analogue = 4;
    flagged.flags = true;
    return {
        {"example recording", [](const TempDir&) { return example_recording_path().string(); }, entry_txt, "5000"},
        {"sector logger file", [](const TempDir& d) { return write_logger(d, fixtures::FixtureLayout::SWL, 15); }, entry_txt, "330"},
        {"short sector logger file", [](const TempDir& d) { return write_logger(d, fixtures::FixtureLayout::SWL, 5); }, entry_txt,
         "100"},
        {"comma text", [](const TempDir& d) { return write_comma(d, 230); }, entry_csv, "80"},
        {"converted .raw", [](const TempDir& d) { return write_raw(d, "m.raw", 'W', 150); }, entry_raw, "40"},
        {"vekt with embedded flag layers", [flagged](const TempDir& d) { return write_vekt(d, "f.vekt", 90, flagged); },
         entry_vekt, "40"},
    };
}

void press(Workbench& wb, const char* button) {
    ASSERT_TRUE(wb.controls.visible(button)) << button << " is hidden";
    ASSERT_TRUE(wb.controls.enabled(button)) << button << " is disabled";
    wb.controls.table().at(button).on_click(wb);
}

void type(Workbench& wb, const char* box, const std::string& text) {
    wb.controls.set_text(box, text);
    const auto& d = wb.controls.table().at(box);
    if (d.on_change) d.on_change(wb);
}

void load(TestBench& b, const std::string& path, const Family& f) {
    b.fakes.files.choices.push_back({true, path, f.entry});
    select_data_file_actual(b.wb);
    ASSERT_TRUE(b.wb.controls.enabled("convertnow")) << path;
    b.wb.controls.set_text("eventsperfile", f.split_box);
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running) << path;
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

void white_lines(Workbench& wb, int left, int right) {
    main_loop_pass(wb);
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    main_loop_pass(wb);
}

// What the test itself knows the user made on file A.
struct Made {
    std::vector<std::pair<std::int64_t, std::int64_t>> bookmarks;  // whole-file samples, inclusive
    std::vector<std::uint8_t> marks;
};

// Bookmarks in the first and the last split, marks over most of the file, marks of value 3 sent
// to flag layer 12; the program's own whole-file arrays checked against the test's record.
Made annotate(Workbench& wb) {
    Made m;
    const std::int64_t n = wb.split.total_events;
    m.marks.assign(static_cast<std::size_t>(n), 0);
    white_lines(wb, 3, 12);
    wb.controls.set_selected("bookmark_category_combo", 2);
    press(wb, "bookmark_add_button");
    m.bookmarks.emplace_back(3, 12);
    const int last = static_cast<int>(wb.split.max_halves);
    switch_to(wb, last);
    const std::int64_t first = split_start(wb.split, last);
    white_lines(wb, 1, 7);
    press(wb, "bookmark_add_button");
    m.bookmarks.emplace_back(first + 1, first + 7);
    auto mark = [&](std::int64_t x, std::int64_t y, int z) {
        type(wb, "mark_global_events_xyz_tbx", std::to_string(x));
        type(wb, "mark_global_events_xyz_tby", std::to_string(y));
        type(wb, "mark_global_events_xyz_tbz", std::to_string(z));
        press(wb, "mark_global_events_xyz_button");
        for (std::int64_t i = x - 1; i < y - 1; ++i) m.marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(z);
    };
    mark(2, n / 3, 3);
    mark(n / 2, n, 7);
    type(wb, "bitwise_send_val_tb", "12");
    type(wb, "bitwise_marked_event_tb", "3");
    press(wb, "bitwise_send_me_button");
    std::vector<std::pair<std::int64_t, std::int64_t>> have;
    for (const Bookmark& b : wb.bookmarks.table) have.emplace_back(b.start, b.stop);
    EXPECT_EQ(have, m.bookmarks);
    return m;
}

// Controls that rightly differ between a program that loaded another file before and a fresh one.
bool kept_across_files(std::string_view name) {
    static const std::set<std::string_view> names = {
        "textBox3", "primary_panel_working_dir_tb", "merge_file_set_working_directory_tb",
        "merge_csv_files_working_directory_tb", "estimated_sampling_freq_tb", "estimated_sampling_freq_label",
        // The export counter counts every file written in the run, under the name the user typed;
        // the save's progress bar shows the last save done.
        "split_counter", "split_filename", "save_data_progress_bar",
        // Boxes of the tools typed by the user, who keeps them for the next file.
        "mark_global_events_xyz_tbx", "mark_global_events_xyz_tby", "mark_global_events_xyz_tbz", "bitwise_send_val_tb",
        "bitwise_marked_event_tb",
        // The swatches preview the colour typed into their boxes, which the user keeps as well.
        "bookmark_colour_swatch", "bookmark_categ_colour_swatch",
    };
    return names.count(name) > 0;
}

// What differs between `after` and `fresh`: the annotations first, then controls and channels.
std::string differences(const Workbench& after, const Workbench& fresh) {
    std::ostringstream out;
    if (after.bookmarks.table.size() != fresh.bookmarks.table.size())
        out << " bookmarks " << after.bookmarks.table.size() << " vs " << fresh.bookmarks.table.size();
    const auto& ma = after.store.marked_events_global;
    const auto& mf = fresh.store.marked_events_global;
    if (!std::equal(ma.begin(), ma.end(), mf.begin(), mf.end())) out << " whole-file marked events";
    if (after.whole.global_bitwise_matrix != fresh.whole.global_bitwise_matrix) out << " whole-file flags";
    // What the view shows of them: bands and the split navigator's coverage.
    if (after.vis.trace_view.bookmark_bands.size() != fresh.vis.trace_view.bookmark_bands.size()) out << " bookmark bands";
    if (after.vis.trace_view.hist_of_bookmarks_split != fresh.vis.trace_view.hist_of_bookmarks_split) out << " bookmark coverage";
    if (after.marks.hist_of_marked_events_split != fresh.marks.hist_of_marked_events_split) out << " marked-event coverage";
    if (after.traces.marked_events_strip.size() != fresh.traces.marked_events_strip.size() ||
        after.traces.marked_event_runs.size() != fresh.traces.marked_event_runs.size())
        out << " marked-event strip";
    out << controls_and_channels_differences(after, fresh, kept_across_files);
    return out.str();
}

std::unique_ptr<TestBench> new_bench() {
    auto b = std::make_unique<TestBench>();
    EXPECT_TRUE(construct_main_window_state(b->wb, 1600, 1000));
    return b;
}

// "Load new file" with `answer` to its question; the number of questions asked is returned.
int load_new_file(TestBench& b, Answer answer) {
    const std::size_t before = b.fakes.prompts.shown.size();
    b.fakes.prompts.answers.push_back(answer);
    press(b.wb, "reset_load_file_button");
    run_pipeline(b.wb);
    EXPECT_EQ(b.wb.loop.phase, LoopPhase::Waiting);
    b.fakes.prompts.answers.clear();
    int asked = 0;
    for (std::size_t k = before; k < b.fakes.prompts.shown.size(); ++k) asked += b.fakes.prompts.shown[k].question ? 1 : 0;
    return asked;
}

bool said(const TestBench& b, std::string_view part) {
    return std::any_of(b.fakes.prompts.shown.begin(), b.fakes.prompts.shown.end(),
                       [&](const ScriptedPrompts::Shown& s) { return s.text.find(part) != std::string::npos; });
}

TEST(LoadNewFileAnnotations, EveryPairOfFamiliesLoadsTheSecondWithoutTheMarksOfTheFirst) {
    const std::vector<Family> all = families();
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<TestBench>> fresh;
    for (const Family& f : all) {
        dirs.push_back(std::make_unique<TempDir>());
        paths.push_back(f.write(*dirs.back()));
        fresh.push_back(new_bench());
        SCOPED_TRACE(f.name);
        load(*fresh.back(), paths.back(), f);
        ASSERT_GE(fresh.back()->wb.split.max_halves, 3);
    }
    ASSERT_FALSE(::testing::Test::HasFailure());

    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = 0; b < all.size(); ++b) {
            SCOPED_TRACE(std::string(all[a].name) + " then " + all[b].name);
            auto bench = new_bench();
            load(*bench, paths[a], all[a]);
            annotate(bench->wb);
            EXPECT_EQ(load_new_file(*bench, Answer::No), 1);  // asked whether to save them first
            EXPECT_TRUE(bench->wb.bookmarks.table.empty());
            // As in a fresh program, "Load data" waits for a file to be chosen.
            EXPECT_FALSE(bench->wb.controls.enabled("convertnow"));
            load(*bench, paths[b], all[b]);
            EXPECT_EQ(differences(bench->wb, fresh[b]->wb), "");
            EXPECT_FALSE(said(*bench, "removed")) << "bookmarks of the first file were offered to the second";
            // Nothing made on B: nothing to ask about.
            EXPECT_EQ(load_new_file(*bench, Answer::Yes), 0);
        }
}

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 | static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The marks of a ".gme" file: sample count, label count, the labels (length and bytes), then one
// byte per sample.
std::vector<std::uint8_t> gme_marks(const std::vector<std::uint8_t>& b) {
    if (b.size() < 8) return {};
    const std::uint32_t n = u32(b, 0), labels = u32(b, 4);
    std::size_t at = 8;
    for (std::uint32_t k = 0; k < labels && at + 4 <= b.size(); ++k) at += 4 + u32(b, at);
    if (at + n != b.size()) return {};
    return {b.begin() + static_cast<std::ptrdiff_t>(at), b.end()};
}

TEST(LoadNewFileAnnotations, YesSavesTheMarksOfTheFileBeforeTheyGo) {
    const std::vector<Family> all = families();
    const Family& a_family = all[0];
    const Family& b_family = all[3];
    TempDir dir;
    const std::string a_path = a_family.write(dir);
    const std::string b_path = b_family.write(dir);
    auto fresh = new_bench();
    load(*fresh, b_path, b_family);

    auto bench = new_bench();
    Workbench& wb = bench->wb;
    load(*bench, a_path, a_family);
    const Made made = annotate(wb);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "seal");
    wb.controls.set_text("split_counter", "0");
    const std::int64_t n = wb.split.total_events;
    std::vector<std::uint16_t> flags(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) flags[static_cast<std::size_t>(i)] = made.marks[static_cast<std::size_t>(i)] == 3 ? 1u << 11 : 0;
    EXPECT_EQ(load_new_file(*bench, Answer::Yes), 1);

    // The bookmarks, the marks and the flags are each in their file.
    const auto bmk = dir.path() / "seal_bookmarks_0.bmk";
    const auto gbw = dir.path() / "seal_global_bitwise_events_1.gbw";
    const auto gme = dir.path() / "seal_global_marked_events_2.gme";
    ASSERT_TRUE(std::filesystem::exists(bmk));
    EXPECT_EQ(gme_marks(bytes_of(gme)), made.marks);
    const std::vector<std::uint8_t> flag_bytes = bytes_of(gbw);
    ASSERT_EQ(flag_bytes.size(), static_cast<std::size_t>(4 + 2 * n));
    EXPECT_EQ(u32(flag_bytes, 0), static_cast<std::uint32_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(flag_bytes[4 + k] | flag_bytes[4 + static_cast<std::size_t>(n) + k] << 8, flags[k]) << i;
    }

    // B comes without them.
    load(*bench, b_path, b_family);
    EXPECT_EQ(differences(wb, fresh->wb), "");
    EXPECT_EQ(load_new_file(*bench, Answer::Yes), 0);

    // Bookmarks loaded from a file before "Load data" go with the file loaded next: A's own.
    bench->fakes.files.choices.push_back({true, bmk.string(), 0});
    wb.controls.set_selected("load_save_bookmark_action_combo", 0);
    wb.controls.table().at("load_save_bookmark_do_action_button").on_click(wb);
    load(*bench, a_path, a_family);
    std::vector<std::pair<std::int64_t, std::int64_t>> have;
    for (const Bookmark& x : wb.bookmarks.table) have.emplace_back(x.start, x.stop);
    EXPECT_EQ(have, made.bookmarks);
    // They are in their file already: leaving the file asks nothing.
    EXPECT_EQ(load_new_file(*bench, Answer::Yes), 0);
}

// A save that writes nothing keeps the file loaded with its marks: nothing is lost unasked.
TEST(LoadNewFileAnnotations, ASaveThatWritesNothingKeepsTheFile) {
    const Family f = families()[0];
    TempDir dir;
    const std::string path = f.write(dir);
    auto bench = new_bench();
    Workbench& wb = bench->wb;
    load(*bench, path, f);
    annotate(wb);
    // "Overwrite?" answered No for the bookmark file already there.
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "seal");
    wb.controls.set_text("split_counter", "0");
    std::ofstream(dir.file("seal_bookmarks_0.bmk")) << "older";
    bench->fakes.prompts.answers = {Answer::Yes, Answer::No};
    press(wb, "reset_load_file_button");
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(wb.bookmarks.table.size(), 2u);
    EXPECT_EQ(read_text_file(dir.file("seal_bookmarks_0.bmk")), "older");
    // Asked again, No leaves the file and its marks.
    EXPECT_EQ(load_new_file(*bench, Answer::No), 1);
    EXPECT_TRUE(wb.bookmarks.table.empty());
}

}  // namespace
}  // namespace vekt::testing
