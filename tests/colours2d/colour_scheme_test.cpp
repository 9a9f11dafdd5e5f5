/*
 * Checks the default 2D colours, their editing through the sliders, and the trip to a CSV file and
 * back. The tests call the button handlers and file functions directly on a fresh TestBench, whose
 * workbench holds the live scheme while its fakes record balloons and messages. An answer to the
 * overwrite question must be queued before the call that asks it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/view/colour_scheme_actions.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

// Binary mode keeps line ends untranslated, so two saves can be compared byte for byte. A file
// that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Counts commas, which equals the number of values only because the last value is followed by one
// too: 113 roles times 3 colours gives 339.
int count_fields(const std::string& line) { return static_cast<int>(std::count(line.begin(), line.end(), ',')); }

// The counter is fixed at "0", so callers pass different names to avoid the overwrite question.
// ASSERT cannot be used in a function that returns a value, hence EXPECT.
std::string save_to(TestBench& t, const TempDir& dir, const std::string& name) {
    std::string path = colourscheme_file_path(dir.path().string(), name, "0");
    EXPECT_TRUE(colour_scheme_save_to(t.wb, path));
    return path;
}

TEST(ColourScheme, DefaultsMatchTheRoleTable) {
    ColourScheme2d s;
    create_2d_colourscheme_array(s);
    struct Case {
        int role, red, green, blue;
    } cases[] = {{0, 200, 0, 0}, {2, 0, 0, 200}, {18, 150, 0, 255}, {60, 0, 50, 255},
                 {69, 0, 0, 0},  {106, 160, 220, 130}, {107, 160, 20, 130}, {112, 255, 255, 255}};
    for (const Case& c : cases) {
        Rgb8 got = s.role(c.role);
        EXPECT_EQ(got.red, c.red) << c.role;
        EXPECT_EQ(got.green, c.green) << c.role;
        EXPECT_EQ(got.blue, c.blue) << c.role;
    }
    // Blue first in the array.
    EXPECT_EQ(s.colourscheme_2d_array[3 * 18], 255);
    EXPECT_EQ(colourscheme_role_name(0), "Acc X");
    EXPECT_EQ(colourscheme_role_name(106), "Turning points");
    // Role 107 has a default colour but no name, so an empty name does not mean an unused entry.
    EXPECT_EQ(colourscheme_role_name(107), "");
    EXPECT_EQ(s.colourscheme_2d_array_defaults, s.colourscheme_2d_array);
}

TEST(ColourScheme, ResetThenSaveWrites339ValuesAndLoadSaveIsByteIdentical) {
    TestBench t;
    TempDir dir;
    // Scramble, reset, save through the button.
    colourscheme_select_role(t.wb, 5);
    colourscheme_set_sliders(t.wb, 1, 2, 3);
    colourscheme_select_role(t.wb, 106);
    colourscheme_set_sliders(t.wb, 9, 8, 7);
    // Role 106 is still selected here, so the reset must also bring the slider values back to that
    // role's default.
    colour_scheme_reset_defaults_Click(t.wb);
    ASSERT_EQ(t.wb.colours2d.scheme.colourscheme_2d_array, t.wb.colours2d.scheme.colourscheme_2d_array_defaults);
    EXPECT_EQ(t.wb.colours2d.colourscheme_2d_red_val, 160);  // role 106 shown in the sliders

    std::string first = save_to(t, dir, "a");
    ASSERT_EQ(t.fakes.tray.balloons.size(), 1u);
    EXPECT_EQ(t.fakes.tray.balloons[0].text, "File(s) created");
    std::string text = slurp(first);
    EXPECT_EQ(count_fields(text), 339);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.back(), ',');

    // Change every role, then load the file back: all 113 roles return, the unnamed ones too.
    for (int r = 0; r < colourscheme_2d_array_limit; ++r) t.wb.colours2d.scheme.set_role(r, Rgb8{1, 1, 1});
    EXPECT_TRUE(colour_scheme_load_file(t.wb, first));
    EXPECT_TRUE(t.fakes.prompts.shown.empty());
    EXPECT_EQ(t.wb.colours2d.scheme.colourscheme_2d_array, t.wb.colours2d.scheme.colourscheme_2d_array_defaults);
    std::string second = save_to(t, dir, "b");
    EXPECT_EQ(slurp(second), text);
}

TEST(ColourScheme, SaveButtonNamesFileAsksBeforeOverwriteAndStepsCounter) {
    TestBench t;
    TempDir dir;
    const bool have_boxes = t.wb.controls.index_of("textBox3") >= 0 && t.wb.controls.index_of("split_filename") >= 0 &&
                            t.wb.controls.index_of("split_counter") >= 0;
    if (!have_boxes) GTEST_SKIP() << "the output-folder boxes are not in this window";
    t.wb.controls.set_text("textBox3", dir.path().string());
    t.wb.controls.set_text("split_filename", "../evil/name");
    t.wb.controls.set_text("split_counter", "4");
    std::string p = colour_scheme_save_Click(t.wb);
    // Slashes become underscores while dots stay: "../evil/name" turns into ".._evil_name" and the
    // file lands in the chosen folder.
    EXPECT_EQ(p, (dir.path() / "colourscheme_2Dgraph_.._evil_name_data_4.csv").string());
    EXPECT_EQ(t.wb.controls.text("split_counter"), "5");
    // Putting the counter back to 4 aims the second save at the file just written, which brings up
    // the question. No then gives an empty path.
    t.wb.controls.set_text("split_counter", "4");
    t.fakes.prompts.answers.push_back(Answer::No);
    EXPECT_EQ(colour_scheme_save_Click(t.wb), "");
    EXPECT_EQ(t.fakes.prompts.last_text(), "Overwrite existing frequency file? (" + p + ", csv)");
}

TEST(ColourScheme, ExistingFileIsReplacedOnlyAfterYes) {
    TestBench t;
    TempDir dir;
    std::string p = dir.file("s.csv");
    spit(p, "old");
    t.fakes.prompts.answers.push_back(Answer::No);
    EXPECT_FALSE(colour_scheme_save_to(t.wb, p));
    // The old bytes survive only if the question comes before the file is opened for writing,
    // which would truncate it.
    EXPECT_EQ(slurp(p), "old");
    EXPECT_EQ(t.fakes.prompts.last_text(), "Overwrite existing frequency file? (" + p + ", csv)");
    t.fakes.prompts.answers.push_back(Answer::Yes);
    EXPECT_TRUE(colour_scheme_save_to(t.wb, p));
    EXPECT_EQ(count_fields(slurp(p)), 339);
}

// Two dots climb a folder only as a whole path component; with the slashes replaced they are part
// of one longer file name.
TEST(ColourScheme, FileNameCannotLeaveTheFolder) {
    EXPECT_EQ(colourscheme_file_path("/out", "a/../../b", "3"), "/out/colourscheme_2Dgraph_a_.._.._b_data_3.csv");
    EXPECT_EQ(colourscheme_file_path("/out", "..", "x"), "/out/colourscheme_2Dgraph_.._data_x.csv");
}

TEST(ColourScheme, BadFilesGiveAMessageAndKeepTheRest) {
    TestBench t;
    TempDir dir;
    struct Case {
        const char* name;
        // Not a plain C string, because the binary case holds a zero byte that would end it early.
        std::string text;
        int expect_first_blue;  // entry 0 after the load
    } cases[] = {
        {"short", "9,8,7,", 9},
        {"empty", "", 0},
        {"words", "x,y,z," + std::string(1000, 'q'), 0},
        {"out of range", "300,-1,5,", 0},
        {"binary", std::string("\x01\x02\x00\xff,12", 6), 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, where entry 0 is 0 because role 0 has no blue. The 9
        // after "short" therefore comes from the file: values read before it ran out are kept
        // although the load returns false.
        create_2d_colourscheme_array(t.wb.colours2d.scheme);
        t.fakes.prompts.shown.clear();
        std::string p = dir.file(std::string(c.name) + ".csv");
        spit(p, c.text);
        EXPECT_FALSE(colour_scheme_load_file(t.wb, p)) << c.name;
        ASSERT_EQ(t.fakes.prompts.shown.size(), 1u) << c.name;
        EXPECT_EQ(t.wb.colours2d.scheme.colourscheme_2d_array[0], c.expect_first_blue) << c.name;
        // Roles beyond the file's values keep their colours.
        EXPECT_EQ(t.wb.colours2d.scheme.role(112).red, 255) << c.name;
    }
    // A missing file and an oversized one.
    t.fakes.prompts.shown.clear();
    EXPECT_FALSE(colour_scheme_load_file(t.wb, dir.file("missing.csv")));
    spit(dir.file("big.csv"), std::string(200000, '1'));
    EXPECT_FALSE(colour_scheme_load_file(t.wb, dir.file("big.csv")));
    EXPECT_EQ(t.fakes.prompts.shown.size(), 2u);
}

TEST(ColourScheme, CancelledLoadChangesNothing) {
    TestBench t;
    // A copy, so the comparison after the click would show a change in the live array.
    auto before = t.wb.colours2d.scheme.colourscheme_2d_array;
    colour_scheme_load_Click(t.wb);
    EXPECT_EQ(t.wb.colours2d.scheme.colourscheme_2d_array, before);
    EXPECT_TRUE(t.fakes.prompts.shown.empty());
}

}  // namespace
}  // namespace vekt
