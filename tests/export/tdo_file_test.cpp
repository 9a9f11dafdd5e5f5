// The time/date/offsets file: its lines as laid out, what a short or damaged file restores, and
// the file written with "Export Time/Date/Offsets (.tdo) file" and read back with "Load TDO file"
// on a loaded logger file, with the clip correction and the whole-file magnetometer offsets it
// brings to every split.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/load/time_base.h"
#include "export/audio_trigger_file.h"
#include "export/tdo_file.h"
#include "store/channel_table.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Binary mode keeps every "\r\n" exactly as the test spells it; text mode on Windows would turn
// "\n" into "\r\n" and so double the carriage returns.
void write_all(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Lines 1 to 13 of a file with no calibration beyond the offsets `mag` (line 3).
std::string head_lines(const std::string& mag = "0, 0, 0") {
    return "0, 0, 0\r\n"
           "3, 0, 0, 0, 0, 0, 0, 0\r\n"
           "0, 0, 0, " + mag + ", 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
           "0, 0, 0\r\n0, 0, 0\r\n0, 0, 0, 0\r\n0\r\n0, 0, 0, 0\r\n"
           "0\r\n"
           "-1,-1,-1,1,1,0,0,0,0,0,0,0,0\r\n"
           "1,1,1\r\n1,0\r\n30\r\n";
}

// Lines 15 to 21 with the mean field `field` and no time-correction points.
std::string tail_lines(const std::string& field = "0.5") {
    return "0\r\n\r\n0,0\r\n0\r\n" + field + "\r\n0\r\n0\r\n";
}

TEST(TdoFileLayout, LinesCarryTheirSeparatorsDigitsAndLineEnds) {
    TdoFile f;
    f.date = {3, 7, 2016};
    f.mode = 1;
    f.time = {9, 5, 0};
    f.white_line = 12000;
    f.white_line_day = 3;
    f.white_line_month = 7;
    f.white_line_year = 2016;
    f.acc_offset = {1.0 / 3.0, -0.05, 0};
    f.mag_offset = {120, -40, 7};
    f.speed_mag_offset = {1, 2, 3};
    f.ellipsoid_max = {1.0 / 3.0, 2, 0};
    f.ellipsoid_ratio_xy = 1.25;
    f.ellipsoid_ratio_xy_bool = true;
    f.time_difference_in_seconds = -3600;
    // Angles are stored as whole multiples of 1/4096: 90.5 * 4096 = 370688, while -0.00001 * 4096
    // is about -0.04 and is written as plain 0, without a minus sign. This is the one numeric
    // field here that does not survive the round trip exactly.
    f.rotate = {90.5, -0.00001, 0};
    f.rotate_whole = true;
    f.heading_correction = 1.0 / 3.0;
    f.compass_neg = {-1, -1, -1, 1, 1};
    f.axis_choice = {0, 1, 2, 3, 4};
    f.pitch_invert = true;
    f.compass_offset = 12.5;
    f.acc_scale = {1, 2, 0.5};
    f.has_mag_offsets = true;
    f.mag_offsets = {{0, 0.5, -0.25, 0}, {1000, 1, 0, 0.125}};
    // The text has to fit on one line of the file, so each of the two line-break characters
    // becomes a dot. The length stays 3 + 2 + 5 = 10, which is the number written on the line
    // before it.
    f.info = "two\r\nlines";
    f.pressure_subtract = 1.013;
    f.magnetic_vec_sum_mean = 0.45;
    f.time_date_offsets_applied = true;
    f.full_timing_correction = true;
    f.points = {{12000, 3, 7, 2016, 9, 5, 0}};
    f.extrapolate_forward = true;
    const std::string expected =
        "3, 7, 2016\r\n"
        "1, 9, 5, 0, 12000, 3, 7, 2016\r\n"
        "0.3333333333333333, -0.05, 0, 120, -40, 7, 1, 2, 3, 0, 0, 0, 0, 0, 0\r\n"
        "0.3333333333333333, 2, 0\r\n"
        "0, 0, 0\r\n"
        "1.25, 0, 1, 0\r\n"
        "-3600\r\n"
        "370688, 0, 0, 1\r\n"
        "0.3333333333333333\r\n"
        "-1,-1,-1,1,1,0,1,2,3,4,1,12.5,0\r\n"
        "1,2,0.5\r\n"
        "1,0\r\n"
        "30\r\n"
        "1,2,0,0.5,-0.25,0,1000,1,0,0.125,0\r\n"
        "10\r\n"
        "two..lines\r\n"
        "0,0\r\n"
        "1.013\r\n"
        "0.45\r\n"
        "1\r\n"
        "1\r\n"
        "1\r\n"
        "12000,3,7,2016,9,5,0\r\n"
        "0,1\r\n";
    EXPECT_EQ(format_tdo(f), expected);
    // Reading gives back every value (the rotation to 1/4096, the text with its dots).
    const TdoRead r = parse_tdo(expected);
    EXPECT_TRUE(r.problem.empty()) << r.problem;
    EXPECT_TRUE(r.points_complete);
    EXPECT_EQ(r.lines, 24);
    // The comparison is made on the written text, not on the struct, because the small second
    // angle and the line break in the info text were already changed by the first write. A second
    // write must change nothing more.
    EXPECT_EQ(format_tdo(r.file), expected);
    EXPECT_EQ(r.file.rotate[0], 370688.0 / 4096.0);
    // Values the line's digits cannot hold are written with the digits they need, so they read
    // back as themselves.
    EXPECT_EQ(r.file.acc_offset[0], 1.0 / 3.0);
    EXPECT_EQ(r.file.ellipsoid_max[0], 1.0 / 3.0);
    EXPECT_EQ(r.file.heading_correction, 1.0 / 3.0);
    EXPECT_EQ(r.file.info, "two..lines");
}

TEST(TdoFileLayout, ShortOrDamagedFilesGiveWhatComesBeforeTheFault) {
    // The list line reads: flag 1, count 2, then four values for each entry (sample, x, y, z),
    // then a closing 0. The whole text has 13 + 1 + 7 = 21 lines, the number the undamaged cases
    // expect.
    const std::string whole = head_lines() + "1,2,0,0.5,-0.25,0,1000,1,0,0.125,0\r\n" + tail_lines();
    auto without_from = [&](int line) {  // the first line-1 lines
        std::size_t at = 0;
        for (int k = 1; k < line; ++k) at = whole.find("\r\n", at) + 2;
        return whole.substr(0, at);
    };
    // The old line's own "\r\n" is kept, because the tail is taken from that ending onwards. The
    // new text is therefore given without a line end, and all other lines keep their numbers.
    auto replace_line = [&](int line, const std::string& text) {
        const std::string head = without_from(line);
        const std::size_t end = whole.find("\r\n", head.size());
        return head + text + whole.substr(end);
    };
    // `lines` counts the lines read in full before reading stopped. `problem` says whether a
    // message is expected; a file that merely ends early at a line boundary is accepted without
    // one.
    struct Case {
        const char* what;
        std::string text;
        int lines;
        bool problem;
    };
    const Case cases[] = {
        {"whole", whole, 21, false},
        {"ends after line 3", without_from(4), 3, false},
        {"last line without its ending", whole.substr(0, whole.size() - 2), 21, false},
        {"empty", "", 0, false},
        {"a word among the offsets", replace_line(3, "0, 0, 0, 12x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"), 2, true},
        {"a missing field", replace_line(5, "0, 0"), 4, true},
        {"a flag that is 2", replace_line(6, "0, 0, 2, 0"), 5, true},
        {"a mode outside 0 to 3", replace_line(2, "7, 0, 0, 0, 0, 0, 0, 0"), 1, true},
        {"an offset list shorter than its count", replace_line(14, "1,3,0,0.5,-0.25,0,1000,1,0,0.125,0"), 13, true},
        {"an offset list without its closing 0", replace_line(14, "1,1,0,0.5,-0.25,0"), 13, true},
        {"a number too large for its place", replace_line(13, "99999999999"), 12, true},
        {"a mean that is no number", replace_line(19, "nan"), 18, true},
    };
    for (const Case& c : cases) {
        const TdoRead r = parse_tdo(c.text);
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(!r.problem.empty(), c.problem) << c.what << ": " << r.problem;
        if (c.problem) {
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the number of the faulty line, which is one past the last good line.
            EXPECT_EQ(r.problem.rfind("line " + std::to_string(c.lines + 1) + ":", 0), 0u) << c.what;
        }
    }
    // Points: all of them with their closing line, or none.
    const std::string points_head = without_from(21) + "1\r\n2\r\n100,1,1,2020,0,0,0\r\n200,1,1,2020,0,0,10\r\n";
    EXPECT_TRUE(parse_tdo(points_head + "1,0\r\n").points_complete);
    EXPECT_EQ(parse_tdo(points_head + "1,0\r\n").file.points.size(), 2u);
    // Both point lines are well formed here and only the closing line is missing. The reader must
    // still drop the points, so that a cut file never yields a partial correction.
    const TdoRead cut = parse_tdo(points_head);
    EXPECT_FALSE(cut.points_complete);
    EXPECT_TRUE(cut.file.points.empty());
}

TEST(TdoFileLayout, TimePointLabel) {
    // The sample number is written without padding, then day, month and year in that order, with
    // two digits for each part of the date and time except the year.
    EXPECT_EQ(time_point_label({12000, 3, 7, 2016, 9, 5, 0}), "12000 03/07/2016 09:05:00");
    EXPECT_EQ(time_point_label({0, 31, 12, 2020, 23, 59, 59}), "0 31/12/2020 23:59:59");
}

// ---- On a loaded logger file ------------------------------------------------------------------

class TdoOnLoadedFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = write_sector_file(dir, "logger", 60);  // 3240 samples
        choose_and_load(b, path, "1000");
        // These three boxes make up the output name: folder, base name and counter give
        // "seal_tdo_4.tdo". The tests rely on the counter starting at 4.
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "seal");
        wb.controls.set_text("split_counter", "4");
    }
    // "Load TDO file" with the file chosen in its dialog, then the main loop serves the reload.
    void load_tdo(const std::string& file) {
        ASSERT_TRUE(wb.controls.enabled("load_tdo_data_button"));
        // The file choice is queued before the click because the click opens the dialog that takes
        // it. An ASSERT that fails in this helper leaves only the helper, and the calling test
        // goes on.
        b.fakes.files.choices.push_back({true, file, 0});
        wb.controls.table().at("load_tdo_data_button").on_click(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    }
    std::string press_export() {
        // The returned path always carries the number 4, whatever the counter box says. A
        // successful export moves the counter to 5, so a test that exports again and uses this
        // path must set the box back to 4 first.
        wb.controls.table().at("tdo_export_file").on_click(wb);
        return dir.file("seal_tdo_4.tdo");
    }
    // Copies three neighbouring channels, x, y and z from `first` on, with target_events values
    // each. Because these are copies and not pointers into the store, a test can hold them across
    // a reload or a change of split and compare afterwards.
    std::array<std::vector<std::int32_t>, 3> channels(int first) const {
        std::array<std::vector<std::int32_t>, 3> out;
        for (int a = 0; a < 3; ++a)
            out[static_cast<std::size_t>(a)].assign(wb.store.channel(first + a), wb.store.channel(first + a) + wb.store.target_events);
        return out;
    }

    // Members are built in this order and destroyed in reverse: the folder outlives the bench that
    // works on files in it, and `b` must exist before the reference `wb` is bound to it.
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    std::string path;
};

TEST_F(TdoOnLoadedFile, WrittenAndReadBackEveryBoxAndValueIsRestored) {
    {
        // A bench with no file loaded shows the button disabled; load_tdo() asserts the opposite
        // once the fixture has loaded a recording.
        TestBench fresh;
        EXPECT_FALSE(fresh.wb.controls.enabled("load_tdo_data_button"));
    }
    auto& c = wb.controls;
    // What the user sets up.
    const std::vector<std::pair<std::string, std::string>> boxes = {
        {"day_offset", "3"}, {"month_offset", "7"}, {"year_offset", "2016"}, {"hour_offset", "9"},
        {"minute_offset", "5"}, {"second_offset", "0"}, {"acc_cor_x", "0.1"}, {"acc_cor_y", "-0.05"},
        {"acc_cor_z", "0.3"}, {"geomag_offset_x_tb", "120"}, {"geomag_offset_y_tb", "-40"},
        {"geomag_offset_z_tb", "7"}, {"geomag_spd_offset_x_tb", "1"}, {"geomag_spd_offset_y_tb", "2"},
        {"geomag_spd_offset_z_tb", "3"}, {"acc_scale_x_tb", "1"}, {"acc_scale_y_tb", "2"},
        {"acc_scale_z_tb", "0.5"}, {"orientation_scene_QM_compass_offset_tb", "12.5"},
        {"pressure_subtract_tb", "0.25"}};
    for (const auto& [name, text] : boxes) c.set_text(name, text);
    c.table().at("Compass_offset_set_button").on_click(wb);
    c.table().at("pressure_subtract_set_button").on_click(wb);
    c.table().at("file_info_button").on_click(wb);
    EXPECT_TRUE(c.visible("file_info_tb"));
    c.set_text("file_info_tb", "Seal 14, second deployment\r\nlogger on the back");
    c.table().at("file_info_panel_close_button").on_click(wb);
    EXPECT_FALSE(c.visible("file_info_tb"));
    c.set_selected("mag_heading_combo2", 2);
    c.set_checked("mag_compass_final_pitch_invert_cb", true);
    c.table().at("compass_2_neg_button").on_click(wb);
    // Taken after the click, so this is the sign the export writes. The same button is pressed
    // again before the file is read, which makes the sign differ unless the load puts it back.
    const int sign2 = wb.mirrors.compass_2_neg_val;

    const std::string file = press_export();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(c.text("split_counter"), "5");
    ASSERT_FALSE(b.fakes.tray.balloons.empty());
    EXPECT_EQ(b.fakes.tray.balloons.back().text, "File(s) created");
    EXPECT_EQ(b.fakes.tray.balloons.back().path, file);
    const std::string text = read_text_file(file);
    EXPECT_NE(text.find("Seal 14, second deployment..logger on the back\r\n"), std::string::npos);

    // Everything changed again by hand, then the file read back.
    for (const auto& [name, text_] : boxes) c.set_text(name, "1");
    // The boxes, the text, the axis choice, the tick and the sign are all moved away from the
    // exported state, so that the checks after the load depend on what the file restores.
    c.set_text("file_info_tb", "");
    c.set_selected("mag_heading_combo2", 0);
    c.set_checked("mag_compass_final_pitch_invert_cb", false);
    c.table().at("compass_2_neg_button").on_click(wb);
    load_tdo(file);
    for (const auto& [name, text_] : boxes) EXPECT_EQ(c.text(name), text_) << name;
    EXPECT_EQ(c.text("file_info_tb"), "Seal 14, second deployment..logger on the back");
    EXPECT_EQ(c.selected("mag_heading_combo2"), 2);
    EXPECT_TRUE(c.checked("mag_compass_final_pitch_invert_cb"));
    EXPECT_EQ(wb.mirrors.compass_2_neg_val, sign2);
    EXPECT_EQ(wb.derived.magxoff, 120.0f);
    EXPECT_EQ(wb.derived.magyoff, -40.0f);
    EXPECT_EQ(wb.derived.magzoff, 7.0f);
    EXPECT_EQ(wb.mirrors.pressure_subtract_tb_val, 0.25);
    // 0.3 lies outside the slider's -0.25 .. 0.25: the slider shows no offset, the box keeps it.
    EXPECT_EQ(c.value("accz_offset_slider"), 250);
    // The slider stands at 250 for no offset and moves 1000 steps per unit: 0.1 gives 250 + 100 =
    // 350 and -0.05 gives 250 - 50 = 200. The 0.3 above would need 550, outside the range.
    EXPECT_EQ(c.value("accx_offset_slider"), 350);
    EXPECT_EQ(c.value("accy_offset_slider"), 200);
    EXPECT_TRUE(wb.magcal.tdo_loaded);
    // Written again, the offsets line is the same (the white-line date of line 2 is now the date
    // the zeros stood for).
    c.set_text("split_counter", "4");
    // The counter is back at 4, so the export meets its own earlier file and asks before
    // overwriting. The answer has to be queued before the button is pressed.
    b.fakes.prompts.answers.push_back(Answer::Yes);
    const std::string again = read_text_file(press_export());
    auto line3 = [](const std::string& t) {
        const std::size_t a = t.find("\r\n", t.find("\r\n") + 2) + 2;
        return t.substr(a, t.find("\r\n", a) - a);
    };
    EXPECT_EQ(line3(again), "0.1, -0.05, 0.3, 120, -40, 7, 1, 2, 3, 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(line3(again), line3(text));
}

// The lines of a written file, each split at its separator (", " on lines 1 to 8, "," later).
std::vector<std::vector<std::string>> tdo_lines(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 2;
        const std::string sep = out.size() < 8 ? ", " : ",";
        std::vector<std::string> fields;
        for (std::size_t f = 0;;) {
            const std::size_t c = line.find(sep, f);
            // For the last field `c` is npos and the length becomes a huge number; substr cuts it
            // to the rest of the line, so the field is stored before the loop ends.
            fields.push_back(line.substr(f, c - f));
            if (c == std::string::npos) break;
            f = c + sep.size();
        }
        out.push_back(fields);
    }
    return out;
}

TEST_F(TdoOnLoadedFile, FileOfAFreshLoadSaysNoTimeChangeYetAndOffersItsDateWhenReadBack) {
    // Nothing set up: line 2 gives the mode "none applied" (3), line 20 the flag that lets a
    // reader apply the file's date (1).
    const std::string file = press_export();
    const auto lines = tdo_lines(read_text_file(file));
    ASSERT_GE(lines.size(), 20u);
    ASSERT_EQ(lines[1].size(), 8u);
    EXPECT_EQ(lines[1][0], "3");
    EXPECT_EQ(lines[19], std::vector<std::string>{"1"});

    // Read back: the offsets are restored and the program asks whether to adjust the date and
    // time too; No leaves the clock as it is.
    const std::size_t asked = b.fakes.prompts.shown.size();
    b.fakes.prompts.answers.push_back(Answer::No);
    load_tdo(file);
    const auto& shown = b.fakes.prompts.shown;
    const auto question = std::find_if(shown.begin() + static_cast<std::ptrdiff_t>(asked), shown.end(), [](const auto& p) {
        return p.caption == "Mag and Acc offsets corrected; also adjust date and time?";
    });
    ASSERT_NE(question, shown.end());
    EXPECT_EQ(question->text, "Mag and Acc offsets corrected; also adjust date and time? ");
    EXPECT_EQ(wb.time.tdo_time_adjust_mode, 3);
    EXPECT_TRUE(wb.time.time_date_offsets_applied);
}

TEST_F(TdoOnLoadedFile, TimeCorrectionPointsComeBackWithTheirLabels) {
    const std::string file = dir.file("points.tdo");
    write_all(file, head_lines() + "0\r\n" + "0\r\n\r\n0,0\r\n0\r\n0.5\r\n0\r\n1\r\n2\r\n"
                                                "12000,3,7,2016,9,5,0\r\n30000,3,7,2016,9,6,0\r\n1,0\r\n");
    load_tdo(file);
    const time_correction_points& p = wb.time.time_Correction_Points;
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(p.label[0], "12000 03/07/2016 09:05:00");
    EXPECT_EQ(p.label[1], "30000 03/07/2016 09:06:00");
    EXPECT_EQ(p.extrapolate_back, 1);
    EXPECT_EQ(p.extrapolate_forward, 0);
    // Written again, the points are in the file as they were read.
    const std::string text = read_text_file(press_export());
    EXPECT_NE(text.find("1\r\n2\r\n12000,3,7,2016,9,5,0\r\n30000,3,7,2016,9,6,0\r\n1,0\r\n"), std::string::npos);
}

TEST_F(TdoOnLoadedFile, WhiteLineDateOfZeroesIsTheDateCorrection) {
    const std::string file = dir.file("dates.tdo");
    std::string text = head_lines();
    text.replace(0, text.find("\r\n"), "14, 2, 2019");
    write_all(file, text + "0\r\n" + tail_lines());
    load_tdo(file);
    EXPECT_EQ(wb.time.tdo_left_white_line_value_day, 14);
    EXPECT_EQ(wb.time.tdo_left_white_line_value_month, 2);
    EXPECT_EQ(wb.time.tdo_left_white_line_value_year, 2019);
}

TEST_F(TdoOnLoadedFile, ExistingFileIsOverwrittenOnlyAfterYesAndAFailedWriteIsNoSuccess) {
    const std::string file = press_export();
    // The exported file is replaced by a short marker, so any overwriting would show at once in
    // its content.
    write_all(file, "kept");
    wb.controls.set_text("split_counter", "4");
    const std::size_t balloons = b.fakes.tray.balloons.size();
    b.fakes.prompts.answers.push_back(Answer::No);
    press_export();
    EXPECT_EQ(read_text_file(file), "kept");
    EXPECT_EQ(b.fakes.prompts.shown.back().text, "Overwrite existing file? " + file);
    EXPECT_EQ(b.fakes.prompts.shown.back().caption, "Overwrite?");
    EXPECT_EQ(b.fakes.tray.balloons.size(), balloons);
    EXPECT_EQ(wb.controls.text("split_counter"), "4");

    // A folder that is not there: the message, no balloon, the counter kept for the next try.
    wb.controls.set_text("textBox3", dir.file("no such folder"));
    // No answer is queued for this press: the file cannot exist in a missing folder, so there is
    // nothing to overwrite and the write itself fails.
    press_export();
    const std::string said = b.fakes.prompts.last_text();
    EXPECT_EQ(said.rfind("File creation error: " + dir.file("no such folder") + "/", 0), 0u) << said;
    EXPECT_TRUE(said.ends_with(" could not be written (No such file or directory).")) << said;
    EXPECT_EQ(b.fakes.tray.balloons.size(), balloons);
    EXPECT_EQ(wb.controls.text("split_counter"), "4");
}

TEST_F(TdoOnLoadedFile, DamagedFileRestoresTheLinesBeforeTheFaultAndSaysSo) {
    const std::string file = dir.file("damaged.tdo");
    wb.controls.set_text("acc_scale_x_tb", "2");
    std::string text = head_lines("55, -66, 77");
    text.replace(text.find("1,1,1\r\n"), 5, "1,zz,1");  // line 11
    write_all(file, text + "0\r\n" + tail_lines());
    const std::int32_t split_before = wb.split.split_loaded_tb_value;
    load_tdo(file);
    bool warned = false;
    for (const auto& s : b.fakes.prompts.shown) warned = warned || s.text.find("line 11") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), "55");
    EXPECT_EQ(wb.derived.magyoff, -66.0f);
    EXPECT_EQ(wb.controls.text("acc_scale_x_tb"), "2");  // line 11 and later untouched
    EXPECT_FALSE(wb.magcal.tdo_loaded);
    EXPECT_EQ(wb.split.split_loaded_tb_value, split_before);
}

// The clip correction as the rule states it, from the decoded axes.
std::array<std::int32_t, 3> clip_expected(const std::array<std::int32_t, 3>& raw, const std::array<double, 3>& off, double F) {
    // `d` holds each axis less its offset, cut to whole counts. All three must be compared with
    // 1.1 * F before any is rebuilt, because the number over the limit chooses the formula. With
    // none or all three over it, the sample is returned unchanged.
    std::array<long long, 3> d{};
    int over = 0;
    for (int a = 0; a < 3; ++a) {
        d[a] = static_cast<long long>(raw[a] - off[a]);
        over += std::llabs(d[a]) > 1.1 * F ? 1 : 0;
    }
    const long long F2 = static_cast<long long>(F * F);
    std::array<std::int32_t, 3> out = raw;
    for (int a = 0; a < 3; ++a) {
        if (!(std::llabs(d[a]) > 1.1 * F)) continue;
        double m = 0;
        if (over == 1) {
            // One axis over the limit is rebuilt from the other two. With F = 1000 and d = (1500,
            // 600, 0), rest is 360000 and m = sqrt(1000000 - 360000) = 800. The two others may
            // together exceed F, and fabs then keeps the root from being taken of a negative
            // number.
            long long rest = 0;
            for (int o = 0; o < 3; ++o)
                if (o != a) rest += d[o] * d[o];
            m = std::sqrt(std::fabs(static_cast<double>(F2 - rest)));
        } else if (over == 2) {
            // With two axes over the limit, what the third leaves is shared equally. For F = 1000
            // and d = (1500, 1500, 600), m = sqrt((1000000 - 360000) / 2), about 565.7; with an
            // offset of 20 the result 585.7 is cut to 585.
            long long third = 0;
            for (int o = 0; o < 3; ++o)
                if (!(std::llabs(d[o]) > 1.1 * F)) third = d[o];
            m = std::sqrt(std::fabs(static_cast<double>((F2 - third * third) / 2)));
        } else {
            continue;
        }
        out[a] = static_cast<std::int32_t>(off[a] + (off[a] >= 0 ? m : -m));
    }
    return out;
}

TEST_F(TdoOnLoadedFile, ClipCorrectionRebuildsSaturatedSamplesFromTheStoredFieldStrength) {
    wb.controls.set_checked("mag_clip_correct_cb", true);
    const auto decoded = channels(134);
    const std::array<double, 3> off = {-30, 20, 0};
    // A field strength that half the samples exceed by more than a tenth.
    std::vector<double> lengths;
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        double s = 0;
        for (int a = 0; a < 3; ++a) s += std::pow(decoded[a][static_cast<std::size_t>(i)] - off[a], 2);
        lengths.push_back(std::trunc(std::sqrt(s)));  // channel 137 holds whole counts
    }
    std::vector<double> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    const double F = std::floor(sorted[sorted.size() / 2] / 1.1 / 4096.0 * 1000.0) / 1000.0 * 4096.0;
    ASSERT_GT(F, 0);
    const std::string file = dir.file("clip.tdo");
    write_all(file, head_lines("-30, 20, 0") + "0\r\n" + tail_lines(std::to_string(F / 4096.0)));
    load_tdo(file);
    ASSERT_EQ(wb.split.split_loaded_tb_value, 1);
    const auto after = channels(3);
    int one = 0, two = 0, untouched = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::array<std::int32_t, 3> raw = {decoded[0][i], decoded[1][i], decoded[2][i]};
        // There are two tests in turn: the length of the sample must exceed the limit, and then a
        // single axis must. With F = 1000, d = (800, 800, 0) has length 1131, over 1100, yet no
        // axis is over and the sample stays as decoded.
        const auto exp = lengths[i] > 1.1 * F ? clip_expected(raw, off, F) : raw;
        int changed = 0;
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(after[a][i], exp[a]) << "sample " << i << " axis " << a;
            changed += exp[a] != raw[a] ? 1 : 0;
        }
        (changed == 1 ? one : changed == 2 ? two : untouched) += 1;
        // Channel 83 must equal the corrected x less its offset, which shows that it was computed
        // after the clip correction and not from the decoded value.
        ASSERT_EQ(wb.store.at(83, static_cast<std::int64_t>(i)), static_cast<std::int32_t>(after[0][i] - off[0]));
    }
    // Both kinds must occur. Otherwise the comparison above could pass without ever testing a
    // rebuilt sample, or one left alone.
    EXPECT_GT(one + two, 0);
    EXPECT_GT(untouched, 0);
    // Without the tick nothing is rebuilt.
    wb.controls.set_checked("mag_clip_correct_cb", false);
    switch_to(wb, 1);
    EXPECT_EQ(channels(3)[0], decoded[0]);
}

TEST_F(TdoOnLoadedFile, WholeFileOffsetsAreInterpolatedOntoEverySplit) {
    // The decoded magnetometer of splits 1 and 2 before any offsets.
    const auto split1 = channels(3);
    // The list counts samples from the start of the recording, while channel data starts at 0 in
    // each split. The first sample of the split converts between the two.
    const std::int64_t base1 = split_first_sample(wb.split);
    switch_to(wb, 2);
    const auto split2 = channels(3);
    const std::int64_t base2 = split_first_sample(wb.split);
    ASSERT_GT(base2, base1);
    switch_to(wb, 1);

    struct Entry {
        std::int64_t sample;
        double x, y, z;
    };
    const std::vector<Entry> list = {{100, 0.5, -0.25, 0}, {700, 1, 0, 0.125}, {1400, -0.5, 0.75, 0.25}};
    const std::string file = dir.file("whole.tdo");
    write_all(file, head_lines() + "1,3,100,0.5,-0.25,0,700,1,0,0.125,1400,-0.5,0.75,0.25,0\r\n" + tail_lines());
    // Gives the counts the list adds at whole-file sample `s`: nothing before the first entry, a
    // straight line between entries, and the last entry's value from there on. At sample 400,
    // halfway from 100 to 700, x is 0.75 and adds 0.75 * 4096 = 3072 counts; from 1400 on it adds
    // -2048.
    auto added = [&](std::int64_t s, int axis) -> std::int32_t {
        auto pick = [&](const Entry& e) { return axis == 0 ? e.x : axis == 1 ? e.y : e.z; };
        if (s < list.front().sample) return 0;
        for (std::size_t k = 0; k + 1 < list.size(); ++k) {
            // The entries are in rising order, so the first one whose successor lies beyond `s` is
            // the left end of the right interval. A sample exactly on an entry gets t = 0 and that
            // entry's own value.
            if (s >= list[k + 1].sample) continue;
            const double t = static_cast<double>(s - list[k].sample) / static_cast<double>(list[k + 1].sample - list[k].sample);
            return static_cast<std::int32_t>((pick(list[k]) + (pick(list[k + 1]) - pick(list[k])) * t) * 4096.0);
        }
        return static_cast<std::int32_t>(pick(list.back()) * 4096.0);
    };
    // `decoded` must be the data taken before the list was loaded. Channels 3 to 5 and 134 to 136
    // are both checked, since the offsets have to reach the two sets alike.
    auto check = [&](const std::array<std::vector<std::int32_t>, 3>& decoded, std::int64_t base) {
        const auto now = channels(3);
        const auto copy = channels(134);
        for (std::size_t i = 0; i < decoded[0].size(); ++i)
            for (int a = 0; a < 3; ++a) {
                const std::int32_t want = decoded[a][i] + added(base + static_cast<std::int64_t>(i), a);
                ASSERT_EQ(now[a][i], want) << "sample " << base + static_cast<std::int64_t>(i) << " axis " << a;
                ASSERT_EQ(copy[a][i], want);
            }
    };
    load_tdo(file);
    check(split1, base1);
    switch_to(wb, 2);
    check(split2, base2);
    // Read twice, the list is not added twice.
    load_tdo(file);
    // The expected value is still the original decoding plus one addition. If the list went on top
    // of itself, x would be a further 2048 counts too low from sample 1400 on.
    switch_to(wb, 2);
    check(split2, base2);
    // The list belongs to the recording: the next file loaded is decoded as it is.
    load_new(wb);
    // The same recording is loaded again, so its first split can be compared directly with the
    // data saved at the start of the test.
    choose_and_load(b, path, "1000");
    EXPECT_FALSE(wb.magcal.tdo_loaded);
    EXPECT_EQ(channels(3)[0], split1[0]);
}

// A recording with audio triggers: after its time/date/offsets file is read, "Create audio
// triggers file?" Yes writes each trigger's date and time from the whole-file clock; No writes
// nothing.
TEST(AudioTriggerTimes, WrittenAfterTheTimeFileIsReadWhenTheUserSaysYes) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = 60;
    o.audio_trigger_unit = 37;  // sector 37: more than a second past midnight of the start
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("seal" + fx.extension);
    fx.write(path);
    choose_and_load(b, path, "1000");
    ASSERT_EQ(fx.audio_triggers.size(), 1u);
    ASSERT_EQ(wb.input.audio_trigger_samples, fx.audio_triggers);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "seal");
    wb.controls.set_text("split_counter", "4");
    const std::string tdo = dir.file("plain.tdo");
    write_all(tdo, head_lines() + "0\r\n" + tail_lines());

    // The expected line is built from the fixture's own clock at the trigger sample. Its years
    // count from 2000, hence the addition.
    char want[64];
    const auto t = static_cast<std::size_t>(fx.audio_triggers[0]);
    std::snprintf(want, sizeof want, "%02d/%02d/%04d,%02d:%02d:%02d\r\n", fx.planes.day[t], fx.planes.month[t],
                  2000 + fx.planes.year[t], fx.planes.hour[t], fx.planes.minute[t], fx.planes.second[t]);
    const std::string triggers = dir.file("seal_audio_triggers_4.csv");
    // No comes first on purpose: it must leave neither a file nor a changed counter, so that Yes
    // then writes under number 4 and moves the counter to 5.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        b.fakes.prompts.answers.push_back(answer);
        b.fakes.files.choices.push_back({true, tdo, 0});
        wb.controls.table().at("load_tdo_data_button").on_click(wb);
        run_pipeline(wb);
        const bool asked = std::any_of(b.fakes.prompts.shown.begin(), b.fakes.prompts.shown.end(),
                                       [](const auto& p) { return p.text == "Create audio triggers file?"; });
        EXPECT_TRUE(asked);
        if (answer == Answer::No) {
            EXPECT_FALSE(std::filesystem::exists(triggers));
            EXPECT_EQ(wb.controls.text("split_counter"), "4");
            continue;
        }
        EXPECT_EQ(read_text_file(triggers), std::string(want));
        EXPECT_EQ(wb.controls.text("split_counter"), "5");
    }
}

// Two triggers in one second give two equal lines; a trigger past the clock gives none.
TEST(AudioTriggerTimes, LinesFromTheWholeFileClock) {
    ChannelStore st;
    DayCounterInfo& p = st.day_counter_info();
    // The clock covers samples 0 to 99, with month 5 and year 21; together with day 7 this prints
    // as 07/05/2021.
    p.allocate(100, 5, 21);
    for (std::size_t i = 0; i < 100; ++i) {
        p.day[i] = 7;
        p.hour[i] = 9;
        p.minute[i] = 5;
        // Integer division changes the second every 40 samples: 3 for samples 0 to 39, 4 for 40 to
        // 79 and 5 from 80. Triggers 10 and 20 therefore share 09:05:03, and 45 falls in 09:05:04.
        p.second[i] = static_cast<std::uint8_t>(3 + i / 40);
    }
    const std::vector<std::int64_t> triggers = {10, 20, 45, 100, -1};
    const AudioTriggerLines lines = format_audio_trigger_lines(st, triggers);
    EXPECT_EQ(lines.text, "07/05/2021,09:05:03\r\n07/05/2021,09:05:03\r\n07/05/2021,09:05:04\r\n");
    // Of the five triggers, 100 is the first index past the end and -1 lies before the start. Both
    // are counted as outside and leave no empty line in the text.
    EXPECT_EQ(lines.written, 3);
    EXPECT_EQ(lines.outside, 2);
}

}  // namespace
}  // namespace vekt::testing
