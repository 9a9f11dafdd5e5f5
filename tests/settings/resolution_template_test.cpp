/*
 * Checks that view size, window maxima and console flag survive the trip between the controls and
 * resolution.ini. The tests point a workbench's ini folder at a temporary directory, call the load
 * or save handler directly, then inspect the text boxes, the debug_console box, the file's bytes
 * or the recorded prompts. Screen limits have to be set before a load, because the view size is
 * clamped to them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/shell/resolution_template.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

class ResolutionTemplate : public ::testing::Test {
protected:
    TempDir dir;
    TestBench t;
    void SetUp() override {
        t.wb.base.window.ini_newDir = dir.path().string();
        t.wb.shell.windows_max_horiz_res = 1900;
        t.wb.shell.windows_max_vert_res = 990;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // loader opens it. Binary mode keeps the line endings exactly as the test spells them.
    void write(const std::string& text) { std::ofstream(dir.file("resolution.ini"), std::ios::binary) << text; }
    std::string read() {
        std::ifstream f(dir.file("resolution.ini"), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::vector<std::string> boxes() {
        return {t.wb.controls.text("width_textbox"), t.wb.controls.text("height_textbox"),
                t.wb.controls.text("main_form_max_width_tb"), t.wb.controls.text("main_form_max_height_tb")};
    }
};

TEST_F(ResolutionTemplate, ReadsFiveLinesClampingTheViewToTheScreen) {
    struct Case {
        const char* file;
        std::vector<std::string> boxes;
        bool console;
    };
    // The console flag is judged apart from the boxes: the row starting with 0 still ticks it from
    // its fifth line, while garbage and empty text clear it.
    const Case cases[] = {
        {"1200\r\n700\r\n1300\r\n800\r\n1\r\n", {"1200", "700", "1300", "800"}, true},
        {"1200\n700\n1300\n800\n0\n", {"1200", "700", "1300", "800"}, false},
        // The view never exceeds the screen limits; the window maxima are taken as written.
        {"4000\r\n3000\r\n5000\r\n6000\r\n0\r\n", {"1900", "990", "5000", "6000"}, false},
        // A first value of 0 or an unreadable file leaves the boxes alone.
        {"0\r\n700\r\n1300\r\n800\r\n1\r\n", {"50", "50", "50", "50"}, true},
        {"garbage", {"50", "50", "50", "50"}, false},
        {"", {"50", "50", "50", "50"}, false},
    };
    for (const Case& c : cases) {
        // A new bench per row restores the boxes to 50; sharing one would let an earlier row's
        // sizes show up in the rows that expect no change.
        TestBench fresh;
        fresh.wb.base.window.ini_newDir = dir.path().string();
        fresh.wb.shell.windows_max_horiz_res = 1900;
        fresh.wb.shell.windows_max_vert_res = 990;
        // Starting from the opposite state means the row passes only if the load itself sets the
        // box.
        fresh.wb.controls.set_checked("debug_console", !c.console);
        write(c.file);
        check_for_resolution_file(fresh.wb);
        std::vector<std::string> got = {fresh.wb.controls.text("width_textbox"), fresh.wb.controls.text("height_textbox"),
                                        fresh.wb.controls.text("main_form_max_width_tb"),
                                        fresh.wb.controls.text("main_form_max_height_tb")};
        EXPECT_EQ(got, c.boxes) << c.file;
        EXPECT_EQ(fresh.wb.controls.checked("debug_console"), c.console) << c.file;
    }
}

TEST_F(ResolutionTemplate, MissingFileKeepsTheBoxesAndClearsTheConsole) {
    t.wb.controls.set_checked("debug_console", true);
    check_for_resolution_file(t.wb);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"50", "50", "50", "50"}));
    EXPECT_FALSE(t.wb.controls.checked("debug_console"));
    EXPECT_TRUE(t.fakes.prompts.shown.empty());
}

TEST_F(ResolutionTemplate, StoreWritesFiveLinesThatReadBack) {
    t.wb.controls.set_text("width_textbox", "1024");
    t.wb.controls.set_text("height_textbox", "768");
    t.wb.controls.set_text("main_form_max_width_tb", "1200");
    // Text that is not a number is stored as 0, the fourth line expected below.
    t.wb.controls.set_text("main_form_max_height_tb", "x");
    t.wb.controls.set_checked("debug_console", true);
    save_resolution_template_button_Click(t.wb);
    EXPECT_EQ(read(), "1024\r\n768\r\n1200\r\n0\r\n1\r\n");
    TestBench u;
    u.wb.base.window.ini_newDir = dir.path().string();
    u.wb.shell.windows_max_horiz_res = 1900;
    u.wb.shell.windows_max_vert_res = 990;
    check_for_resolution_file(u.wb);
    EXPECT_EQ(u.wb.controls.text("width_textbox"), "1024");
    EXPECT_TRUE(u.wb.controls.checked("debug_console"));
}

TEST_F(ResolutionTemplate, UnwritableFolderIsReported) {
    // The folder setting names a regular file, so resolution.ini cannot be created beneath it.
    t.wb.base.window.ini_newDir = dir.file("afile");
    std::ofstream(dir.file("afile")) << "x";
    save_resolution_template_button_Click(t.wb);
    // Stops the test here if nothing was shown, before the last prompt is read.
    ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
    EXPECT_NE(t.fakes.prompts.last_text().find("resolution.ini"), std::string::npos);
}

}  // namespace
}  // namespace vekt
