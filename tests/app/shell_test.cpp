#include <gtest/gtest.h>

#include "app/shell.h"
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

TEST(CloseRequest, AsksAndFollowsTheAnswer) {
    for (Answer a : {Answer::Yes, Answer::No}) {
        TestBench t;
        t.wb.shell.in_analyis_mode = true;
        t.wb.controls.set_checked("opengl_autospin", true);
        t.fakes.prompts.answers.push_back(a);
        close_program_button_Click(t.wb);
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
    for (Thick c : {Thick{"0", 1}, Thick{"x", 1}, Thick{"12", 12}}) {
        TestBench t;
        t.wb.controls.set_text("line_thickness_tb", c.text);
        line_thickness_tb_TextChanged(t.wb);
        EXPECT_EQ(t.wb.shell.thickness_value, c.value) << c.text;
        EXPECT_EQ(t.wb.controls.text("line_thickness_tb"), std::to_string(c.value));
        EXPECT_EQ(t.wb.requests.redraw_screen, 1);
    }
}

}  // namespace
}  // namespace vekt
