// Under the Qt loop a split's first frame comes before its orientation is derived: the loop
// gives the view a display frame, then completes the split; a key or a press the user makes in
// between completes it at once, before the control or the view sees the event. Either way the
// split ends as a load that derives everything at once leaves it.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "support/qt_wait.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

// "Select data file" and "Load data" through the loop driver; true once the split's first part
// of the post-load chain has run (the first frame can be drawn).
bool load_to_first_frame(TestBench& b, LoopDriver& driver, const std::string& path) {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    if (!wait_for([&] { return wb.input.total_samples > 0 && !driver.analysing(); })) return false;
    wb.controls.set_text("eventsperfile", "10000");
    wb.controls.table().at("convertnow").on_click(wb);
    return wait_for([&] { return wb.loop.phase == LoopPhase::Running && wb.store.target_events > 0; }, 60000);
}

std::int64_t differing_samples(const ChannelStore& a, const ChannelStore& b) {
    if (a.target_events != b.target_events) return -1;
    std::int64_t n = 0;
    const std::int64_t all = static_cast<std::int64_t>(a.target_events) * number_of_channels;
    for (std::int64_t i = 0; i < all; ++i) n += a.graph_data[static_cast<std::size_t>(i)] != b.graph_data[static_cast<std::size_t>(i)];
    return n;
}

TEST(FirstFrameDriver, AKeyRightAfterTheFirstFrameFindsTheSplitComplete) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "walk", 400);
    TestBench full;  // no scheduler: everything derived before the load returns
    choose_and_load(full, path, "10000");

    TestBench b;
    LoopDriver driver(b.wb);
    // The moment the decoded split is handed back (the store is free again), before the loop's
    // next step: the user presses a key.
    bool pressed = false, pending_before = false, complete_after = false;
    QObject target;
    QObject::connect(&driver, &LoopDriver::storeBusy, &target, [&](bool busy) {
        if (busy || pressed || b.wb.loop.phase != LoopPhase::Running) return;
        pressed = true;
        pending_before = !split_channels_complete(b.wb);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(&target, &key);
        complete_after = split_channels_complete(b.wb);
    });
    ASSERT_TRUE(load_to_first_frame(b, driver, path));
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(pending_before) << "the split was complete before its first frame";
    EXPECT_TRUE(complete_after) << "the key found the split incomplete";
    EXPECT_EQ(differing_samples(b.wb.store, full.wb.store), 0);
}

TEST(FirstFrameDriver, TheLoopCompletesTheSplitAfterItsFirstFrame) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "walk", 400);
    TestBench full;
    choose_and_load(full, path, "10000");

    TestBench b;
    LoopDriver driver(b.wb);
    ASSERT_TRUE(load_to_first_frame(b, driver, path));
    ASSERT_TRUE(wait_for([&] { return split_channels_complete(b.wb) && !loop_has_pending_work(b.wb); }));
    EXPECT_EQ(differing_samples(b.wb.store, full.wb.store), 0);
}

}  // namespace
}  // namespace vekt::testing
