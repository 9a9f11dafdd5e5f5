#pragma once
// Shared steps of the bookmark tests: a logger file of several splits loaded through the data-file
// dialog, buttons pressed as a user can, white lines moved with their sliders.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "app/load_pipeline.h"
#include "app/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {

inline void press(Workbench& wb, const std::string& name) {
    ASSERT_TRUE(wb.controls.visible(name)) << name << " is hidden";
    ASSERT_TRUE(wb.controls.enabled(name)) << name << " is disabled";
    wb.controls.table().at(name).on_click(wb);
}

inline int entry_of_fixture(const fixtures::LoggerFixture& fx) {
    if (fx.extension == ".cap") return entry_cap;
    if (fx.extension == ".cat") return entry_cat;
    if (fx.extension == ".orv") return entry_orv;
    if (fx.extension == ".ksa") return entry_ksa;
    return entry_txt;
}

inline fixtures::LoggerFixture logger_file(fixtures::FixtureLayout layout, int units) {
    fixtures::FixtureOptions o;
    o.layout = layout;
    o.name = "bookmarks";
    o.data_units = units;
    for (const fixtures::FixtureOptions& x : fixtures::all_fixture_options())
        if (x.layout == layout) {
            o = x;
            o.data_units = units;
            break;
        }
    return fixtures::make_logger_fixture(o);
}

// Writes the file, chooses it through the dialog, sets the split size box and presses "Load data".
inline bool load_logger(TestBench& b, const TempDir& dir, const fixtures::LoggerFixture& fx, const std::string& split_size) {
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    if (fx.options.answer_yes) b.fakes.prompts.answers.push_back(Answer::Yes);
    if (!choose_file_kind(b, path, entry_of_fixture(fx))) return false;
    b.wb.controls.set_text("eventsperfile", split_size);
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
    return b.wb.loop.phase == LoopPhase::Running;
}

inline void switch_split(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// The white lines at split samples `left` and `right` of a visible window that shows the whole split.
inline void set_white_lines(Workbench& wb, int left, int right) {
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    run_pipeline(wb);
}

}  // namespace vekt::testing
