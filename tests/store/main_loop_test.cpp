// The main-loop pass: the change test over the control table, the reactions, redraw_screen as
// a counter, resync with its clamps, and the idle loop.
#include <gtest/gtest.h>

#include <random>

#include "app/shell/assembly.h"
#include "app/shell/shell.h"
#include "fixtures/synthetic_stream.h"
#include "controls/control_access.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/load/resync.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Shared by the tests of this process, because the reaction in test_table() is a plain lambda that
// captures nothing; a test that reads it sets it to zero first.
int reactions = 0;

// The main table plus a watched test control with a reaction.
const ControlTable& test_table() {
    // Built on the first call and kept for the whole process, so each bench is constructed from
    // the same table and the reference returned never dangles.
    static const ControlTable table = [] {
        ControlTable t = main_window_controls();
        ControlDef d = check_box("test_watched_cb", "Test", "Test", false);
        // The mirror holds the value last taken over from the control. The box starts unchecked,
        // so checking it makes control and mirror differ until a pass brings multi_header_desc_val
        // to 1.
        d.mirror = bind_value(&StoreMirrors::multi_header_desc_val);
        d.watched = true;
        d.reaction = [](Workbench&) { ++reactions; };
        t.add(std::move(d));
        return t;
    }();
    return table;
}

// A workbench with a synthetic stream of 200 samples already loaded. The member order matters: wb
// is built from fakes.platform(), so fakes has to be constructed before it and destroyed after it.
struct LoopBench {
    FakePlatform fakes;
    Workbench wb{fakes.platform(), test_table(), default_pipeline_hooks()};
    TempDir dir;
    LoopBench() {
        write_synthetic_stream(dir.file("s.bin"), 200);
        prepare_synthetic_load(wb, dir.file("s.bin"), 200, 25);
        convertnow_Click_1(wb);
        run_pipeline(wb);  // the post-load change pass
    }
};

TEST(MainLoop, AfterTheLoadThePassesAreIdle) {
    LoopBench b;
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
    EXPECT_FALSE(change_test(b.wb));
    EXPECT_FALSE(loop_has_pending_work(b.wb));
    EXPECT_EQ(main_loop_pass(b.wb), PassResult::Idle);
}

TEST(MainLoop, AChangedWatchedControlRunsItsReactionOnce) {
    LoopBench b;
    // Cleared after the bench is built, so that neither its load nor an earlier test can add to
    // the count.
    reactions = 0;
    b.wb.controls.set_checked("test_watched_cb", true);
    EXPECT_TRUE(loop_has_pending_work(b.wb));
    EXPECT_EQ(main_loop_pass(b.wb), PassResult::Changed);
    EXPECT_EQ(reactions, 1);
    EXPECT_EQ(b.wb.mirrors.multi_header_desc_val, 1);
    EXPECT_EQ(main_loop_pass(b.wb), PassResult::Idle);
    EXPECT_EQ(reactions, 1);
}

TEST(MainLoop, RedrawScreenIsACounterOfChangePasses) {
    LoopBench b;
    const auto before = b.wb.loop.update_loop_value;
    b.wb.requests.redraw_screen = 3;
    // Each pass takes one off redraw_screen, so a request of 3 gives three change passes, three
    // steps of update_loop_value and then an idle pass.
    EXPECT_EQ(run_pipeline(b.wb), 3);
    EXPECT_EQ(b.wb.loop.update_loop_value - before, 3);
    EXPECT_EQ(b.wb.requests.redraw_screen, 0);
    EXPECT_EQ(main_loop_pass(b.wb), PassResult::Idle);
}

TEST(MainLoop, AKeyQueuedOutsideTheViewWaitsForThePointer) {
    LoopBench b;
    b.wb.requests.keypressed = true;
    b.wb.loop.pointer_in_view = false;
    // The pass reports Changed although it leaves the key queued, so its result alone does not
    // tell whether more work is pending.
    EXPECT_EQ(main_loop_pass(b.wb), PassResult::Changed);
    EXPECT_TRUE(b.wb.requests.keypressed);
    // It keeps the key but does not keep an idle program busy.
    EXPECT_FALSE(loop_has_pending_work(b.wb));
    b.wb.loop.pointer_in_view = true;
    EXPECT_TRUE(loop_has_pending_work(b.wb));
    main_loop_pass(b.wb);
    EXPECT_FALSE(b.wb.requests.keypressed);
}

TEST(MainLoop, RequestFlagsWithoutTheirAreaDoNotSpin) {
    LoopBench b;
    Requests& r = b.wb.requests;
    r.grab_serial_port_data = r.detected_speech_rotate = r.dolphin_animate = r.opengl_auto_stretch_x = true;
    r.which_3d_continuous_update = 2;
    r.speech_response_val = 4;
    r.top_banner_bar_counter_val = 2;
    r.main_data_array_updated = true;
    r.copying_across = true;
    // The bound is what detects spinning: a request that stayed pending or raised itself again
    // would drive the count past 3.
    EXPECT_LE(run_pipeline(b.wb), 3);
    EXPECT_FALSE(loop_has_pending_work(b.wb));
    EXPECT_FALSE(r.copying_across);
}

TEST(MainLoop, TheCloseConfirmationLeavesAtTheNextPass) {
    LoopBench b;
    b.fakes.prompts.answers.push_back(Answer::No);
    close_program_button_Click(b.wb);
    run_pipeline(b.wb);
    EXPECT_FALSE(b.wb.shell.quit_now);
    b.fakes.prompts.answers.push_back(Answer::Yes);
    close_program_button_Click(b.wb);
    // Leaving takes two steps: after this pass exit_app is set, and the next pass returns Left
    // with quit_now set and the tray icon gone.
    main_loop_pass(b.wb);
    EXPECT_TRUE(b.wb.shell.exit_app);
    EXPECT_EQ(main_loop_pass(b.wb), PassResult::Left);
    EXPECT_TRUE(b.wb.shell.quit_now);
    EXPECT_FALSE(b.fakes.tray.visible);
}

TEST(MainLoop, AnOptionThatNeedsRedecodingReloadsTheSplit) {
    LoopBench b;
    // Taken before the change, since one resync more would be explained by the change pass alone;
    // the check below asks for at least two.
    const auto loads = b.wb.loop.resync_count;
    b.wb.controls.set_checked("apply_accel_median_filter", true);
    run_pipeline(b.wb);
    EXPECT_EQ(b.wb.loop.phase, LoopPhase::Running);
    EXPECT_GT(b.wb.loop.resync_count, loads + 1);  // the post-load chain ran again
    EXPECT_EQ(b.wb.store.at(0, 0), 0);            // the median filter zeroes the first samples
    EXPECT_EQ(b.wb.store.at(0, 3), synthetic_acc_x(3));
}

TEST(Resync, SmoothingWindowIsClampedAndWrittenBack) {
    struct Case {
        const char* text;
        const char* written;
        int range;
    };
    // The window is held to 2..450: "1" and the unreadable "x" become 2, "451" and "500" become
    // 450, and "80" stays as typed.
    const Case cases[] = {{"1", "2", 2}, {"x", "2", 2}, {"451", "450", 450}, {"500", "450", 450}, {"80", "80", 80}};
    for (const Case& c : cases) {
        FakePlatform fakes;
        Workbench wb(fakes.platform(), test_table(), default_pipeline_hooks());
        wb.controls.set_text("textBox1", c.text);
        resync(wb);
        EXPECT_EQ(wb.controls.text("textBox1"), c.written) << c.text;
        EXPECT_EQ(wb.mirrors.smooth_Range, c.range) << c.text;
        // The slider is compared only where the text was clamped; for 80 this test makes no claim
        // about it.
        if (c.range != 80) {
            EXPECT_EQ(wb.controls.value("vedba_slider"), c.range) << c.text;
        }
    }
}

// Every row of the table is perturbed; after resync each mirror equals the transform of its
// control and the change test finds nothing.
TEST(Resync, EveryMirrorEqualsItsTransformAfterResync) {
    // The fixed seed gives the same 20 rounds on each run, so a failure can be repeated.
    std::mt19937 gen(4242);
    for (int round = 0; round < 20; ++round) {
        FakePlatform fakes;
        Workbench wb(fakes.platform(), test_table(), default_pipeline_hooks());
        const auto& rows = wb.controls.table().rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Written straight into the state, row by row, so a group of radio buttons can end up
            // with several on or none, which the setters might not allow.
            ControlState& s = wb.controls.state(static_cast<int>(i));
            switch (rows[i].kind) {
                case ControlKind::CheckBox:
                case ControlKind::RadioButton: s.value = static_cast<int>(gen() % 2); break;
                case ControlKind::Slider:
                    // Both ends can be drawn: with limits 0 and 100 the remainder of 101 gives 0
                    // to 100. The maximum must not lie below the minimum.
                    s.value = s.minimum + static_cast<int>(gen() % static_cast<unsigned>(s.maximum - s.minimum + 1));
                    break;
                case ControlKind::ComboBox:
                    // Draws -1 to the last index, so three items give -1 to 2 and an empty list
                    // gives only -1, no selection.
                    s.value = static_cast<int>(gen() % (s.items.size() + 1)) - 1;
                    break;
                case ControlKind::TextBox: {
                    const char* texts[] = {"", "x", "-3", "0", "7", "451", "12.5", "1e9"};
                    s.text = texts[gen() % 8];
                    break;
                }
                default: break;
            }
        }
        // Resync may rewrite a control as well as its mirror, so the loop below compares with the
        // state afterwards: "451" in textBox1 is by then "450", matching a smooth_Range of 450.
        resync(wb);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].mirror) continue;
            EXPECT_FALSE(rows[i].mirror.differs(wb.controls.state(static_cast<int>(i)), wb.mirrors)) << rows[i].name;
        }
        // Nothing but the controls may differ for this check: the window size is taken as seen.
        wb.base.window.form_size_width = wb.shell.window_width;
        wb.base.window.form_size_height = wb.shell.window_height;
        // No file is loaded in this test, so the flag is cleared by hand to leave the controls as
        // the one possible source of a change.
        wb.loop.first_load = false;
        EXPECT_FALSE(change_test(wb));
    }
}

}  // namespace
}  // namespace vekt::testing
