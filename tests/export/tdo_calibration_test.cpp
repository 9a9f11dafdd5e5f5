// The calibration the time/date/offsets file carries beyond the offsets: the ellipsoid correction,
// the rotation of the whole file and the orientation choices, written with "Export Time/Date/
// Offsets (.tdo) file", read back with "Load TDO file" on a fresh load of the same recording and
// seen on a split switched to afterwards; and the acceleration offset a slider cannot show.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "channels/mag_calibration.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// The file as a reader of its layout sees it: line k (from 1) as its fields, split at ", " on
// lines 1 to 8 and at "," later.
std::vector<std::vector<std::string>> tdo_fields(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 2;
        const std::string sep = out.size() < 8 ? ", " : ",";
        std::vector<std::string> fields;
        std::size_t f = 0;
        while (true) {
            const std::size_t c = line.find(sep, f);
            fields.push_back(line.substr(f, c - f));
            if (c == std::string::npos) break;
            f = c + sep.size();
        }
        out.push_back(fields);
    }
    return out;
}

double num(const std::string& s) { return std::stod(s); }

void press(Workbench& wb, const std::string& button) { wb.controls.table().at(button).on_click(wb); }

std::array<std::vector<std::int32_t>, 3> channels(const Workbench& wb, int first) {
    std::array<std::vector<std::int32_t>, 3> out;
    for (int a = 0; a < 3; ++a)
        out[static_cast<std::size_t>(a)].assign(wb.store.channel(first + a), wb.store.channel(first + a) + wb.store.target_events);
    return out;
}

using Mat = std::array<std::array<double, 3>, 3>;

Mat mul(const Mat& a, const Mat& b) {
    Mat o{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) o[i][j] += a[i][k] * b[k][j];
    return o;
}

// The soft-iron matrix of an ellipsoid with semi-axes `radii` along the rows of `axes`: each axis
// scaled to the geometric mean of the semi-axes.
Mat soft_iron(const Mat& axes, const std::array<double, 3>& radii) {
    const double r = std::cbrt(radii[0] * radii[1] * radii[2]);
    Mat w{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) w[i][j] += r / radii[k] * axes[k][i] * axes[k][j];
    return w;
}

// The frame of a direction and a turn as the file describes it: turn about Z by
// a1 = acos(y / sqrt(x^2 + y^2)), about X by a2 = -asin(z / |d|), then about Y by the angle.
Mat frame_of(const std::array<double, 3>& d, double angle) {
    const double a1 = std::acos(d[1] / std::hypot(d[0], d[1]));
    const double a2 = -std::asin(d[2] / std::hypot(d[0], d[1], d[2]));
    const Mat rz = {{{std::cos(a1), -std::sin(a1), 0}, {std::sin(a1), std::cos(a1), 0}, {0, 0, 1}}};
    const Mat rx = {{{1, 0, 0}, {0, std::cos(a2), -std::sin(a2)}, {0, std::sin(a2), std::cos(a2)}}};
    const Mat ry = {{{std::cos(angle), 0, -std::sin(angle)}, {0, 1, 0}, {std::sin(angle), 0, std::cos(angle)}}};
    return mul(ry, mul(rx, rz));
}

// Channels 3-5 and 147-149 hold W (p - c) + c of the decoded (and rotated) magnetometer p
// (134-136), rounded toward zero.
void expect_corrected(const Workbench& wb, const Mat& w, const std::array<double, 3>& c) {
    ASSERT_GT(wb.store.target_events, 0);
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        std::array<double, 3> d{};
        for (int a = 0; a < 3; ++a) d[a] = wb.store.at(134 + a, i) - c[a];
        for (int a = 0; a < 3; ++a) {
            const double q = w[a][0] * d[0] + w[a][1] * d[1] + w[a][2] * d[2] + c[a];
            ASSERT_EQ(wb.store.at(3 + a, i), static_cast<std::int32_t>(std::trunc(q))) << "sample " << i << " axis " << a;
            ASSERT_EQ(wb.store.at(147 + a, i), wb.store.at(3 + a, i));
        }
    }
}

// Axes turned into the file's direction and angle and back give the same correction, for frames
// of either handedness, axes pointing either way and an axis along Z.
TEST(EllipsoidFrame, AxesComeBackAsTheSameCorrection) {
    auto turn = [](double a, double b, double g) {
        const Mat rz = {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
        const Mat rx = {{{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}}};
        const Mat ry = {{{std::cos(g), 0, -std::sin(g)}, {0, 1, 0}, {std::sin(g), 0, std::cos(g)}}};
        return mul(ry, mul(rx, rz));
    };
    const Mat mirrored = {{{0, 0, 1}, {1, 0, 0}, {0, -1, 0}}};  // a left-handed set
    const Mat along_z = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};   // axis 1 along -Z
    const std::vector<Mat> frames = {turn(0.3, -1.1, 2.0), turn(-2.5, 0.4, -0.9), turn(3.0, 1.5, 0.01), mirrored, along_z,
                                     {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    const std::array<double, 3> radii = {3000, 5000, 4200}, centre = {10, -20, 30};
    for (const Mat& m : frames) {
        std::array<double, 9> axes{};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) axes[3 * k + i] = m[k][i];
        const EllipsoidFrame f = ellipsoid_frame(axes);
        EXPECT_GE(f.direction[0], 0.0);
        std::array<double, 9> back{};
        ASSERT_TRUE(ellipsoid_axes(f, back));
        const EllipsoidCorrection a = ellipsoid_from_parameters(centre, radii, axes);
        const EllipsoidCorrection b = ellipsoid_from_parameters(centre, radii, back);
        for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(a.W[k], b.W[k], 1e-12) << k;
    }
    std::array<double, 9> none{};
    EXPECT_FALSE(ellipsoid_axes({{0, 0, 0}, 0.5}, none));
    EXPECT_FALSE(ellipsoid_axes({{1, 0, 0}, std::nan("")}, none));
}

class TdoCalibration : public ::testing::Test {
protected:
    void SetUp() override { path = write_sector_file(dir, "logger", 60); }
    void open(TestBench& t) {
        choose_and_load(t, path, "1000");
        t.wb.controls.set_text("textBox3", dir.path().string());
        t.wb.controls.set_text("split_filename", "seal");
        t.wb.controls.set_text("split_counter", "4");
    }
    void load_tdo(TestBench& t, const std::string& file) {
        Workbench& w = t.wb;
        ASSERT_TRUE(w.controls.enabled("load_tdo_data_button"));
        t.fakes.files.choices.push_back({true, file, 0});
        press(w, "load_tdo_data_button");
        run_pipeline(w);
        ASSERT_EQ(w.loop.phase, LoopPhase::Running);
    }
    std::string press_export(TestBench& t) {
        press(t.wb, "tdo_export_file");
        return dir.file("seal_tdo_4.tdo");
    }

    TempDir dir;
    std::string path;
};

TEST_F(TdoCalibration, EllipsoidRotationAndOrientationAreWrittenRestoredAndCorrectEverySplit) {
    TestBench b;
    Workbench& wb = b.wb;
    open(b);
    auto& c = wb.controls;
    // Hard-iron offsets, and the ellipsoid about them typed into its boxes and applied.
    const std::array<std::string, 3> offsets = {"120", "-40", "7"}, radii = {"4000", "4500", "3800"};
    const char* xyz[3] = {"x", "y", "z"};
    for (int a = 0; a < 3; ++a) {
        c.set_text(std::string("geomag_offset_") + xyz[a] + "_tb", offsets[a]);
        c.set_text(std::string("geomag_ellipsoid_centre_") + xyz[a] + "_tb", offsets[a]);
        c.set_text(std::string("geomag_ellipsoid_max") + xyz[a] + "_tb", radii[a]);
    }
    press(wb, "geomag_offset_set_button");
    press(wb, "apply_ellipsoid_values_button");
    run_pipeline(wb);
    // A rotation of the whole file: 12.5, -30 and 0.5 degrees (whole multiples of 1/4096).
    c.set_value("opengl_rotate_selected_adjust_rotx", 125);
    c.set_value("opengl_rotate_selected_adjust_roty", -300);
    c.set_value("opengl_rotate_selected_adjust_rotz", 5);
    press(wb, "rotation_correction_store_button");
    press(wb, "rotation_correction_apply_whole_button");
    run_pipeline(wb);
    // The housing and mounting have no control yet: the values the heading tools leave.
    wb.magcal.device_orientation_selection_value = 2;
    wb.magcal.device_24_orientation_value = 17;
    switch_to(wb, 2);
    const auto corrected = channels(wb, 3), rotated = channels(wb, 134);
    switch_to(wb, 1);

    const std::string file = press_export(b);
    const auto lines = tdo_fields(read_text_file(file));
    ASSERT_GE(lines.size(), 21u);
    EXPECT_EQ(lines[2][3], "120");
    EXPECT_EQ(lines[2][4], "-40");
    EXPECT_EQ(lines[2][5], "7");
    EXPECT_EQ(lines[3], (std::vector<std::string>{"4000", "4500", "3800"}));
    ASSERT_EQ(lines[4].size(), 3u);  // axis 1 of the frame: the sensor's Y
    EXPECT_EQ(num(lines[4][0]), 0.0);
    EXPECT_EQ(num(lines[4][1]), 1.0);
    EXPECT_EQ(num(lines[4][2]), 0.0);
    ASSERT_EQ(lines[5].size(), 4u);
    EXPECT_EQ(num(lines[5][0]), 4500.0 / 4000.0);
    EXPECT_EQ(num(lines[5][1]), 4500.0 / 3800.0);  // enough digits to read back the same value
    EXPECT_EQ(lines[5][2], "0");
    EXPECT_EQ(lines[5][3], "0");
    EXPECT_EQ(lines[7], (std::vector<std::string>{"51200", "-122880", "2048", "1"}));
    ASSERT_EQ(lines[11].size(), 2u);
    EXPECT_EQ(num(lines[11][0]), 1.0);
    EXPECT_EQ(num(lines[11][1]), 0.0);
    EXPECT_EQ(lines[16], (std::vector<std::string>{"2", "17"}));

    // The same recording loaded afresh, the file read.
    TestBench b2;
    Workbench& w2 = b2.wb;
    open(b2);
    EXPECT_FALSE(w2.magcal.ellipsoid_correction_required);
    load_tdo(b2, file);
    auto& c2 = w2.controls;
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(num(c2.text(std::string("geomag_ellipsoid_max") + xyz[a] + "_tb")), num(radii[a])) << a;
        EXPECT_EQ(num(c2.text(std::string("geomag_ellipsoid_centre_") + xyz[a] + "_tb")), num(offsets[a])) << a;
        EXPECT_EQ(c2.text(std::string("geomag_offset_") + xyz[a] + "_tb"), offsets[a]);
    }
    EXPECT_TRUE(w2.magcal.ellipsoid_correction_required);
    EXPECT_EQ(c2.value("opengl_rotate_selected_adjust_rotx"), 125);
    EXPECT_EQ(c2.value("opengl_rotate_selected_adjust_roty"), -300);
    EXPECT_EQ(c2.value("opengl_rotate_selected_adjust_rotz"), 5);
    EXPECT_EQ(c2.text("opengl_rotate_selected_adjust_roty_tb"), "-30.0");
    EXPECT_EQ(w2.magcal.device_orientation_selection_value, 2);
    EXPECT_EQ(w2.magcal.device_24_orientation_value, 17);
    const Mat w = soft_iron({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {4000, 4500, 3800});
    expect_corrected(w2, w, {120, -40, 7});
    // A split switched to afterwards is rotated and corrected as in the session that wrote the file.
    switch_to(w2, 2);
    EXPECT_EQ(channels(w2, 134), rotated);
    EXPECT_EQ(channels(w2, 3), corrected);
    expect_corrected(w2, w, {120, -40, 7});

    // Read twice, the state is the same as after once.
    const std::size_t definitions = w2.rotation.definitions.size();
    const std::vector<std::string> items = c2.state("rotation_correction_set_orientation19_combo").items;
    const EllipsoidCorrection once = w2.magcal.ellipsoid;
    load_tdo(b2, file);
    switch_to(w2, 2);
    EXPECT_EQ(w2.rotation.definitions.size(), definitions);
    EXPECT_EQ(c2.state("rotation_correction_set_orientation19_combo").items, items);
    EXPECT_EQ(w2.magcal.ellipsoid.W, once.W);
    EXPECT_EQ(w2.magcal.ellipsoid.centre, once.centre);
    EXPECT_EQ(channels(w2, 3), corrected);
    // And written again it is the same file.
    c2.set_text("split_counter", "4");
    b2.fakes.prompts.answers.push_back(Answer::Yes);
    const auto again = tdo_fields(read_text_file(press_export(b2)));
    for (std::size_t k : {2u, 3u, 4u, 5u, 7u, 11u, 16u}) EXPECT_EQ(again[k], lines[k]) << "line " << k + 1;
}

// A file whose ellipsoid lies along a turned frame (written by hand as the layout describes it):
// the correction of every split follows that frame; written again, the same frame comes back.
TEST_F(TdoCalibration, TurnedEllipsoidFrameOfAFileCorrectsTheLoadedSplit) {
    TestBench b;
    Workbench& wb = b.wb;
    open(b);
    const std::array<double, 3> d = {0.3, 0.8, -0.5}, radii = {3900.5, 4411.25, 4020};
    const double angle = 0.7;
    const std::string file = dir.file("turned.tdo");
    {
        std::ofstream out(file, std::ios::binary);
        out << "0, 0, 0\r\n3, 0, 0, 0, 0, 0, 0, 0\r\n0, 0, 0, -35, 12, 250, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
            << "3900.5, 4411.25, 4020\r\n0.3, 0.8, -0.5\r\n1.13, 1.0973, 0, 0\r\n0\r\n0, 0, 0, 0\r\n"
            << "0\r\n-1,-1,-1,1,1,0,0,0,0,0,0,0,0\r\n1,1,1\r\n1,0.7\r\n30\r\n0\r\n0\r\n\r\n0,0\r\n0\r\n0.5\r\n0\r\n0\r\n";
    }
    load_tdo(b, file);
    ASSERT_TRUE(wb.magcal.ellipsoid_correction_required);
    const Mat w = soft_iron(frame_of(d, angle), radii);
    expect_corrected(wb, w, {-35, 12, 250});
    switch_to(wb, 3);
    expect_corrected(wb, w, {-35, 12, 250});

    const auto lines = tdo_fields(read_text_file(press_export(b)));
    ASSERT_GE(lines.size(), 12u);
    const double len = std::hypot(d[0], d[1], d[2]);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(num(lines[3][a]), radii[a], 1e-9);
        EXPECT_NEAR(num(lines[4][a]), d[a] / len, 1e-12);
    }
    EXPECT_NEAR(num(lines[11][1]), angle, 1e-12);
    // Line 6 follows the semi-axes: Y is the larger of X and Y, and of Z and Y.
    EXPECT_NEAR(num(lines[5][0]), 4411.25 / 3900.5, 1e-12);
    EXPECT_NEAR(num(lines[5][1]), 4411.25 / 4020, 1e-12);
    EXPECT_EQ(lines[5][2], "0");
    EXPECT_EQ(lines[5][3], "0");
}

// A file without a direction in line 5 fills the boxes but corrects nothing; semi-axes that are no
// ellipsoid are refused with a message naming the file.
TEST_F(TdoCalibration, EllipsoidValuesThatDescribeNoCorrectionApplyNone) {
    TestBench b;
    Workbench& wb = b.wb;
    open(b);
    const auto decoded = channels(wb, 3);
    struct Case {
        const char* line4;
        const char* line5;
        bool message;
    };
    for (const Case& k : {Case{"4000, 4100, 3900", "0, 0, 0", false}, Case{"4000, 0, 3900", "0, 1, 0", true}}) {
        SCOPED_TRACE(k.line4);
        const std::string file = dir.file("none.tdo");
        std::ofstream(file, std::ios::binary)
            << "0, 0, 0\r\n3, 0, 0, 0, 0, 0, 0, 0\r\n0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n" << k.line4 << "\r\n"
            << k.line5 << "\r\n0, 0, 0, 0\r\n0\r\n0, 0, 0, 0\r\n0\r\n-1,-1,-1,1,1,0,0,0,0,0,0,0,0\r\n1,1,1\r\n1,0\r\n30\r\n"
            << "0\r\n0\r\n\r\n0,0\r\n0\r\n0.5\r\n0\r\n0\r\n";
        load_tdo(b, file);
        EXPECT_FALSE(wb.magcal.ellipsoid_correction_required);
        EXPECT_EQ(wb.controls.text("geomag_ellipsoid_maxy_tb"), k.message ? "0" : "4100");
        bool said = false;
        for (const auto& s : b.fakes.prompts.shown)
            said = said || (s.text.find(file) != std::string::npos && s.text.find("lines 4 and 5") != std::string::npos);
        EXPECT_EQ(said, k.message);
        EXPECT_EQ(channels(wb, 3), decoded);
    }
}

// A file that ends early or holds text where a number belongs: a message naming the file and the
// line, and what comes before is restored.
TEST_F(TdoCalibration, ShortOrDamagedFileIsNamedWithItsLine) {
    TestBench b;
    Workbench& wb = b.wb;
    open(b);
    const std::string head = "0, 0, 0\r\n3, 0, 0, 0, 0, 0, 0, 0\r\n0, 0, 0, 55, -66, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
                             "4000, 4500, 3800\r\n";
    struct Case {
        std::string text, said;
    };
    const std::string file = dir.file("short.tdo");
    for (const Case& k : {Case{head, "ends after line 4"}, Case{head + "0, x, 0\r\n", "line 5: not the numbers this line holds"},
                          Case{head + "0, 0, 0\r\n0, 0, 0, 0\r\n0\r\n0, 0, 0, 0\r\n0\r\n-1,-1,-1,1,1,0,0,0,0,0,0,0,0\r\n"
                                      "1,1,1\r\n1,0\r\n30\r\n1,99999999999,0\r\n",
                               "line 14: not the numbers this line holds"}}) {
        SCOPED_TRACE(k.said);
        wb.controls.set_text("geomag_offset_x_tb", "0");
        std::ofstream(file, std::ios::binary) << k.text;
        load_tdo(b, file);
        const std::string& last = b.fakes.prompts.shown.at(b.fakes.prompts.shown.size() - 2).text;
        EXPECT_NE(last.find(file), std::string::npos) << last;
        EXPECT_NE(last.find(k.said), std::string::npos) << last;
        EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), "55");
        EXPECT_EQ(num(wb.controls.text("geomag_ellipsoid_maxy_tb")), 4500.0);
    }
}

// An acceleration offset beyond what its slider shows (+-0.25 g) stays in its box when the slider
// is nudged: the slider does not replace a value it cannot show.
TEST_F(TdoCalibration, NudgedSliderLeavesAnOffsetItCannotShow) {
    TestBench b;
    Workbench& wb = b.wb;
    open(b);
    const std::string file = dir.file("offset.tdo");
    std::ofstream(file, std::ios::binary)
        << "0, 0, 0\r\n3, 0, 0, 0, 0, 0, 0, 0\r\n0.1, 0, 0.3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
        << "0, 0, 0\r\n0, 0, 0\r\n0, 0, 0, 0\r\n0\r\n0, 0, 0, 0\r\n0\r\n-1,-1,-1,1,1,0,0,0,0,0,0,0,0\r\n1,1,1\r\n1,0\r\n30\r\n"
        << "0\r\n0\r\n\r\n0,0\r\n0\r\n0.5\r\n0\r\n0\r\n";
    load_tdo(b, file);
    EXPECT_EQ(wb.controls.value("accz_offset_slider"), 250);
    EXPECT_EQ(wb.controls.text("acc_cor_z"), "0.3");
    // Both sliders nudged by one step.
    wb.controls.set_value("accz_offset_slider", 251);
    wb.controls.set_value("accx_offset_slider", 351);
    run_pipeline(wb);
    EXPECT_EQ(wb.controls.text("acc_cor_z"), "0.3");
    EXPECT_EQ(wb.controls.text("acc_cor_x"), "0.101");  // an offset the slider shows follows it
    // The file written now keeps the offset.
    const auto lines = tdo_fields(read_text_file(press_export(b)));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2][0], "0.101");
    EXPECT_EQ(lines[2][2], "0.3");
}

}  // namespace
}  // namespace vekt::testing
