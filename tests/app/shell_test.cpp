/*
 * Checks the window shell's behaviour without opening a real window: closing, opacity and line
 * thickness, hiding and revealing, full view, help pictures, the working directory, start pages,
 * handler wiring, load geometry, the render interval and the splash. Tests that need a workbench
 * build a fresh `TestBench`, put text or flags into its controls and shell state, call a handler
 * directly and read the result back from the same state. Message boxes, the file dialog and the
 * tray are fakes: answers and choices are queued before the handler runs, and what it showed is
 * recorded for inspection afterwards. The rendering interval and splash timing are plain
 * computations, tested without a workbench.
 */
#include <gtest/gtest.h>

#include "app/shell/assembly.h"
#include "app/shell/shell.h"
#include "app/common/control_areas.h"
#include "app/shell/splash_state.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TestBench;

TEST(CloseRequest, EndsAtOnceWithoutALoadedFile) {
    TestBench t;
    close_program_button_Click(t.wb);
    EXPECT_TRUE(t.wb.shell.quit_now);
    EXPECT_TRUE(t.fakes.prompts.shown.empty());
}

// With `in_analyis_mode` set, closing goes through a question instead of ending at once. The
// answer ends up in the `close_app_cb` box, while `quit_now` stays false even for Yes, so code
// that waits for the exit must not look at `quit_now` alone on this path.
TEST(CloseRequest, AsksAndFollowsTheAnswer) {
    for (Answer a : {Answer::Yes, Answer::No}) {
        TestBench t;
        t.wb.shell.in_analyis_mode = true;
        // Switched on beforehand so that the later check shows the close request turning it off,
        // whichever answer is given.
        t.wb.controls.set_checked("opengl_autospin", true);
        t.fakes.prompts.answers.push_back(a);
        close_program_button_Click(t.wb);
        // Must stop the test on failure, since the next lines index the first prompt.
        ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
        EXPECT_EQ(t.fakes.prompts.shown[0].text, "Are you sure that you would like to close the program?");
        EXPECT_EQ(t.fakes.prompts.shown[0].caption, "Application exit?");
        EXPECT_TRUE(t.fakes.prompts.shown[0].question);
        EXPECT_EQ(t.wb.controls.checked("close_app_cb"), a == Answer::Yes);
        EXPECT_FALSE(t.wb.controls.checked("opengl_autospin"));
        EXPECT_FALSE(t.wb.shell.quit_now);
    }
}

TEST(WindowChrome, TransparencyAndThicknessClampTheirText) {
    struct Case {
        const char* text;
        const char* shown;
        double opacity;
    };
    // The box holds a percentage of transparency, limited to 0 to 60, and opacity is 1 minus that
    // share: "75" is cut to 60 and gives 0.40, "30" is kept and gives 0.70. Text that is no number
    // counts as 0, hence fully opaque. The upper limit keeps the window from fading out of sight.
    for (Case c : {Case{"75", "60", 0.40}, Case{"abc", "0", 1.0}, Case{"-5", "0", 1.0}, Case{"30", "30", 0.70}}) {
        TestBench t;
        t.wb.controls.set_text("form_transparency", c.text);
        form_transparency_TextChanged(t.wb);
        EXPECT_EQ(t.wb.controls.text("form_transparency"), c.shown) << c.text;
        EXPECT_DOUBLE_EQ(t.wb.shell.window_opacity, c.opacity) << c.text;
    }
    struct Thick {
        const char* text;
        int value;
    };
    // The lower bound is 1, and unreadable text falls back to it too. The corrected value is
    // written back to the box, so box and `thickness_value` agree after each change.
    for (Thick c : {Thick{"0", 1}, Thick{"x", 1}, Thick{"12", 12}}) {
        TestBench t;
        t.wb.controls.set_text("line_thickness_tb", c.text);
        line_thickness_tb_TextChanged(t.wb);
        EXPECT_EQ(t.wb.shell.thickness_value, c.value) << c.text;
        EXPECT_EQ(t.wb.controls.text("line_thickness_tb"), std::to_string(c.value));
        EXPECT_EQ(t.wb.requests.redraw_screen, 1);
    }
}

TEST(HideAndReveal, HidesToTheTrayOrRefusesWithoutOne) {
    TestBench t;
    // Set first so that the check below proves that hiding also stops the 3D rendering.
    t.wb.shell.render3d = true;
    shrink_form_Click(t.wb);
    EXPECT_TRUE(t.wb.shell.window_hidden);
    EXPECT_FALSE(t.wb.shell.render3d);
    ASSERT_EQ(t.fakes.tray.balloons.size(), 1u);
    EXPECT_EQ(t.fakes.tray.balloons[0].title, "------------------");
    EXPECT_EQ(t.fakes.tray.balloons[0].text, "Double click the system tray icon to restore main control panel");
    EXPECT_EQ(t.fakes.tray.balloons[0].ms, 3000);
    notifyIcon1_MouseDoubleClick(t.wb);
    EXPECT_FALSE(t.wb.shell.window_hidden);

    // No tray: hiding would leave nothing to restore the window from.
    TestBench u;
    u.fakes.tray.has_tray = false;
    shrink_form_Click(u.wb);
    EXPECT_FALSE(u.wb.shell.window_hidden);
    ASSERT_EQ(u.fakes.prompts.shown.size(), 1u);
    EXPECT_EQ(u.fakes.prompts.last_text(), no_tray_text);
}

TEST(HideAndReveal, RevealSizesTheWindowForTheView) {
    struct Case {
        bool view;
        int w, h;
        int width, height;
    };
    // With the view off, the window takes its minimum of 1150 by 247 whatever the view's size.
    // With it on, the size is the view's plus 40 across and 260 down, but not below the minimum:
    // 1500 by 600 gives 1540 by 860, while a width of 1000 would give 1040 and is raised to 1150.
    for (Case c : {Case{false, 1500, 600, 1150, 247}, Case{true, 1000, 600, 1150, 860},
                   Case{true, 1500, 600, 1540, 860}}) {
        TestBench t;
        t.wb.shell.render3d = c.view;
        // The screen-derived display boxes play no part: only the shown view's size does.
        t.wb.controls.set_text("width_textbox", "3000");
        t.wb.controls.set_text("height_textbox", "3000");
        t.wb.vis.opengl_3d_width_val = c.w;
        t.wb.vis.opengl_3d_height_val = c.h;
        t.wb.controls.set_visible("reveal_form", true);
        reveal_form_Click(t.wb);
        EXPECT_EQ(t.wb.shell.window_width, c.width);
        EXPECT_EQ(t.wb.shell.window_height, c.height);
        EXPECT_EQ(t.wb.shell.min_width, 1150);
        EXPECT_EQ(t.wb.shell.min_height, 247);
        EXPECT_FALSE(t.wb.controls.visible("reveal_form"));
    }
}

// Entering adds 216 to the window height (900 to 1116) and moves the cover from 212 up to 2;
// leaving has to undo exactly that. An unequal pair would drift with each round, which the ten
// extra rounds make visible.
TEST(FullView, RepeatedTogglesNeverChangeTheWindowSize) {
    TestBench t;
    t.wb.shell.window_height = 900;
    t.wb.shell.cover_height = 640;
    enter_full_view(t.wb);
    EXPECT_EQ(t.wb.shell.window_height, 1116);
    EXPECT_EQ(t.wb.shell.cover_y, 2);
    EXPECT_FALSE(t.wb.controls.visible("close_program_button"));
    for (int i = 0; i < 10; ++i) {
        leave_full_view(t.wb);
        enter_full_view(t.wb);
    }
    // The loop ends in full view, so one more leave is needed before comparing with the starting
    // sizes.
    leave_full_view(t.wb);
    EXPECT_EQ(t.wb.shell.window_height, 900);
    EXPECT_EQ(t.wb.shell.cover_height, 640);
    EXPECT_EQ(t.wb.shell.cover_y, 212);
    EXPECT_TRUE(t.wb.controls.visible("close_program_button"));
    EXPECT_TRUE(t.wb.controls.visible("stay_on_top"));
}

TEST(HelpWindows, MissingPictureIsReportedAndTheProgramGoesOn) {
    TestBench t;
    // The predicate stands in for the check that a file exists. Two of the five bookmark pictures
    // are reported absent, so 3 are loaded, yet the user sees a single message, not one per
    // picture.
    int n = load_help_pictures(t.wb, bookmark_help(), [](const std::string& name) {
        return name != "bookmark_help2.bmp" && name != "bookmark_help4.bmp";
    });
    EXPECT_EQ(n, 3);
    ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
    EXPECT_EQ(t.fakes.prompts.last_text(),
              "Please copy across all VEKT files to the folder, or uninstall and reinstall VEKT");
    EXPECT_FALSE(t.wb.shell.exit_app);
    EXPECT_FALSE(t.wb.shell.quit_now);
    button2_Click(t.wb);
    EXPECT_EQ(t.wb.shell.help_requested, 3);
    EXPECT_FALSE(t.wb.shell.keep_on_top);
    EXPECT_EQ(expression_builder_help().pictures.size(), 2u);
    EXPECT_EQ(bookmark_help().pictures.size(), 5u);
}

TEST(WorkingDirectory, ChosenFolderGoesIntoEveryDirectoryBox) {
    TestBench t;
    // Queues the dialog's answer; the second bench below queues none, which plays the cancelled
    // dialog.
    t.fakes.files.choices.push_back(FileChoice{true, "/data/seal", 0});
    t.wb.controls.set_text("textBox3", "Directory");
    set_working_dir_button_Click(t.wb);
    EXPECT_TRUE(t.wb.shell.directory_set);
    EXPECT_EQ(t.wb.shell.working_directory, "/data/seal");
    EXPECT_EQ(t.wb.controls.text("textBox3"), "/data/seal");
    EXPECT_EQ(t.wb.controls.text("merge_file_set_working_directory_tb"), "/data/seal");
    EXPECT_EQ(t.wb.controls.text("merge_csv_files_working_directory_tb"), "/data/seal");
    EXPECT_TRUE(t.wb.shell.working_directory_button_lime);
    // A cancelled dialog changes no box but still counts as set.
    TestBench u;
    set_working_directory_button_Click(u.wb);
    EXPECT_TRUE(u.wb.shell.directory_set);
    EXPECT_EQ(u.wb.controls.text("textBox3"), "Directory");
}

TEST(StartPages, SwitchingRules) {
    TestBench t;
    // While data is being analysed, picking start page 0 is turned into page 1.
    t.wb.base.store.analysing_data = true;
    tabControl14_SelectedIndexChanged(t.wb, 0);
    EXPECT_EQ(t.wb.shell.start_page_index, 1);
    t.wb.shell.start_pages_visible = false;
    tabControl2_SelectedIndexChanged(t.wb, 4);
    EXPECT_TRUE(t.wb.shell.start_pages_visible);
    EXPECT_EQ(t.wb.shell.start_page_index, 1);
    return_to_main_app(t.wb);
    EXPECT_FALSE(t.wb.shell.start_pages_visible);
    // Compared by page title, so reordering the pages does not break the check as long as the
    // index still leads to "What to save".
    EXPECT_EQ(input_output_pages()[static_cast<std::size_t>(t.wb.shell.io_page_index)], "What to save");
}

TEST(ShellHandlers, AttachedToControlsOtherAreasDeclare) {
    ControlTable table;
    table.add(button("set_working_directory_button", "Set working directory", "Load a data file"));
    table.add(button("bookmark_help_button", "Help", "Unused", false));
    table.add(button("reset_load_file_button", "Load new file", "File select/Load"));
    attach_shell_handlers(table);
    EXPECT_TRUE(table.at("set_working_directory_button").on_click);
    EXPECT_TRUE(table.at("reset_load_file_button").on_click);
    EXPECT_TRUE(table.at("bookmark_help_button").on_click);
    EXPECT_TRUE(main_window_controls().at("close_program_button").on_click);
    // A control the shell wires that no area declares is a programming error, never skipped.
    ControlTable missing;
    missing.add(button("set_working_directory_button", "Set working directory", "Load a data file"));
    EXPECT_THROW(attach_shell_handlers(missing), std::logic_error);
}

TEST(LoadGeometry, LimitsWidenWhenALoadStarts) {
    TestBench t;
    start_load_window_geometry(t.wb);
    EXPECT_EQ(t.wb.shell.max_width, 8000);
    EXPECT_EQ(t.wb.shell.max_height, 8000);
    EXPECT_EQ(t.wb.shell.min_width, 1150);
    EXPECT_EQ(t.wb.shell.window_height, 247);
}

// Whole values from 5 to 1000 are accepted, both ends included. Anything else gives the default of
// 50 and is not clamped to the nearest limit: "4" becomes 50, not 5.
TEST(Timers, RenderIntervalFromItsBox) {
    EXPECT_EQ(render_interval_ms("30"), 30);
    EXPECT_EQ(render_interval_ms("5"), 5);
    EXPECT_EQ(render_interval_ms("1000"), 1000);
    EXPECT_EQ(render_interval_ms("4"), 50);
    EXPECT_EQ(render_interval_ms("1001"), 50);
    EXPECT_EQ(render_interval_ms("fast"), 50);
}

TEST(Splash, ThirtyTicksThenAHundredFadingTicks) {
    SplashState s;
    int ticks = 0;
    std::vector<double> shown;
    SplashState::Step step;
    // The cap of 1000 ends the loop should `close` never come. Ticks 0 to 29 are the opaque wait;
    // ticks 30 to 129 give the 100 opacities collected here, from 1.0 down to 0.01, and the last
    // of them also asks to close, making 130 in all.
    do {
        step = s.tick();
        EXPECT_EQ(step.load_picture, ticks == 0);
        if (ticks >= 30) shown.push_back(step.opacity);
        ++ticks;
    } while (!step.close && ticks < 1000);
    EXPECT_EQ(ticks, 130);
    ASSERT_EQ(shown.size(), 100u);
    EXPECT_DOUBLE_EQ(shown.front(), 1.0);
    EXPECT_NEAR(shown.back(), 0.01, 1e-9);
    EXPECT_EQ(step.interval_ms, 10);
}

}  // namespace
}  // namespace vekt
