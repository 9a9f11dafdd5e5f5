// Switching splits: the user's marks survive a round trip through other splits at their
// whole-file positions, and the split geometry comes from the split size fixed at load time.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/synthetic_stream.h"
#include "app/load/time_base.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "store/split_state.h"
#include "frame/visualisation.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Loads a synthetic stream of `samples` samples in splits of 1000 at 25 Hz.
void load_stream(Workbench& wb, const TempDir& dir, std::int64_t samples) {
    wb.controls.set_text("eventsperfile", "1000");
    write_synthetic_stream(dir.file("s.bin"), samples);
    prepare_synthetic_load(wb, dir.file("s.bin"), samples, 25);
    convertnow_Click_1(wb);
    run_pipeline(wb);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.split_loaded_tb_value, split);
}

TEST(SplitSwitch, MarksOfSplitThreeComeBackAfterVisitingSplitTwo) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    load_stream(wb, dir, 3500);
    ASSERT_EQ(wb.split.max_halves, 7);
    switch_to(wb, 3);
    const std::int64_t base = split_start(wb.split, 3);
    ASSERT_EQ(base, 1000);
    for (int i : {0, 17, 999}) wb.store.at(ch::marked_events, i) = 3 + i % 5;
    switch_to(wb, 2);
    // Split 2 (500..1499) overlaps split 3: it shows the marks at their own positions.
    EXPECT_EQ(wb.store.at(ch::marked_events, 500 + 17), 3 + 17 % 5);
    switch_to(wb, 3);
    for (int i : {0, 17, 999}) {
        EXPECT_EQ(wb.store.at(ch::marked_events, i), 3 + i % 5) << i;
        EXPECT_EQ(wb.store.marked_events_global[static_cast<std::size_t>(base + i)], 3 + i % 5) << i;
    }
    EXPECT_EQ(wb.store.at(ch::marked_events, 1), 0);
}

// Editing "Split size:" after the load changes neither where a split is read from nor where its
// marks are written back: both use the split size the load started with.
TEST(SplitSwitch, EditedSplitSizeBoxDoesNotMoveTheSplits) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    load_stream(wb, dir, 2500);
    wb.controls.set_text("eventsperfile", "777");
    switch_to(wb, 4);
    EXPECT_EQ(wb.store.at(0, 0), synthetic_acc_x(1500));
    wb.store.at(ch::marked_events, 5) = 9;
    switch_to(wb, 1);
    EXPECT_EQ(wb.store.marked_events_global[1505], 9);
}

// What the switch resets besides the store: slots that follow the data take the new split whole
// (others keep their range), the SD-card reset count of the old split is gone, the VeDBA family
// is recomputed, the window-export suffix moves on and the view shows the sliders page.
TEST(SplitSwitch, SlotsCountersAndPagesFollowTheNewSplit) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    load_stream(wb, dir, 2500);
    wb.vis.myVizCreated = 2;
    for (int v = 0; v < 2; ++v) {
        Visualisation& slot = wb.vis.myViz[static_cast<std::size_t>(v)];
        slot.tracking = v == 0;
        slot.event_start = 100;
        slot.event_end = 200;
        slot.data_current = false;
    }
    wb.decode.sd_card_resets_detected = true;
    wb.decode.sd_card_resets_count = 4;
    wb.derived.vedba_first_set = true;
    const std::int32_t suffix = wb.base.store.suffix;
    wb.requests.selecting_data_split_value = 5;
    wb.requests.load_new_data = true;
    leave_main_loop(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Loading);
    EXPECT_FALSE(wb.requests.load_new_data);
    EXPECT_EQ(wb.store.target_events, 500);
    EXPECT_EQ(wb.split.split_loaded_tb_value, 4);
    EXPECT_EQ(wb.controls.text("split_loaded_tb"), "4");
    EXPECT_EQ(wb.vis.myViz[0].event_start, 0);
    EXPECT_EQ(wb.vis.myViz[0].event_end, 499);
    EXPECT_TRUE(wb.vis.myViz[0].data_current);
    EXPECT_EQ(wb.vis.myViz[1].event_start, 100);
    EXPECT_EQ(wb.vis.myViz[1].event_end, 200);
    EXPECT_FALSE(wb.decode.sd_card_resets_detected);
    EXPECT_EQ(wb.decode.sd_card_resets_count, 0);
    EXPECT_FALSE(wb.derived.vedba_first_set);
    EXPECT_EQ(wb.base.store.suffix, suffix + 1);
    EXPECT_EQ(wb.shell.main_page, "2D Sliders");
    EXPECT_EQ(wb.traces.window.Right_extreme_value, 499);
    wb.vis.myVizCreated = 0;
    run_pipeline(wb);
    EXPECT_EQ(wb.store.at(0, 0), synthetic_acc_x(2000));
}

// Splits by days place their samples with the same split_start on the way in and on the way
// back, so a day's marks survive a visit to another day (without the copy in, the write-back
// would put zeros over them).
TEST(SplitSwitch, MarksOfADaySurviveAVisitToAnotherDay) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    load_stream(wb, dir, 2500);
    wb.split.day_sample_counts = {1000, 700, 800};
    switch_to(wb, 3);
    ASSERT_EQ(wb.store.target_events, 700);
    EXPECT_EQ(wb.store.at(0, 0), synthetic_acc_x(1000));
    wb.store.at(ch::marked_events, 5) = 6;
    wb.store.at(ch::cascade_node, 699) = 42;
    switch_to(wb, 5);
    EXPECT_EQ(wb.store.at(0, 0), synthetic_acc_x(1700));
    EXPECT_EQ(wb.store.marked_events_global[1005], 6);
    EXPECT_EQ(wb.whole.behavioural_cascade_array[1699], 42);
    switch_to(wb, 3);
    EXPECT_EQ(wb.store.at(ch::marked_events, 5), 6);
    EXPECT_EQ(wb.store.at(ch::cascade_node, 699), 42);
}

// A request past the last split (2n, from a bookmark ending at the file's very end) loads the
// last split; the store is never sized past its capacity.
TEST(SplitSwitch, ARequestPastTheLastSplitLoadsTheLastOne) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    load_stream(wb, dir, 2500);
    wb.requests.selecting_data_split_value = 6;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    EXPECT_EQ(wb.split.split_loaded_tb_value, 5);
    EXPECT_EQ(wb.store.target_events, 500);
    EXPECT_EQ(wb.store.at(0, 499), synthetic_acc_x(2499));
}

}  // namespace
}  // namespace vekt
