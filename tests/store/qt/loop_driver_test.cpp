// The main loop on the Qt event loop: loads decode on a worker, passes run only while something
// is pending, and "Load new file" and the close work while a split is loading.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "app/shell/shell.h"
#include "fixtures/synthetic_stream.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "support/qt_wait.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

TEST(LoopDriver, LoadsOnAWorkerAndIdlesWhenNothingChanges) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    LoopDriver driver(wb);
    write_synthetic_stream(dir.file("s.bin"), 20000);
    prepare_synthetic_load(wb, dir.file("s.bin"), 20000, 25);
    convertnow_Click_1(wb);
    EXPECT_TRUE(wb.loop.load_requested);  // queued for the scheduler, not run inside the handler
    ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Running && !loop_has_pending_work(wb); }));
    EXPECT_EQ(wb.store.at(0, 19999), synthetic_acc_x(19999));

    // Idle: no pass runs, and the process uses next to no processor time.
    const auto passes = driver.passes_run();
    const double cpu0 = process_cpu_seconds();
    {
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    const double cpu = process_cpu_seconds() - cpu0;
    EXPECT_EQ(driver.passes_run(), passes);
    std::printf("idle: %.3f %% of a core over 1 s\n", cpu * 100.0);
    RecordProperty("idle_cpu_percent", std::to_string(cpu * 100.0));

    // A control change wakes the loop for one change pass, then it idles again.
    const auto changes = wb.loop.update_loop_value;
    wb.controls.set_checked("overlay_separate", !wb.controls.checked("overlay_separate"));
    ASSERT_TRUE(wait_for([&] { return wb.loop.update_loop_value > changes && !loop_has_pending_work(wb); }));
    const auto after = driver.passes_run();
    QTest::qWait(200);
    EXPECT_EQ(driver.passes_run(), after);
}

TEST(LoopDriver, LoadNewFileAndCloseWorkWhileASplitLoads) {
    for (bool close : {false, true}) {
        TestBench b;
        TempDir dir;
        Workbench& wb = b.wb;
        LoopDriver driver(wb);
        bool quit = false;
        QObject::connect(&driver, &LoopDriver::quitRequested, [&] { quit = true; });
        write_synthetic_stream(dir.file("s.bin"), 100);
        prepare_synthetic_load(wb, dir.file("s.bin"), 100, 25);
        // A decoder that takes until it is cancelled.
        wb.loop.hooks.decode_split = [](DecodeJob& job) {
            while (!job.progress.cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        convertnow_Click_1(wb);
        ASSERT_TRUE(wait_for([&] { return driver.decoding(); }));
        EXPECT_FALSE(wb.controls.enabled("convertnow"));  // store actions are blocked
        EXPECT_TRUE(wb.controls.enabled("reset_load_file_button"));
        if (close) {
            wb.shell.in_analyis_mode = true;
            b.fakes.prompts.answers.push_back(Answer::Yes);
            close_program_button_Click(wb);
            ASSERT_TRUE(wait_for([&] { return quit; }));
            EXPECT_TRUE(wb.shell.quit_now);
        } else {
            load_new_file(wb);
            ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Waiting && !driver.decoding(); }));
            EXPECT_TRUE(wb.loop.start_pages_shown);
            // The store's actions are open again; "Load data" waits for the next file chosen.
            EXPECT_TRUE(wb.controls.enabled("select_file_to_convert_button"));
            EXPECT_FALSE(wb.controls.enabled("convertnow"));
            EXPECT_FALSE(quit);
        }
    }
}

}  // namespace
}  // namespace vekt::testing
