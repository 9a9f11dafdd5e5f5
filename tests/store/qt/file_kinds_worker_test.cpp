// The loaders of the non-logger file kinds run on the decoding worker under the Qt loop: every
// message and question reaches the user on the GUI thread, and a damaged file leaves the
// program ready for the next one.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <thread>

#include "fixtures/file_kind_writers.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "support/gui_thread_prompts.h"
#include "support/qt_wait.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

bool contains(const std::vector<ScriptedPrompts::Shown>& shown, const std::string& part) {
    for (const auto& s : shown)
        if (s.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(FileKindsWorker, MessagesAndQuestionsReachTheUserOnTheGuiThread) {
    TestBench b;
    GuiThreadPrompts prompts;
    prompts.default_answer = Answer::No;
    b.wb.platform.prompts = &prompts;
    Workbench& wb = b.wb;
    LoopDriver driver(wb);
    TempDir dir;

    // Comma text whose "accy" sibling is missing: the message after the split, start pages back.
    ASSERT_TRUE(choose_file_kind(b, write_comma(dir, 25, false), entry_csv));
    wb.controls.table().at("convertnow").on_click(wb);
    ASSERT_TRUE(wait_for([&] { return contains(prompts.shown, "accy_bird.csv") && !driver.decoding(); }));
    ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Waiting && !loop_has_pending_work(wb); }));
    EXPECT_FALSE(wb.shell.exit_app);

    // An undersampled converted file: the smoothing question is asked before the worker starts.
    ASSERT_TRUE(choose_file_kind(b, write_raw(dir, "u.raw", 'U', 40), entry_raw));
    wb.controls.table().at("convertnow").on_click(wb);
    ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Running && !loop_has_pending_work(wb); }));
    EXPECT_TRUE(contains(prompts.shown, "Create smoothed Mag channels?"));
    EXPECT_TRUE(wb.loop.undersampled_raw);
    EXPECT_EQ(wb.store.at(49, 17), raw_value(0, 17));
    EXPECT_EQ(prompts.off_thread, 0);
}

}  // namespace
}  // namespace vekt::testing
