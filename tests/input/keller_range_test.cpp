// The Keller range: a Keller depth sensor does not record its full-scale range, so the user is
// asked for it when such a file is chosen, and the load scales the pressure by the answer.
#include "app/load/keller_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt {
namespace {

// Channel 7 (millibar x 100) of a Keller pressure word at `range` bar: (Praw - 16384) / 32768 of
// the range, truncated to whole millibar.
std::int32_t keller_pressure_channel(const std::vector<std::uint8_t>& reading, int range) {
    const int praw = (reading[0] << 8) | reading[1];
    return static_cast<std::int32_t>(std::trunc((praw - 16384) * range / 32.768)) * 100;
}

struct Loaded {
    testing::TestBench b;
    fixtures::LoggerFixture fx;
};

// A TRB file (Keller sensor) chosen through "Select data file" with the range window answered
// `answer` (an option index, -1 = closed); "Load data" is pressed only when `load`.
void choose_trb(Loaded& l, const testing::TempDir& dir, int answer, bool load = true) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::TRB;
    l.fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("keller.txt");
    l.fx.write(path);
    l.b.fakes.prompts.choices.push_back(answer);
    ASSERT_TRUE(testing::choose_file_kind(l.b, path, testing::entry_txt));
    if (!load) return;
    l.b.wb.controls.table().at("convertnow").on_click(l.b.wb);
    run_pipeline(l.b.wb);
    ASSERT_EQ(l.b.wb.loop.phase, LoopPhase::Running);
}

void expect_pressure_at(const Loaded& l, int range) {
    ASSERT_FALSE(l.fx.pressure_readings.empty());
    for (const fixtures::RawReading& r : l.fx.pressure_readings) {
        if (r.sample >= l.b.wb.store.target_events) continue;
        EXPECT_NEAR(l.b.wb.store.at(7, r.sample), keller_pressure_channel(r.bytes, range), 100)
            << "sample " << r.sample << " at " << range << " bar";
    }
}

TEST(KellerRange, TheRangeIsAskedWhenTheFileIsChosenAndScalesThePressure) {
    struct Case {
        int option;  // 0 "100 bar sensor", 1 "30 bar sensor", 2 "10 bar sensor"
        int range;
    };
    for (const Case c : {Case{0, 100}, Case{1, 30}, Case{2, 10}}) {
        SCOPED_TRACE(c.range);
        testing::TempDir dir;
        Loaded l;
        choose_trb(l, dir, c.option);
        if (::testing::Test::HasFatalFailure()) return;
        const auto& offered = l.b.fakes.prompts.offered;
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].options, (std::vector<std::string>{"100 bar sensor", "30 bar sensor", "10 bar sensor"}));
        EXPECT_EQ(offered[0].button, "Set");
        EXPECT_EQ(offered[0].initial, 1);  // 30 bar until the user says otherwise
        EXPECT_EQ(l.b.wb.input.keller_sensor_range, c.range);
        EXPECT_FALSE(l.b.wb.controls.visible("keller_depth_choice_panel"));
        expect_pressure_at(l, c.range);
    }
}

// Closing the window without a choice leaves the panel on the page: its radio buttons and "Set"
// give the range before "Load data"; "Set" with no button selected means 30 bar.
TEST(KellerRange, ThePanelSetsTheRangeWhenTheWindowWasClosed) {
    struct Case {
        const char* selected;  // nullptr: no radio button selected
        int range;
    };
    for (const Case c : {Case{"keller_depth_choice_10", 10}, Case{"keller_depth_choice_100", 100}, Case{nullptr, 30}}) {
        SCOPED_TRACE(c.range);
        testing::TempDir dir;
        Loaded l;
        choose_trb(l, dir, -1, false);
        if (::testing::Test::HasFatalFailure()) return;
        ControlModel& m = l.b.wb.controls;
        for (ControlId name : keller_depth_choice_controls) EXPECT_TRUE(m.visible(name)) << name.name();
        EXPECT_TRUE(m.checked("keller_depth_choice_30"));  // the range in force
        m.set_checked("keller_depth_choice_30", false);
        if (c.selected != nullptr) m.set_checked(c.selected, true);
        m.table().at("keller_depth_choice_set_button").on_click(l.b.wb);
        for (ControlId name : keller_depth_choice_controls) EXPECT_FALSE(m.visible(name)) << name.name();
        m.table().at("convertnow").on_click(l.b.wb);
        run_pipeline(l.b.wb);
        ASSERT_EQ(l.b.wb.loop.phase, LoopPhase::Running);
        expect_pressure_at(l, c.range);
    }
}

// The range keeps its last set value for the next file: the window preselects it.
TEST(KellerRange, TheNextFileStartsFromTheLastRange) {
    testing::TempDir dir;
    Loaded l;
    choose_trb(l, dir, 2);
    if (::testing::Test::HasFatalFailure()) return;
    Workbench& wb = l.b.wb;
    wb.controls.table().at("reset_load_file_button").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Waiting);
    testing::TempDir other;
    const std::string path = other.file("second.txt");
    l.fx.write(path);
    ASSERT_TRUE(testing::choose_file_kind(l.b, path, testing::entry_txt));  // the preselected range is confirmed
    ASSERT_EQ(l.b.fakes.prompts.offered.size(), 2u);
    EXPECT_EQ(l.b.fakes.prompts.offered[1].initial, 2);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    expect_pressure_at(l, 10);
}

}  // namespace
}  // namespace vekt
