// The rebuild as the program's own operations run it, on the example recording: a
// dead-reckoning slot (the kind whose builder exists) is rebuilt by the sites that ask for it,
// one whose tracking is off keeps what it had.
#include <gtest/gtest.h>

#include "app/load/main_loop.h"
#include "app/kinds/vis_rebuild.h"
#include "app/common/workbench.h"
#include "support/test_support.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

class VisRebuild : public ::testing::Test {
protected:
    TestBench b;
    Workbench& wb = b.wb;
    void SetUp() override { ASSERT_TRUE(load_example_recording(b)); }
    int create(VisKind kind) {
        VisEnv env;
        env.random = &b.fakes.random;
        env.target_events = wb.store.target_events;
        return create_new_visualisation(wb.vis, env, CreateArgs{.kind = kind});
    }
    void press(const char* button) { wb.controls.table().at(button).on_click(wb); }
};

TEST_F(VisRebuild, VedbaWindowSetRebuildsTrackingSlotsOnly) {
    const int on = create(VisKind::DeadReckoning), off = create(VisKind::DeadReckoning), other = create(VisKind::Rose);
    ASSERT_GE(on, 0);
    ASSERT_GE(off, 0);
    ASSERT_GE(other, 0);
    wb.vis.myViz[static_cast<std::size_t>(off)].tracking = false;
    ASSERT_TRUE(wb.vis.myViz[static_cast<std::size_t>(on)].dr_track.sample.empty());

    wb.controls.set_text("vedba_smoothing_actual_tb", "30");
    press("vedba_smoothing_actual_set_button");
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(on)];
    ASSERT_FALSE(v.dr_track.sample.empty());
    const TraceWindow& w = wb.traces.window;
    EXPECT_EQ(v.event_start, w.Left_extreme_value);
    EXPECT_EQ(v.event_end, w.Right_extreme_value);
    EXPECT_GE(v.dr_track.sample.front(), w.Left_extreme_value);
    EXPECT_LE(v.dr_track.sample.back(), w.Right_extreme_value);
    EXPECT_TRUE(wb.vis.myViz[static_cast<std::size_t>(off)].dr_track.sample.empty());
}

TEST_F(VisRebuild, AChangePassRebuildsTheSlotsThatFollowTheVisibleWindow) {
    const int s = create(VisKind::DeadReckoning);
    ASSERT_GE(s, 0);
    Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(s)];
    v.data_current = false;
    // Any watched control moved: the change pass refreshes the visible window and what follows it.
    wb.controls.set_value("vedba_window_width_slider", 12);
    main_loop_pass(wb);
    EXPECT_TRUE(v.data_current);
    EXPECT_FALSE(v.dr_track.sample.empty());
    EXPECT_EQ(v.event_start, wb.traces.window.Left_extreme_value);
}

TEST_F(VisRebuild, SitesOnAnEmptyBoardStillDoTheirOwnWork) {
    ASSERT_EQ(wb.vis.myVizCreated, 0);
    const std::int32_t before = wb.mirrors.vedba_window_width_val;
    wb.controls.set_text("vedba_smoothing_actual_tb", "40");
    press("vedba_smoothing_actual_set_button");
    EXPECT_EQ(wb.mirrors.vedba_window_width_val, 40);
    EXPECT_NE(before, 40);
    EXPECT_EQ(rebuild_pass(wb, RebuildPass::AllSlots, all_builder_kinds(), true), 0);
}

}  // namespace
}  // namespace vekt::testing

namespace vekt::testing {
namespace {

TEST_F(VisRebuild, AnimatedLeftWhiteLineStepsUntilItMeetsTheRightOne) {
    TraceWindow& w = wb.traces.window;
    const std::int64_t right = w.values2_slider_value;
    wb.controls.set_value("values_slider", static_cast<int>(right - 3));
    main_loop_pass(wb);
    ASSERT_EQ(w.values_slider_value, right - 3);
    wb.requests.animate_left_white_line = true;
    int passes = 0;
    while (wb.requests.animate_left_white_line && passes < 10) {
        main_loop_pass(wb);
        ++passes;
    }
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(w.values_slider_value, right);
    EXPECT_EQ(wb.controls.value("values_slider"), right);
}

}  // namespace
}  // namespace vekt::testing

namespace vekt::testing {
namespace {

// "Calculate channel (PPAM)" rebuilds the slots reading the channels, a rose plot keeps its own.
TEST_F(VisRebuild, PpamRebuildsDeadReckoningSlots) {
    const int s = create(VisKind::DeadReckoning);
    ASSERT_GE(s, 0);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(s)];
    ASSERT_TRUE(v.dr_track.sample.empty());
    press("calculate_ppam_button");
    EXPECT_FALSE(v.dr_track.sample.empty());
    EXPECT_EQ(v.event_end, wb.traces.window.Right_extreme_value);
}

}  // namespace
}  // namespace vekt::testing
