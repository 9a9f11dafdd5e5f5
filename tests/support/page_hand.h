#pragma once
// A hand on a page's controls, as the window works them: a button pressed (only when shown and
// enabled), an entry chosen in a combo, text typed into a box and confirmed; the example chosen
// through the file chooser and loaded in splits of a given size; a batch run driven to its end.
#include <gtest/gtest.h>

#include <string>

#include "app/common/workbench.h"
#include "app/load/load_pipeline.h"
#include "support/test_support.h"

namespace vekt::testing {

inline void press(Workbench& wb, const char* name) {
    ASSERT_TRUE(wb.controls.visible(name)) << name << " is hidden";
    ASSERT_TRUE(wb.controls.enabled(name)) << name << " is disabled";
    wb.controls.table().at(name).on_click(wb);
}

inline void choose(Workbench& wb, const char* combo, int entry) {
    wb.controls.set_selected(combo, entry);
    const auto& d = wb.controls.table().at(combo);
    if (d.on_change) d.on_change(wb);
}

inline void enter(Workbench& wb, const char* box, const std::string& text) {
    wb.controls.set_text(box, text);
    const auto& d = wb.controls.table().at(box);
    if (d.on_change) d.on_change(wb);
    if (d.on_set) d.on_set(wb);
}

// The example chosen and loaded as a user does, with the split size box set first.
inline bool load_example_in_splits(TestBench& b, const std::string& split_size) {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    if (!wb.controls.enabled("convertnow")) return false;
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    return wb.loop.phase == LoopPhase::Running;
}

// Drives a batch run (a whole-file search or export) until it ends.
inline void run_batch(Workbench& wb) {
    for (int pass = 0; pass < 60 && wb.requests.load_and_save_all_data; ++pass) run_pipeline(wb, 5);
    ASSERT_FALSE(wb.requests.load_and_save_all_data) << "the run did not end";
}

}  // namespace vekt::testing
