// "Load new file" returns to start pages where every file button works: each opens the data-file
// dialog with its own entry, and a file chosen through "Quick Select data file" or a type button
// is selected and loads. Also the time offset set at the white line of a loaded file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "app/load/time_base.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Presses a button the way a user can: only when it is shown and enabled.
void press(Workbench& wb, const std::string& name) {
    ASSERT_TRUE(wb.controls.visible(name)) << name << " is hidden";
    ASSERT_TRUE(wb.controls.enabled(name)) << name << " is disabled";
    wb.controls.table().at(name).on_click(wb);
}

// The file buttons of the start page with the dialog entry (1-based) each preselects.
const std::vector<std::pair<std::string, int>>& file_buttons() {
    static const std::vector<std::pair<std::string, int>> b = {
        {"select_file_to_convert_button", 2},   {"quick_select_file_to_convert_button", 2},
        {"select_file_by_type_button_vekt", 14}, {"select_file_by_type_button_txt", 2},
        {"select_file_by_type_button_col", 7},   {"select_file_by_type_button_raw", 3},
        {"select_file_by_type_button_orv", 15},  {"select_file_by_type_button_cat", 17},
        {"select_file_by_type_button_cap", 11},
    };
    return b;
}

void load_through_the_chooser(TestBench& b, const std::string& path) {
    b.fakes.files.choices.push_back({true, path, entry_raw});
    press(b.wb, "select_file_to_convert_button");
    ASSERT_EQ(b.wb.controls.text("textBox2"), path);
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

void load_new_file(TestBench& b) {
    press(b.wb, "reset_load_file_button");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Waiting);
    ASSERT_TRUE(b.wb.loop.start_pages_shown);
}

TEST(LoadNewFile, EveryFileButtonOfTheStartPagesWorksAgain) {
    TestBench b;
    TempDir dir;
    const std::string first = write_raw(dir, "first.raw", 'S', 40);
    const std::string second = write_raw(dir, "second.raw", 'S', 30);
    load_through_the_chooser(b, first);
    for (const auto& [name, entry] : file_buttons()) EXPECT_FALSE(b.wb.controls.enabled(name)) << name;

    load_new_file(b);
    for (const auto& [name, entry] : file_buttons()) {
        EXPECT_TRUE(b.wb.controls.visible(name)) << name;
        EXPECT_TRUE(b.wb.controls.enabled(name)) << name;
    }
    EXPECT_EQ(b.wb.controls.text("select_file_to_convert_button"), "Select data file");

    // Each button opens the dialog on its own entry (the user cancels here).
    for (const auto& [name, entry] : file_buttons()) {
        SCOPED_TRACE(name);
        const std::size_t asked = b.fakes.files.asked.size();
        press(b.wb, name);
        ASSERT_EQ(b.fakes.files.asked.size(), asked + 1);
        EXPECT_EQ(b.fakes.files.asked.back().title, "Select data file");
        EXPECT_EQ(b.wb.input.select_data_file_selection, entry);
        EXPECT_TRUE(b.wb.controls.enabled(name));
    }

    // "Raw" with a file chosen selects it; "Load data" loads it.
    b.fakes.files.choices.push_back({true, second, entry_raw});
    press(b.wb, "select_file_by_type_button_raw");
    EXPECT_EQ(b.wb.controls.text("textBox2"), second);
    EXPECT_EQ(b.wb.controls.text("textBox4"), "30");
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(b.wb.store.target_events, 30);
    EXPECT_EQ(b.wb.store.at(1, 7), raw_value(1, 7));

    // "Quick Select data file" after another "Load new file" selects and loads in one go.
    load_new_file(b);
    b.fakes.files.choices.push_back({true, first, entry_raw});
    press(b.wb, "quick_select_file_to_convert_button");
    EXPECT_EQ(b.wb.controls.text("textBox2"), first);
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(b.wb.store.target_events, 40);
    EXPECT_EQ(b.wb.store.at(2, 39), raw_value(2, 39));
}

TEST(LoadNewFile, TimeOffsetStartsAtTheWhiteLineOfTheLoadedSplit) {
    TestBench b;
    TempDir dir;
    const std::int32_t n = 40;
    load_through_the_chooser(b, write_raw(dir, "clock.raw", 'S', n));
    // After a load the left white line stands a quarter into the split.
    const std::int64_t w = n / 4;
    b.wb.controls.set_text("hour_offset", "12");
    b.wb.controls.set_text("minute_offset", "30");
    b.wb.controls.set_text("second_offset", "0");
    press(b.wb, "offset_set");
    const std::int32_t at_line = 12 * 3600 + 30 * 60;
    EXPECT_EQ(b.wb.store.at(ch::seconds_of_day, w), at_line);
    // One sample per second in this file: later samples keep their spacing.
    EXPECT_EQ(b.wb.store.at(ch::seconds_of_day, w + 5), at_line + 5);
    EXPECT_EQ(b.wb.store.at(ch::hour, w), 12);
    EXPECT_EQ(b.wb.store.at(ch::minute, w), 30);
}

// A 40 Hz logger file and then "Load new file": the rate, start and stop boxes and "Interpolate
// undersampled data?" are back at their start values, and a converted file loaded next has the
// channels it has in a fresh program (decimal seconds and angular velocity follow the rate box).
TEST(LoadNewFile, TheNextFileStartsFromTheStartValuesOfTheHeaderPassControls) {
    TempDir dir;
    const std::string converted = write_raw(dir, "c.raw", 'S', 300);
    TestBench fresh;
    load_through_the_chooser(fresh, converted);

    TestBench b;
    fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::SWL);
    o.data_units = 10;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    fx.write(dir.file("first.txt"));
    b.fakes.files.choices.push_back({true, dir.file("first.txt"), entry_txt});
    press(b.wb, "select_file_to_convert_button");
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(b.wb.controls.text("freq_det_val"), "40");
    load_new_file(b);
    for (const char* name : {"freq_det_val", "start_d", "start_h", "start_m", "start_s", "stop_d", "stop_h", "stop_m", "stop_s",
                             "textBox4"}) {
        EXPECT_EQ(b.wb.controls.text(name), b.wb.controls.table().at(name).initial.text) << name;
    }
    EXPECT_FALSE(b.wb.controls.visible("interpolate_cb"));

    load_through_the_chooser(b, converted);
    ASSERT_EQ(b.wb.store.target_events, fresh.wb.store.target_events);
    for (int c : {40, 119, 10, 13})
        for (std::int64_t i = 0; i < b.wb.store.target_events; ++i)
            ASSERT_EQ(b.wb.store.at(c, i), fresh.wb.store.at(c, i)) << "channel " << c << " sample " << i;
}

}  // namespace
}  // namespace vekt::testing
