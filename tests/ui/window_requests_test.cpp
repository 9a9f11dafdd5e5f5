// What the window is asked to do after the user's actions on the example recording, without a
// display: "Save data" names the file it wrote, the line thickness reaches the frame, and "Load
// new file" closes the view.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/shell.h"
#include "fixtures/example_recording.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"
#include "app/view/frame_request.h"

namespace vekt::testing {
namespace {

std::filesystem::path example_path() { return testing::example_recording_path(); }

void press(Workbench& wb, const char* button) {
    const auto& d = wb.controls.table().at(button);
    ASSERT_TRUE(d.on_click) << button;
    ASSERT_TRUE(wb.controls.enabled(button)) << button;
    d.on_click(wb);
}

// "Select data file" with the example chosen in the chooser, then "Load data".
void load_example(TestBench& b) {
    b.fakes.files.choices.push_back({true, example_path().string(), 1});
    press(b.wb, "select_file_to_convert_button");
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

TEST(WindowRequests, SaveDataNamesTheFileWrittenInTheWorkingFolder) {
    TempDir dir;
    TestBench b;
    load_example(b);
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox3", dir.path().string());
    b.fakes.tray.balloons.clear();
    press(wb, "save_data_button");
    ASSERT_EQ(b.fakes.tray.balloons.size(), 1u);
    EXPECT_EQ(b.fakes.tray.balloons[0].text, "File(s) created");
    EXPECT_EQ(b.fakes.tray.balloons[0].ms, 3000);
    // The name from the file-name box, the kind string of a full split, the counter before it rose.
    const std::string n = wb.controls.text("split_loaded_tb");
    const auto want = dir.path() / ("Filename_split#" + n + "_0.txt");
    EXPECT_EQ(b.fakes.tray.balloons[0].path, want.string());
    EXPECT_TRUE(std::filesystem::exists(want));
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
}

TEST(WindowRequests, ThicknessReachesTheFrameAndLoadNewFileClosesTheView) {
    TestBench b;
    load_example(b);
    Workbench& wb = b.wb;
    ASSERT_TRUE(wb.vis.render3d);  // the first load opens the view

    // "2D trace line thickness" is served by a change pass and drawn into the next frame.
    EXPECT_EQ(make_render_state(wb).line_thickness, 1);
    wb.controls.set_text("line_thickness_tb", "3");
    wb.controls.table().at("line_thickness_tb").on_change(wb);
    EXPECT_EQ(main_loop_pass(wb), PassResult::Changed);
    EXPECT_EQ(make_render_state(wb).line_thickness, 3);

    // "Load new file": the view closes and "Show data" waits for the next load.
    press(wb, "reset_load_file_button");
    EXPECT_FALSE(wb.vis.render3d);
    EXPECT_TRUE(wb.vis.view_recreate_requested);
    EXPECT_FALSE(wb.controls.visible("go_3d"));
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
    EXPECT_FALSE(wb.vis.render3d);
}

}  // namespace
}  // namespace vekt::testing
