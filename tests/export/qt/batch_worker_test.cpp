// Batch runs under the Qt scheduler: the rows of each file are written on the worker while the
// event loop stays free, and "Stop export" ends the run after the current file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/export/batch_export.h"
#include "app/export/export_control.h"
#include "export/save_choices.h"
#include "fixtures/synthetic_stream.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "support/qt_wait.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Runs a batch export with a LoopDriver attached and watches its state until the run is over. The
// driver is built before load, which only starts the conversion and waits for it. Each test then
// enters a range in textBox15, starts the export and polls the request flag together with the
// driver, and counts files only once both are at rest.
std::size_t files_in(const std::filesystem::path& p) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(p)) ++n;
    return n;
}

void load(Workbench& wb, const TempDir& in_dir, const TempDir& out_dir) {
    wb.controls.set_text("eventsperfile", "20000");
    write_synthetic_stream(in_dir.file("s.bin"), 100000);
    prepare_synthetic_load(wb, in_dir.file("s.bin"), 100000, 25);
    convertnow_Click_1(wb);
    // Running alone is not enough: work may still be pending, and the export settings below should
    // meet a settled loop.
    ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Running && !loop_has_pending_work(wb); }));
    wb.controls.set_text("textBox3", out_dir.path().string());
    wb.controls.set_text("split_filename", "out");
    for (const SaveChoice& ch : save_choices()) wb.controls.set_checked(ch.box, false);
    wb.controls.set_checked("save_total_event_number", true);
    wb.controls.set_checked("save_accel_x", true);
}

TEST(BatchWorker, SavesRunOnTheWorkerAndTheRunCompletes) {
    TestBench b;
    TempDir in_dir, out_dir;
    Workbench& wb = b.wb;
    LoopDriver driver(wb);
    load(wb, in_dir, out_dir);
    wb.controls.set_text("textBox15", "a-");
    export_all_data_Click(wb);
    bool saw_worker_save = false;
    ASSERT_TRUE(wait_for([&] {
        // saving() holds only while a save is under way, so each poll latches it; asking after the
        // run would read false.
        saw_worker_save = saw_worker_save || driver.saving();
        return !wb.requests.load_and_save_all_data && !driver.saving() && !driver.decoding();
    }));
    EXPECT_TRUE(saw_worker_save);
    EXPECT_EQ(files_in(out_dir.path()), 9u);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
    EXPECT_FALSE(wb.controls.visible("stop_export_button"));
}

TEST(BatchWorker, StopButtonEndsTheRunAfterTheCurrentFile) {
    TestBench b;
    TempDir in_dir, out_dir;
    Workbench& wb = b.wb;
    LoopDriver driver(wb);
    load(wb, in_dir, out_dir);
    wb.controls.set_text("textBox15", "1-9");
    export_all_data_Click(wb);
    // The second condition ends the wait if the run finishes before a save is seen; the button
    // assertions then fail at once instead of after a timeout.
    ASSERT_TRUE(wait_for([&] { return driver.saving() || !wb.requests.load_and_save_all_data; }));
    ASSERT_TRUE(wb.controls.visible("stop_export_button"));
    ASSERT_TRUE(wb.controls.enabled("stop_export_button"));
    stop_export_button_Click(wb);
    ASSERT_TRUE(wait_for([&] { return !wb.requests.load_and_save_all_data && !driver.saving(); }));
    const std::size_t written = files_in(out_dir.path());
    // How many files are done when the stop lands depends on timing, so only bounds are checked:
    // the current file is finished, and the full nine are not reached.
    EXPECT_GE(written, 1u);
    EXPECT_LT(written, 9u);
    // rfind from position 0 is a prefix test: the message must give the number of files found in
    // the folder.
    EXPECT_EQ(b.fakes.prompts.last_text().rfind("Export stopped: " + std::to_string(written), 0), 0u)
        << b.fakes.prompts.last_text();
    for (const auto& e : std::filesystem::directory_iterator(out_dir.path()))
        EXPECT_NE(e.path().extension(), ".part") << e.path();
}

}  // namespace
}  // namespace vekt::testing
