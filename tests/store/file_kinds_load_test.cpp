// Every file kind that is not a logger layout, through "Select data file" and "Load data": the
// loaded split holds the values the file encodes, later splits start at their own whole-file
// sample, and a file damaged after it was chosen gives a message without ending the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/file_kind_writers.h"
#include "store/load_pipeline.h"
#include "store/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Chooses `path` through the data-file dialog and presses "Load data"; the split size box is
// set in between, as a user would.
void select_and_load(TestBench& b, const std::string& path, int entry, const std::string& split_size = "1000000") {
    ASSERT_TRUE(choose_file_kind(b, path, entry)) << path;
    b.wb.controls.set_text("eventsperfile", split_size);
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// ---- The table ------------------------------------------------------------------------------

struct Kind {
    const char* name;
    int entry;
    std::int32_t samples;
    std::function<std::string(const TempDir&)> write;
    std::function<std::int32_t(int channel, std::int64_t i)> expected;  // whole-file sample i
    std::vector<int> channels;
};

std::vector<Kind> kinds() {
    const auto raw_expected = [](int c, std::int64_t i) { return raw_value(c == 49 ? 0 : c == 134 ? 3 : c, i); };
    const auto text_expected = [](int c, std::int64_t i) {
        const int axis = c % 49;
        return static_cast<std::int32_t>(std::trunc(std::trunc(column_value(axis, i) * 4096.0)));
    };
    return {
        {"converted S", entry_raw, 50, [](const TempDir& d) { return write_raw(d, "s.raw", 'S', 50); }, raw_expected,
         {49, 1, 2, 134, 6, 7, 10}},
        {"converted V", entry_raw, 40, [](const TempDir& d) { return write_raw(d, "v.raw", 'V', 40); }, raw_expected,
         {49, 2, 5, 8}},
        {"converted U", entry_raw, 40, [](const TempDir& d) { return write_raw(d, "u.raw", 'U', 40); }, raw_expected,
         {49, 6, 38}},
        {"converted W", entry_raw, 30, [](const TempDir& d) { return write_raw(d, "w.raw", 'W', 30); }, raw_expected,
         {49, 1, 6, 11}},
        {"vekt", entry_vekt, 30, [](const TempDir& d) { return write_vekt(d, "a.vekt", 30); },
         [](int c, std::int64_t i) { return vekt_channel_value(c >= 49 ? c - 49 : c, i); }, {49, 50, 51, 6}},
        {"column text", entry_col, 25, [](const TempDir& d) { return write_columns(d, 25); }, text_expected,
         {0, 49, 50, 51}},
        {"comma text", entry_csv, 25, [](const TempDir& d) { return write_comma(d, 25); }, text_expected,
         {0, 49, 50, 51}},
        {"hex text", entry_dat, 20, [](const TempDir& d) { return write_hex(d, 20); },
         [](int c, std::int64_t i) { return hex_word_value(hex_word(i, c % 49)); }, {49, 50, 51}},
        {".old", entry_old, 20, [](const TempDir& d) { return write_old(d, 20); },
         [](int c, std::int64_t i) {
             return c == 6 ? static_cast<std::int32_t>((i + 1) % 16 * 10) : static_cast<std::int32_t>((i % 16 * 16 + 3) * 16);
         },
         {49, 6}},
    };
}

TEST(FileKindsLoad, EachKindLoadsTheValuesItEncodes) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        wb.input.old_issue_samples = k.samples;
        select_and_load(b, k.write(dir), k.entry);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.store.target_events, k.samples);
        for (int c : k.channels)
            for (std::int64_t i : {std::int64_t{0}, std::int64_t{1}, std::int64_t{k.samples / 2}, std::int64_t{k.samples - 1}})
                EXPECT_EQ(wb.store.at(c, i), k.expected(c, i)) << "channel " << c << " sample " << i;
    }
}

// A merged converted file and a vekt container of 30 samples at split size 20: split 2 starts at
// whole-file sample 10 and split 3 at 20.
TEST(FileKindsLoad, LaterSplitsStartAtTheirWholeFileSample) {
    for (const Kind& k : kinds()) {
        if (std::string(k.name) != "converted W" && std::string(k.name) != "vekt") continue;
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        select_and_load(b, k.write(dir), k.entry, "20");
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.split.max_halves, 3);
        for (int s : {2, 3, 1}) {
            switch_to(wb, s);
            const std::int64_t first = split_start(wb.split, s);
            EXPECT_EQ(first, 10 * (s - 1));
            EXPECT_EQ(wb.store.target_events, s == 3 ? 10 : 20);
            for (int c : k.channels) {
                EXPECT_EQ(wb.store.at(c, 0), k.expected(c, first)) << "split " << s << " channel " << c;
                EXPECT_EQ(wb.store.at(c, wb.store.target_events - 1), k.expected(c, first + wb.store.target_events - 1))
                    << "split " << s << " channel " << c;
            }
        }
    }
}

// Converted, hexadecimal and ".old" files are read from their start: whatever the split size,
// the whole file is one split.
TEST(FileKindsLoad, WholeFileKindsAreOneSplitAtAnySplitSize) {
    for (const Kind& k : kinds()) {
        const std::string name = k.name;
        if (name != "converted S" && name != "hex text" && name != ".old") continue;
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        wb.input.old_issue_samples = k.samples;
        select_and_load(b, k.write(dir), k.entry, "8");
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        EXPECT_EQ(wb.split.max_halves, 1);
        ASSERT_EQ(wb.store.target_events, k.samples);
        for (int c : k.channels) EXPECT_EQ(wb.store.at(c, k.samples - 1), k.expected(c, k.samples - 1)) << c;
    }
}

// A file cut short after it was chosen (a card pulled, a copy still running): the loader's
// message is shown, the start pages come back, and the next file loads.
TEST(FileKindsLoad, DamagedFileGivesAMessageAndTheNextFileLoads) {
    struct Bad {
        const char* name;
        int entry;
        std::function<std::string(const TempDir&)> write;
        std::function<void(const std::string&)> damage;
        const char* message_part;
    };
    const auto cut_to_half = [](const std::string& p) {
        std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
    };
    const Bad cases[] = {
        {"converted S", entry_raw, [](const TempDir& d) { return write_raw(d, "s.raw", 'S', 50); }, cut_to_half,
         "converted data file"},
        {"converted W", entry_raw, [](const TempDir& d) { return write_raw(d, "w.raw", 'W', 30); }, cut_to_half,
         "converted data file"},
        {"vekt", entry_vekt, [](const TempDir& d) { return write_vekt(d, "a.vekt", 30); }, cut_to_half, "vekt container"},
        {"comma text without accy", entry_csv, [](const TempDir& d) { return write_comma(d, 25, false); },
         [](const std::string&) {}, "accy_bird.csv"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        const std::string path = c.write(dir);
        ASSERT_TRUE(choose_file_kind(b, path, c.entry));
        c.damage(path);
        const std::size_t shown = b.fakes.prompts.shown.size();
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_GT(b.fakes.prompts.shown.size(), shown);
        EXPECT_NE(b.fakes.prompts.shown.back().text.find(c.message_part), std::string::npos)
            << b.fakes.prompts.shown.back().text;
        EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
        EXPECT_FALSE(wb.shell.exit_app);
        EXPECT_TRUE(wb.controls.enabled("select_file_to_convert_button"));

        const Kind next = kinds()[4];  // vekt
        TempDir other;
        select_and_load(b, next.write(other), next.entry);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.store.target_events, next.samples);
        EXPECT_EQ(wb.store.at(49, 7), next.expected(49, 7));
    }
}

}  // namespace
}  // namespace vekt::testing
