// Marked events and flags as a user makes them: a file of several splits chosen and loaded, the
// page's buttons pressed, splits switched, the ".gme" and ".gbw" files saved and loaded back.
// The expected whole-file marks and flags are kept by the test itself, sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/global_marked_events.h"
#include "app/common/workbench.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "app/load/time_base.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

void press(Workbench& wb, const char* button) {
    const auto& d = wb.controls.table().at(button);
    ASSERT_TRUE(d.on_click) << button;
    d.on_click(wb);
}

void type(Workbench& wb, const char* box, const std::string& text) {
    wb.controls.set_text(box, text);
    const auto& d = wb.controls.table().at(box);
    if (d.on_change) d.on_change(wb);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.split_loaded_tb_value, split);
}

// The white lines moved by their sliders (offsets from the visible window's first sample).
void white_lines(Workbench& wb, int left, int right) {
    main_loop_pass(wb);
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    main_loop_pass(wb);
}

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Layout {
    const char* name;
    std::function<std::string(const TempDir&)> write;  // the data file
    int entry;                                         // data-file dialog entry (0-based)
    const char* split_box;
    int embedded_layers;  // flag layers the file brings
    bool one_split = false;  // the family reads the whole file as one split
};

std::string write_logger(const TempDir& dir, fixtures::FixtureOptions o) {
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    return path;
}

fixtures::FixtureOptions units(fixtures::FixtureLayout l, int n) {
    fixtures::FixtureOptions o;
    o.layout = l;
    o.data_units = n;
    return o;
}

// Samples an ".old" file is taken to hold in these tests (the logger issue's fixed count is far
// larger than the files written here).
constexpr std::int32_t old_samples = 120;

// The logger text layouts and every row of the reader table.
std::vector<Layout> layouts() {
    fixtures::FixtureOptions record = units(fixtures::FixtureLayout::Record, 850);
    record.letters = "AMTP";
    record.rate_code = "40";
    record.record_code = "000";
    fixtures::FixtureOptions orv = units(fixtures::FixtureLayout::ORV, 29);
    VektOptions flagged;
    flagged.combined_analogue = 4;
    flagged.flags = true;
    std::vector<Layout> all = {
        {"54 a sector (SWL), sector seek", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::SWL, 15)); },
         entry_txt, "330", 0},
        {"record layout", [record](const TempDir& d) { return write_logger(d, record); }, entry_txt, "300", 0},
        {"column text", [](const TempDir& d) { return write_columns(d, 230); }, entry_col, "80", 0},
        {"lidar", [](const TempDir& d) { return write_las(d, 3000); }, entry_las, "1000", 0},
        {"comma text", [](const TempDir& d) { return write_comma(d, 230); }, entry_csv, "80", 0},
        {"hex text", [](const TempDir& d) { return write_hex(d, 150); }, entry_dat, "40", 0, true},
        {"converted", [](const TempDir& d) { return write_raw(d, "c.raw", 'S', 150); }, entry_raw, "40", 0, true},
        {"converted, merged", [](const TempDir& d) { return write_raw(d, "m.raw", 'W', 150); }, entry_raw, "40", 0},
        {"vekt with four embedded flag layers", [flagged](const TempDir& d) { return write_vekt(d, "f.vekt", 90, flagged); },
         entry_vekt, "40", 4},
        {"ORV blocks", [orv](const TempDir& d) { return write_logger(d, orv); }, entry_orv, "300", 0},
        {"KSA sectors", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::KSA, 8)); }, entry_ksa,
         "104", 0},
        {"issue 1", [](const TempDir& d) { return write_old(d, old_samples); }, entry_old, "40", 0, true},
        {"CAP sectors", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::CAP, 8)); }, entry_cap,
         "80", 0},
        {"CAT sectors", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::CAT, 8)); }, entry_cat,
         "80", 0},
    };
    return all;
}

// The test's own record of what the whole file should hold.
struct Truth {
    std::vector<std::uint8_t> marks;
    std::vector<std::uint16_t> user_flags;  // flag layers above the embedded ones
};

// Channels 87 and 161 of the loaded split against the truth.
void expect_split_matches(const Workbench& wb, const Truth& t, int embedded, const std::string& where) {
    const std::int64_t first = split_start(wb.split, wb.split.split_loaded_tb_value);
    const std::uint16_t user = static_cast<std::uint16_t>(0xFFFF & ~((1u << embedded) - 1));
    ASSERT_LE(first + wb.store.target_events, static_cast<std::int64_t>(t.marks.size())) << where << ": the split ends past the file";
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        const auto x = static_cast<std::size_t>(first + i);
        ASSERT_EQ(wb.store.at(ch::marked_events, i), t.marks[x]) << where << ", split sample " << i;
        ASSERT_EQ(wb.store.at(ch::bitwise, i) & user, t.user_flags[x]) << where << ", split sample " << i;
    }
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// One file of the layout: marked, switched, saved, cleared and loaded back.
void marks_and_flags_survive(const Layout& layout) {
    {
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        wb.input.old_issue_samples = old_samples;
        const std::string data = layout.write(dir);
        ASSERT_TRUE(choose_file_kind(b, data, layout.entry));
        wb.controls.set_text("eventsperfile", layout.split_box);
        press(wb, "convertnow");
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        const int splits = static_cast<int>(wb.split.max_halves);
        if (layout.one_split) {
            ASSERT_EQ(splits, 1);
        } else {
            ASSERT_GE(splits, 3);
        }
        const std::int64_t n = wb.split.total_events;
        ASSERT_EQ(static_cast<std::int64_t>(wb.store.marked_events_global.size()), n);
        ASSERT_EQ(wb.time.combined_analogue_local, layout.embedded_layers);
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "bird");
        Truth t{std::vector<std::uint8_t>(static_cast<std::size_t>(n), 0), std::vector<std::uint16_t>(static_cast<std::size_t>(n), 0)};

        // "Mark Global Events X to Y": samples X .. Y - 1, counted from 1.
        auto mark = [&](std::int64_t x, std::int64_t y, int z) {
            type(wb, "mark_global_events_xyz_tbx", std::to_string(x));
            type(wb, "mark_global_events_xyz_tby", std::to_string(y));
            type(wb, "mark_global_events_xyz_tbz", std::to_string(z));
            press(wb, "mark_global_events_xyz_button");
            for (std::int64_t i = x - 1; i < y - 1; ++i) t.marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(z);
        };
        mark(2, n / 3, 3);          // reaches into later splits
        mark(n / 2, n - 1, 7);
        mark(n - 5, n, 3);          // the file's last samples but the very last
        expect_split_matches(wb, t, layout.embedded_layers, "split 1 after marking");

        // In the last split: clear between the white lines (the channel only, until the switch).
        switch_to(wb, splits);
        expect_split_matches(wb, t, layout.embedded_layers, "last split");
        const std::int64_t last_first = split_start(wb.split, splits);
        white_lines(wb, 2, 6);
        press(wb, "expression_build_clear_marked_events_button");
        for (std::int64_t i = 2; i <= 6; ++i) t.marks[static_cast<std::size_t>(last_first + i)] = 0;

        // Marks of value 3 to flag layer 12 (and value 7 to layer 16, merged).
        type(wb, "bitwise_send_val_tb", "12");
        type(wb, "bitwise_marked_event_tb", "3");
        press(wb, "bitwise_send_me_button");
        type(wb, "bitwise_send_val_tb", "16");
        type(wb, "bitwise_marked_event_tb", "7");
        wb.controls.set_checked("bitwise_send_merge_cb", true);
        press(wb, "bitwise_send_me_button");
        for (std::size_t i = 0; i < t.marks.size(); ++i) {
            if (t.marks[i] == 3) t.user_flags[i] |= 1u << 11;
            if (t.marks[i] == 7) t.user_flags[i] |= 1u << 15;
        }
        expect_split_matches(wb, t, layout.embedded_layers, "last split after the flags");

        for (int s : {2, 1, splits, 1}) {
            s = std::min(s, splits);
            switch_to(wb, s);
            expect_split_matches(wb, t, layout.embedded_layers, "split " + std::to_string(s));
        }

        // Save both files; the listing comes with "Omit column header labels".
        wb.controls.set_checked("save_omit_headers_cb", true);
        type(wb, "marked_event_label_tb2", "Dive");
        press(wb, "export_global_marked_events_button");
        press(wb, "export_global_bitwise_matrix_button");
        const auto gme = dir.path() / "bird_global_marked_events_0.gme";
        const auto gbw = dir.path() / "bird_global_bitwise_events_1.gbw";
        ASSERT_TRUE(std::filesystem::exists(gme));
        ASSERT_TRUE(std::filesystem::exists(gbw));
        ASSERT_TRUE(std::filesystem::exists(dir.path() / "bird_global_marked_events_0.csv"));
        EXPECT_EQ(wb.controls.text("split_counter"), "2");
        std::vector<std::uint8_t> want_gme;
        put32(want_gme, static_cast<std::uint32_t>(n));
        put32(want_gme, 9);
        for (int k = 1; k <= 9; ++k) {
            const std::string l = k == 2 ? "Dive" : "ME-" + std::to_string(k);
            put32(want_gme, static_cast<std::uint32_t>(l.size()));
            want_gme.insert(want_gme.end(), l.begin(), l.end());
        }
        want_gme.insert(want_gme.end(), t.marks.begin(), t.marks.end());
        EXPECT_EQ(bytes_of(gme), want_gme);
        // Layers 9..16 are in the second plane, layers 1..8 (embedded ones as the splits showed
        // them) in the first.
        const std::vector<std::uint8_t> flags_file = bytes_of(gbw);
        ASSERT_EQ(flags_file.size(), static_cast<std::size_t>(4 + 2 * n));
        for (std::int64_t i = 0; i < n; ++i)
            ASSERT_EQ(flags_file[static_cast<std::size_t>(4 + n + i)], t.user_flags[static_cast<std::size_t>(i)] >> 8) << i;

        // Everything cleared, then both files loaded back through the chooser.
        press(wb, "expression_build_clear_all_marked_events_button");
        for (const char* layer : {"12", "16"}) {
            type(wb, "bitwise_clear_bit_tb", layer);
            press(wb, "bitwise_clear_bit_button");
        }
        expect_split_matches(wb, Truth{std::vector<std::uint8_t>(t.marks.size(), 0), std::vector<std::uint16_t>(t.marks.size(), 0)},
                             layout.embedded_layers, "cleared");
        const std::string data_box = wb.controls.text("textBox2");
        b.fakes.files.choices.push_back({true, gme.string(), 0});
        b.fakes.prompts.answers.push_back(Answer::Yes);
        press(wb, "load_global_marked_events_button");
        b.fakes.files.choices.push_back({true, gbw.string(), 0});
        press(wb, "load_global_bitwise_matrix_button");
        EXPECT_EQ(wb.controls.text("textBox2"), data_box);  // the next "Load data" still opens the data
        EXPECT_TRUE(wb.controls.checked("graph_bitwise_cb"));
        expect_split_matches(wb, t, layout.embedded_layers, "split 1 after loading");
        for (int s : {splits, std::min(2, splits)}) {
            switch_to(wb, s);
            expect_split_matches(wb, t, layout.embedded_layers, "split " + std::to_string(s) + " after loading");
        }

        // Written again, both files are the same bytes.
        press(wb, "export_global_marked_events_button");
        press(wb, "export_global_bitwise_matrix_button");
        EXPECT_EQ(bytes_of(dir.path() / "bird_global_marked_events_2.gme"), want_gme);
        EXPECT_EQ(bytes_of(dir.path() / "bird_global_bitwise_events_3.gbw"), flags_file);
    }
}

TEST(MarkedEventsWorkbench, MarksAndFlagsSurviveSplitSwitchesAndASaveLoadCycle) {
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        marks_and_flags_survive(layout);
    }
}

}  // namespace
}  // namespace vekt::testing

namespace vekt::testing {
namespace {

// A vekt file of 200 samples with four embedded flag layers in splits of 80 (five splits), and
// the test's record of its marks.
struct PageBench : ::testing::Test {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    Truth t;
    static constexpr std::int64_t n = 200;

    void SetUp() override {
        VektOptions o;
        o.combined_analogue = 4;
        o.flags = true;
        ASSERT_TRUE(choose_file_kind(b, write_vekt(dir, "p.vekt", static_cast<std::int32_t>(n), o), entry_vekt));
        wb.controls.set_text("eventsperfile", "80");
        press(wb, "convertnow");
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.split.max_halves, 5);
        ASSERT_EQ(wb.split.total_events, n);
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "p");
        t.marks.assign(n, 0);
        t.user_flags.assign(n, 0);
    }
    void mark(std::int64_t x, std::int64_t y, int z) {
        type(wb, "mark_global_events_xyz_tbx", std::to_string(x));
        type(wb, "mark_global_events_xyz_tby", std::to_string(y));
        type(wb, "mark_global_events_xyz_tbz", std::to_string(z));
        press(wb, "mark_global_events_xyz_button");
        for (std::int64_t i = x - 1; i < y - 1; ++i) t.marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(z);
    }
    // The loaded split, then every other split and back to the first.
    void expect_everywhere(const std::string& where) {
        expect_split_matches(wb, t, 4, where);
        for (int s : {3, 5, 2, 1}) {
            switch_to(wb, s);
            expect_split_matches(wb, t, 4, where + ", split " + std::to_string(s));
        }
    }
    std::string last_message() const { return b.fakes.prompts.last_text(); }
};

// Whole-file merging as the page describes it, sample by sample: for each sample holding V, the
// first later sample within G holding V closes a gap whose lower values become V.
void merge_reference(std::vector<std::uint8_t>& v, int value, std::int64_t gap) {
    const auto n = static_cast<std::int64_t>(v.size());
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        if (v[static_cast<std::size_t>(i)] != value) continue;
        for (std::int64_t j = i + 1; j <= std::min(i + gap, n - 1); ++j) {
            if (v[static_cast<std::size_t>(j)] != value) continue;
            for (std::int64_t k = i + 1; k < j; ++k)
                if (v[static_cast<std::size_t>(k)] < value) v[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value);
            break;
        }
    }
}

TEST_F(PageBench, MergingClearingAndBandingFollowTheWholeFile) {
    mark(5, 15, 2);    // 4..13
    mark(17, 20, 2);   // 16..18: a gap of two samples
    mark(20, 21, 1);   // 19: a lower value inside the next gap
    mark(21, 22, 2);   // 20
    mark(60, 70, 4);
    mark(100, 160, 6);
    mark(170, 175, 6);
    expect_everywhere("marked");

    // Whole-file merge of value 2 with proximity 3 (Yes to the global question).
    type(wb, "marked_events_category_value_tb", "2");
    EXPECT_EQ(wb.controls.text("expression_build_marked_events_category_value_tb"), "2");
    type(wb, "expression_build_marked_events_merge_tb", "3");
    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "expression_build_marked_events_merge_button");
    EXPECT_EQ(b.fakes.prompts.shown.back().caption, "Global merge of Marked Events?");
    merge_reference(t.marks, 2, 3);
    EXPECT_EQ(t.marks[14], 2);
    EXPECT_EQ(t.marks[19], 2);
    expect_everywhere("merged");

    // Every 4 of the file cleared.
    type(wb, "expression_build_clear_all_marked_events_value_tb", "4");
    press(wb, "expression_build_clear_all_marked_events_value_button");
    for (auto& v : t.marks)
        if (v == 4) v = 0;
    expect_everywhere("value 4 cleared");

    // Band widths over the whole file: "<" 10 clears the run of 5; ">" 59 the run of 60.
    type(wb, "clear_me_whole_file_proximity_me_val_tb", "6");
    type(wb, "clear_me_whole_file_proximity_tb", "10");
    press(wb, "clear_me_whole_file_proximity_less_button");
    press(wb, "clear_me_whole_file_proximity_button");
    for (std::int64_t i = 169; i < 174; ++i) t.marks[static_cast<std::size_t>(i)] = 0;
    expect_everywhere("narrow band cleared");
    press(wb, "clear_me_whole_file_proximity_greater_button");
    EXPECT_EQ(wb.controls.text("clear_me_whole_file_proximity_button"),
              "Clear Marked Events whole file with band-width greater than X of ME value Y");
    type(wb, "clear_me_whole_file_proximity_tb", "60");
    press(wb, "clear_me_whole_file_proximity_button");
    expect_everywhere("a run of exactly 60 is not wider than 60");
    type(wb, "clear_me_whole_file_proximity_tb", "59");
    press(wb, "clear_me_whole_file_proximity_button");
    for (std::int64_t i = 99; i < 159; ++i) t.marks[static_cast<std::size_t>(i)] = 0;
    expect_everywhere("wide band cleared");
    // A value outside 1..9 resets the box and clears nothing.
    type(wb, "clear_me_whole_file_proximity_me_val_tb", "12");
    press(wb, "clear_me_whole_file_proximity_button");
    EXPECT_EQ(wb.controls.text("clear_me_whole_file_proximity_me_val_tb"), "1");

    // Banding the whole file: a run of 10 ones (B, width 10) gets 3 samples of A = 2 before it
    // and 4 of C = 5 after it.
    mark(120, 130, 1);  // 119..128
    press(wb, "button36");
    EXPECT_TRUE(wb.controls.visible("marked_events_banding_panel"));
    type(wb, "marked_events_banding_panel_bme_tb", "1");
    type(wb, "marked_events_banding_panel_b_tb", "10");
    type(wb, "marked_events_banding_panel_a_tb", "3");
    type(wb, "marked_events_banding_panel_c_tb", "4");
    press(wb, "marked_events_banding_whole_file_button");
    for (std::int64_t i = 116; i < 119; ++i) t.marks[static_cast<std::size_t>(i)] = 2;
    for (std::int64_t i = 129; i < 133; ++i) t.marks[static_cast<std::size_t>(i)] = 5;
    expect_everywhere("banded");
}

TEST_F(PageBench, MarkingBySampleNumbersChecksItsBoxes) {
    const struct {
        const char *x, *y, *z, *message;
    } refused[] = {
        {"10", "5", "1", "Please ensure that X < Y"},
        {"7", "7", "1", "Please ensure that X is not the same as Y"},
        {"-3", "5", "1", "Please ensure your values are both > 0"},
        {"5", "201", "1", "Please ensure your values are both <= total events within the file (200)"},
        {"5", "10", "10", "Please ensure that the Marked Events value is 1-9"},
    };
    for (const auto& r : refused) {
        type(wb, "mark_global_events_xyz_tbx", r.x);
        type(wb, "mark_global_events_xyz_tby", r.y);
        type(wb, "mark_global_events_xyz_tbz", r.z);
        press(wb, "mark_global_events_xyz_button");
        EXPECT_EQ(last_message(), r.message);
    }
    expect_everywhere("nothing marked");
    // X = 1, Y = 10, Z = 2 marks samples 0..8; Y = the file's length is allowed.
    mark(1, 10, 2);
    mark(190, 200, 9);
    EXPECT_EQ(std::count(t.marks.begin(), t.marks.end(), 2), 9);
    expect_everywhere("marked");
}

TEST_F(PageBench, EmbeddedFlagLayersAreProtected) {
    mark(30, 90, 3);
    type(wb, "bitwise_marked_event_tb", "3");
    type(wb, "bitwise_send_val_tb", "3");
    press(wb, "bitwise_send_me_button");
    EXPECT_EQ(last_message(), "Cannot transfer Marked Events over the top of embedded Bitwise data layers (layers 1 - 4)");
    type(wb, "bitwise_clear_bit_tb", "4");
    press(wb, "bitwise_clear_bit_button");
    EXPECT_EQ(last_message(), "Bitwise bit out of range (1 - 16) or trying to clear embedded bitwise data layers");
    EXPECT_EQ(wb.controls.text("bitwise_clear_bit_tb"), "1");
    expect_everywhere("no layer written");
    type(wb, "bitwise_send_val_tb", "5");
    press(wb, "bitwise_send_me_button");
    for (std::int64_t i = 29; i < 89; ++i) t.user_flags[static_cast<std::size_t>(i)] = 1u << 4;
    expect_everywhere("layer 5");
    // The file's own layers are as decoded in every split.
    for (int s : {4, 1}) {
        switch_to(wb, s);
        const std::int64_t first = split_start(wb.split, s);
        for (std::int64_t i = 0; i < wb.store.target_events; ++i)
            ASSERT_EQ(wb.store.at(ch::bitwise, i) & 0xF, vekt_flags(first + i)) << i;
    }
    type(wb, "bitwise_clear_bit_tb", "5");
    press(wb, "bitwise_clear_bit_button");
    std::fill(t.user_flags.begin(), t.user_flags.end(), 0);
    expect_everywhere("layer 5 cleared");
}

TEST_F(PageBench, LoadingMarksMergesOrKeepsTheExistingOnes) {
    mark(10, 60, 3);
    mark(100, 110, 9);
    wb.controls.set_checked("save_omit_headers_cb", false);
    press(wb, "export_global_marked_events_button");
    const auto file = dir.path() / "p_global_marked_events_0.gme";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "p_global_marked_events_0.csv"));
    const std::vector<std::uint8_t> saved = t.marks;

    // New marks: 8 over 0..48, then in the loaded split 3 cleared between the white lines.
    press(wb, "expression_build_clear_all_marked_events_button");
    std::fill(t.marks.begin(), t.marks.end(), 0);
    mark(1, 50, 8);
    white_lines(wb, 20, 25);
    press(wb, "expression_build_clear_marked_events_button");
    for (std::int64_t i = 20; i <= 25; ++i) t.marks[static_cast<std::size_t>(i)] = 0;
    const std::vector<std::uint8_t> before = t.marks;

    // No: only samples without a mark take the file's.
    b.fakes.files.choices.push_back({true, file.string(), 0});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "load_global_marked_events_button");
    EXPECT_EQ(b.fakes.prompts.shown.back().caption, "Overwrite Existing Marked Events?");
    for (std::size_t i = 0; i < t.marks.size(); ++i)
        if (before[i] == 0 && saved[i] > 0) t.marks[i] = saved[i];
    EXPECT_EQ(t.marks[22], 3);
    EXPECT_EQ(t.marks[5], 8);
    expect_everywhere("loaded without overwriting");

    // Yes: every sample the file marks takes its value.
    b.fakes.files.choices.push_back({true, file.string(), 0});
    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "load_global_marked_events_button");
    for (std::size_t i = 0; i < t.marks.size(); ++i)
        if (saved[i] > 0) t.marks[i] = saved[i];
    expect_everywhere("loaded over");

    // A file for more samples than the data file changes nothing.
    const std::vector<std::uint8_t> big(n + 1, 4);
    std::string error;
    ASSERT_TRUE(write_global_marked_events(dir.file("big.gme"), big, {}, error)) << error;
    b.fakes.files.choices.push_back({true, dir.file("big.gme"), 0});
    press(wb, "load_global_marked_events_button");
    EXPECT_EQ(last_message(), "Marked events file larger than the current data file");
    // A damaged file says so and changes nothing either.
    std::ofstream(dir.file("cut.gme"), std::ios::binary) << std::string("\x05\x00\x00\x00\x09\x00", 6);
    b.fakes.files.choices.push_back({true, dir.file("cut.gme"), 0});
    press(wb, "load_global_marked_events_button");
    EXPECT_NE(last_message().find("cut.gme"), std::string::npos);
    expect_everywhere("refused files");
}

}  // namespace
}  // namespace vekt::testing
