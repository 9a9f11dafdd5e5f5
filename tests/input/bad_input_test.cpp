// Out-of-range fields in a chosen file or a typed text: a message naming the file and the field,
// no sanitizer report (the test build stops on the first overflow), and the program goes on to
// load the next file.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/export/batch_export.h"
#include "input/raw_file.h"
#include "export/save_choices.h"
#include "export/split_list.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"
#include "vis/value_readouts.h"

namespace vekt::testing {
namespace {

void press_load(Workbench& wb) {
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
}

// After a rejected file (or, through "Load new file", after a loaded one) the next good one loads
// through the same workbench.
void next_file_loads(TestBench& b) {
    if (b.wb.loop.phase == LoopPhase::Running) {
        b.wb.controls.table().at("reset_load_file_button").on_click(b.wb);
        run_pipeline(b.wb);
        ASSERT_EQ(b.wb.loop.phase, LoopPhase::Waiting);
    }
    TempDir other;
    ASSERT_TRUE(choose_file_kind(b, write_vekt(other, "next.vekt", 30), entry_vekt));
    press_load(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(b.wb.store.target_events, 30);
    EXPECT_EQ(b.wb.store.at(49, 7), vekt_channel_value(0, 7));
}

void put_i32(std::string& s, std::int32_t v) {
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff));
}

// Version-10 container of n samples with the given codes, no timing, no labels.
std::string vekt_with_codes(const TempDir& dir, const std::vector<std::int32_t>& codes, std::int32_t n) {
    std::string s;
    for (std::int32_t v : {10, n, 0, static_cast<std::int32_t>(codes.size()), 0, 40, 0}) put_i32(s, v);
    for (std::int32_t c : codes) put_i32(s, c);
    for (std::int32_t i = 0; i < n; ++i) put_i32(s, 0);  // marked events
    put_i32(s, 0);                                         // marked-event labels
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(n) * static_cast<std::int64_t>(codes.size()); ++k) {
        const auto u = std::bit_cast<std::uint64_t>(0.25);
        for (int b = 0; b < 8; ++b) s.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
    }
    const std::string path = dir.file("codes.vekt");
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

TEST(BadInput, VektChannelCodeOutOfRangeIsRejectedByTheHeaderPass) {
    for (const std::int32_t bad : {-1, std::numeric_limits<std::int32_t>::min(), 41}) {
        SCOPED_TRACE(bad);
        TempDir dir;
        TestBench b;
        const std::size_t shown = b.fakes.prompts.shown.size();
        EXPECT_FALSE(choose_file_kind(b, vekt_with_codes(dir, {0, 1, bad, 6}, 5), entry_vekt));
        ASSERT_GT(b.fakes.prompts.shown.size(), shown);
        // The header's message, before the general "incompatible" one.
        std::string text;
        for (std::size_t k = shown; k < b.fakes.prompts.shown.size(); ++k) text += b.fakes.prompts.shown[k].text + "\n";
        EXPECT_NE(text.find("codes.vekt: the vekt header names an unknown channel code " + std::to_string(bad)),
                  std::string::npos)
            << text;
        EXPECT_EQ(b.wb.controls.text("textBox4"), "0");
        next_file_loads(b);
    }
}

// A converted file whose clock channel `channel` holds `value` at sample 3.
std::string raw_with_clock(const TempDir& dir, char letter, int channel, std::int32_t value) {
    const std::int32_t n = 30;
    RawFileContent content;
    content.header.letter = letter;
    content.header.count = n;
    if (letter == 'W') content.header.sources = {{"first.txt", 10}, {"second.txt", 20}};
    for (int c : raw_body_channels(letter)) {
        std::vector<std::int32_t> block(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) block[static_cast<std::size_t>(i)] = raw_value(c, i);
        if (c == channel) block[3] = value;
        content.blocks.push_back(std::move(block));
    }
    const std::string path = dir.file("clock.raw");
    return write_raw_file(path, content) ? path : std::string();
}

// Clock values the time planes cannot hold (seconds of the day that overflow, a year that would
// come back as another one, a day past 16 bits): the file is refused with a message naming it,
// the field and the sample, whether it loads whole ("S") or split by split ("W").
TEST(BadInput, ConvertedClockOutOfRangeGivesAMessageNamingTheField) {
    struct Case {
        char letter;
        int channel;
        std::int32_t value;
        const char* field;
    };
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {'S', 12, highest, "hour"},    {'S', 12, 500001, "hour"},      {'S', 12, -500001, "hour"},
        {'S', 11, highest, "minute"},  {'S', 10, lowest, "second"},    {'W', 12, highest, "hour"},
        {'W', 11, -1000001, "minute"}, {'W', 10, 1000001, "second"},
        {'S', 59, lowest + 1, "year"}, {'S', 59, 2'000'000'000, "year"}, {'S', 59, 1999, "year"},
        {'W', 59, 2305, "year"},       {'W', 59, lowest + 5, "year"},   {'S', 17, highest, "day"},
        {'S', 17, 65536, "day"},       {'S', 58, -1, "month"},          {'S', 58, 256, "month"},
        {'W', 12, 500000, "hour"},     {'S', 12, 256, "hour"},          {'S', 10, -1, "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + c.field + " " + std::to_string(c.value));
        TempDir dir;
        TestBench b;
        ASSERT_TRUE(choose_file_kind(b, raw_with_clock(dir, c.letter, c.channel, c.value), entry_raw));
        const std::size_t shown = b.fakes.prompts.shown.size();
        press_load(b.wb);
        ASSERT_GT(b.fakes.prompts.shown.size(), shown);
        const std::string& text = b.fakes.prompts.shown.back().text;
        EXPECT_NE(text.find(dir.file("clock.raw") + ": damaged converted data file (" + c.field + " " +
                            std::to_string(c.value) + " out of range at sample 3)"),
                  std::string::npos)
            << text;
        EXPECT_EQ(b.wb.loop.phase, LoopPhase::Waiting);
        EXPECT_FALSE(b.wb.shell.exit_app);
        next_file_loads(b);
    }
}

// Clock values outside the calendar that the time planes hold load as they are: the day may be a
// running counter, an hour past 23 counts on, a month past 12 is kept.
TEST(BadInput, ConvertedClockBeyondTheCalendarLoadsAsWritten) {
    struct Case {
        char letter;
        int channel;
        std::int32_t value;
    };
    const Case cases[] = {
        {'S', 17, 40},   {'S', 17, 65535}, {'S', 12, 24},   {'S', 58, 13},  {'S', 59, 2255},
        {'S', 59, 2000}, {'W', 59, 2255},  {'W', 17, 400},  {'W', 12, 255}, {'W', 58, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " channel " + std::to_string(c.channel) + " " + std::to_string(c.value));
        TempDir dir;
        TestBench b;
        ASSERT_TRUE(choose_file_kind(b, raw_with_clock(dir, c.letter, c.channel, c.value), entry_raw));
        const std::size_t shown = b.fakes.prompts.shown.size();
        press_load(b.wb);
        ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
        for (std::size_t k = shown; k < b.fakes.prompts.shown.size(); ++k)
            EXPECT_EQ(b.fakes.prompts.shown[k].text.find("damaged"), std::string::npos) << b.fakes.prompts.shown[k].text;
        const ChannelStore& s = b.wb.store;
        ASSERT_GT(s.target_events, 3);
        // A whole file keeps the values, a merged file loads its clock split by split from the
        // whole-file planes: the same values.
        const std::int64_t expected = c.value;
        EXPECT_EQ(s.at(c.channel, 3), expected);
        EXPECT_EQ(s.at(0, 4), raw_value(0, 4));
        // The seconds of the day and the readouts stay computable.
        const std::int64_t hour = c.channel == 12 ? expected : raw_value(12, 3);
        EXPECT_EQ(s.at(13, 3), hour * 3600 + raw_value(11, 3) * 60 + raw_value(10, 3));
        sample_absolute_ms(s, 3);
        EXPECT_FALSE(sample_time_text(s, 3).empty());
        next_file_loads(b);
    }
}

// A ".old" file is given the format's fixed count in the count box, but the load reads only the
// whole samples the file holds: nothing past its end, not the cut-off sample at the end.
TEST(BadInput, OldFileLoadsOnlyTheSamplesItHolds) {
    TempDir dir;
    TestBench b;
    const std::string path = write_old(dir, 20);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(30, 'B');  // part of a sample
    ASSERT_TRUE(choose_file_kind(b, path, entry_old));
    EXPECT_EQ(b.wb.controls.text("textBox4"), "606600");
    press_load(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(b.wb.store.target_events, 20);
    for (std::int64_t i : {0, 7, 8, 19}) EXPECT_EQ(b.wb.store.at(49, i), (i % 16 * 16 + 3) * 16) << i;
    next_file_loads(b);
}

TEST(BadInput, SplitListPlusWithHugeNegativeCountDoesNotOverflow) {
    SplitListContext ctx;
    ctx.splits_in_file = 9;
    ctx.current_split = 3;
    for (const char* text : {"c+-4611686018427387905", "c+-9223372036854775808", "Oc+-4611686018427387905",
                             "c+9223372036854775807"}) {
        SCOPED_TRACE(text);
        const SplitListResult r = parse_split_list(text, ctx);
        ASSERT_EQ(r.marks.size(), 9u);
        // Negative counts reach no split after C; the loaded split itself is named.
        if (text[2] == '-' || text[3] == '-') {
            for (std::size_t s = 3; s < r.marks.size(); ++s) EXPECT_EQ(r.marks[s], 0) << s;
        }
    }
}

// The typed split list of "Export all splits" with a count whose double overflows 64 bits: "c+y"
// names the splits from the loaded one to y pairs on, so a negative y names none; the run says so
// and the program goes on.
TEST(BadInput, TypedSplitListWithAHugeNegativeCountNamesNoSplit) {
    TestBench b;
    TempDir in_dir, out_dir;
    Workbench& wb = b.wb;
    ASSERT_TRUE(choose_file_kind(b, write_raw(in_dir, "merged.raw", 'W', 3500), entry_raw));
    wb.controls.set_text("eventsperfile", "1000");
    press_load(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    wb.controls.set_text("textBox3", out_dir.path().string());
    wb.controls.set_text("split_filename", "out");
    for (const SaveChoice& ch : save_choices()) wb.controls.set_checked(ch.box, false);
    wb.controls.set_checked("save_total_event_number", true);
    wb.controls.set_text("textBox15", "c+-4611686018427387905");
    export_all_data_Click(wb);
    run_pipeline(wb, 10000);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Nothing was exported: the split list names no split of this file.");
    EXPECT_TRUE(std::filesystem::is_empty(out_dir.path()));
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    next_file_loads(b);
}

// A split size below one sector of a sector file, typed in "Split size:" before "Load data": the
// split becomes the smallest whole-sector split (never more than the file holds) and the store is
// sized for it, not for a million samples.
TEST(BadInput, SplitSizeBelowOneSectorLoadsTheSmallestWholeSectorSplit) {
    fixtures::FixtureOptions options;
    options.layout = fixtures::FixtureLayout::SWL;  // 54 samples a sector, splits in steps of 108
    options.data_units = 6;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(options);
    ASSERT_EQ(fx.samples_per_unit, 54);
    struct Case {
        const char* box;
        std::int64_t split;
    };
    for (const Case& c : {Case{"100", 108}, Case{"1", 108}, Case{"300", 216}}) {
        SCOPED_TRACE(c.box);
        TempDir dir;
        const std::string path = dir.file("small.txt");
        fx.write(path);
        TestBench b;
        ASSERT_TRUE(choose_file_kind(b, path, entry_txt));
        b.wb.controls.set_text("eventsperfile", c.box);
        press_load(b.wb);
        ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
        EXPECT_EQ(b.wb.controls.text("eventsperfile"), std::to_string(c.split));
        EXPECT_EQ(b.wb.store.target_events, c.split);
        EXPECT_LT(b.wb.store.capacity_per_channel, 4 * c.split);
        next_file_loads(b);
    }
}

TEST(BadInput, SplitSizeBelowOneSectorIsTheSmallestWholeSectorSplit) {
    LayoutFlags f;
    f.calc_pressure_mag_on_load = true;  // 54 samples a sector, split sizes in steps of 108
    struct Case {
        const char* box;
        const char* found;
        std::int64_t expected;
    };
    const Case cases[] = {{"100", "378", 108}, {"100", "105", 105}, {"1", "378", 108}, {"300", "378", 216}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " of " + c.found);
        const SplitSizeDecision d = decide_split_size(c.box, c.found, f, false);
        EXPECT_EQ(d.initial_events_per_file, c.expected);
        EXPECT_EQ(d.box_text, std::to_string(c.expected));
    }
}

TEST(BadInput, AbsoluteTimeOfAnOutOfRangeYearDoesNotOverflow) {
    ChannelStore st;
    st.allocate(1);
    st.target_events = 1;
    st.at(17, 0) = 3;
    st.at(58, 0) = 4;
    st.at(59, 0) = std::numeric_limits<std::int32_t>::max();
    st.at(12, 0) = 1;
    // The year is beyond the calendar: the day number stands for the days.
    EXPECT_EQ(sample_absolute_ms(st, 0), (3LL * 24 + 1) * 3600 * 1000);
    st.at(59, 0) = 2024;
    EXPECT_GT(sample_absolute_ms(st, 0), 19000LL * 86400 * 1000);
}

}  // namespace
}  // namespace vekt::testing
