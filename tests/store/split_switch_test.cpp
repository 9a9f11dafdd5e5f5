// Switching splits: the user's marks survive a round trip through other splits at their
// whole-file positions, and the split geometry comes from the split size fixed at load time.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/synthetic_stream.h"
#include "input/time_base.h"
#include "store/load_pipeline.h"
#include "store/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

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
    wb.controls.set_text("eventsperfile", "1000");
    write_synthetic_stream(dir.file("s.bin"), 3500);
    prepare_synthetic_load(wb, dir.file("s.bin"), 3500, 25);
    convertnow_Click_1(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.split.max_halves, 7);
    switch_to(wb, 3);
    const std::int64_t base = split_start(wb.split, 3);
    ASSERT_EQ(base, 1000);
    for (int i : {0, 17, 999}) wb.store.at(clockch::marked_events, i) = 3 + i % 5;
    switch_to(wb, 2);
    // Split 2 (500..1499) overlaps split 3: it shows the marks at their own positions.
    EXPECT_EQ(wb.store.at(clockch::marked_events, 500 + 17), 3 + 17 % 5);
    switch_to(wb, 3);
    for (int i : {0, 17, 999}) {
        EXPECT_EQ(wb.store.at(clockch::marked_events, i), 3 + i % 5) << i;
        EXPECT_EQ(wb.store.marked_events_global[static_cast<std::size_t>(base + i)], 3 + i % 5) << i;
    }
    EXPECT_EQ(wb.store.at(clockch::marked_events, 1), 0);
}

// Editing "Split size:" after the load changes neither where a split is read from nor where its
// marks are written back: both use the split size the load started with.
TEST(SplitSwitch, EditedSplitSizeBoxDoesNotMoveTheSplits) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    wb.controls.set_text("eventsperfile", "1000");
    write_synthetic_stream(dir.file("s.bin"), 2500);
    prepare_synthetic_load(wb, dir.file("s.bin"), 2500, 25);
    convertnow_Click_1(wb);
    run_pipeline(wb);
    wb.controls.set_text("eventsperfile", "777");
    switch_to(wb, 4);
    EXPECT_EQ(wb.store.at(0, 0), synthetic_acc_x(1500));
    wb.store.at(clockch::marked_events, 5) = 9;
    switch_to(wb, 1);
    EXPECT_EQ(wb.store.marked_events_global[1505], 9);
}

}  // namespace
}  // namespace vekt
