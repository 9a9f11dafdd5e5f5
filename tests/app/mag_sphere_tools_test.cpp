// The magnetometer sphere tools the user's way on a logger turned through a sphere and an
// ellipsoid: "Correct offset and locate ellipsoid end" over the white lines, "Apply ellipsoid
// correction" and "Undo / reset"; the whole-file offsets chosen from the sub-spheres of the loaded
// split and seen applied after a split switch; the reference sphere, the point capture and the
// bad inputs. Expected values are worked out here (Eigen), not taken from the program.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "fixtures/example_recording.h"
#include "store/split_state.h"
#include "support/test_support.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

std::vector<Eigen::Vector3d> directions(int rings, int sectors) {
    std::vector<Eigen::Vector3d> out{{0, 0, 1}, {0, 0, -1}};
    for (int r = 1; r < rings; ++r) {
        const double lat = std::numbers::pi * r / rings - std::numbers::pi / 2;
        for (int s = 0; s < sectors; ++s) {
            const double lon = 2 * std::numbers::pi * s / sectors;
            out.emplace_back(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
        }
    }
    return out;
}

void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    ASSERT_TRUE(wb.controls.enabled(button)) << button;
    def.on_click(wb);
}

void set_white_lines(Workbench& wb, int left, int right) {
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    run_pipeline(wb);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// Words per channel unit: X and Y 1100 per gauss, Z 980; a channel holds gauss x 4096.
const Eigen::Vector3d per_word(4096.0 / 1100, 4096.0 / 1100, 4096.0 / 980);

// A still start, a turn through a sphere, a turn through a turned ellipsoid, a still end.
struct Turns {
    Eigen::Vector3d sphere_centre_words{825, -1100, 490};
    double sphere_radius_counts = 50000;
    Eigen::Vector3d ellipsoid_centre_words{-550, 275, 245};
    Eigen::Vector3d semi{9000, 6000, 7500};
    Eigen::Matrix3d R = Eigen::AngleAxisd(0.6, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
    std::int64_t sphere_end = 0, ellipsoid_end = 0;
    std::string path;
};

std::int64_t sample_of(std::size_t reading) { return static_cast<std::int64_t>(reading / 13 * 54 + reading % 13 * 4); }

Turns write_turns(const TempDir& dir) {
    Turns t;
    std::vector<std::array<int, 3>> readings;
    auto hold = [&readings](const Eigen::Vector3d& w) {
        for (int k = 0; k < 3; ++k)
            readings.push_back({static_cast<int>(std::lround(w.x())), static_cast<int>(std::lround(w.y())),
                                static_cast<int>(std::lround(w.z()))});
    };
    const auto dirs = directions(16, 32);
    // A sphere in counts (the axes have their own words per unit).
    auto on_sphere = [&t](const Eigen::Vector3d& u) {
        return Eigen::Vector3d(t.sphere_centre_words + (t.sphere_radius_counts * u).cwiseQuotient(per_word));
    };
    for (int k = 0; k < 4; ++k) hold(on_sphere({1, 0, 0}));
    for (const auto& u : dirs) hold(on_sphere(u));
    t.sphere_end = sample_of(readings.size());
    for (const auto& u : dirs) hold(t.ellipsoid_centre_words + t.R * t.semi.asDiagonal() * u);
    t.ellipsoid_end = sample_of(readings.size());
    for (int k = 0; k < 300; ++k) hold(t.ellipsoid_centre_words + t.R * t.semi.asDiagonal() * Eigen::Vector3d(0, 0, 1));
    t.path = dir.file("turns.txt");
    const auto bytes = fixtures::make_mag_turn_recording(readings);
    std::ofstream(t.path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return t;
}

void load(TestBench& b, const std::string& path, const char* split_size) {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "select_file_to_convert_button");
    wb.controls.set_text("eventsperfile", split_size);
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

std::array<std::vector<std::int32_t>, 3> mag_of_split(const Workbench& wb, int first) {
    std::array<std::vector<std::int32_t>, 3> m;
    for (int a = 0; a < 3; ++a)
        m[static_cast<std::size_t>(a)].assign(wb.store.channel(first + a), wb.store.channel(first + a) + wb.store.target_events);
    return m;
}

TEST(MagSphereTools, LocatedEllipsoidGivesOffsetsAndItsCorrectionMakesTheFieldConstant) {
    TempDir dir;
    const Turns t = write_turns(dir);
    TestBench b;
    Workbench& wb = b.wb;
    load(b, t.path, "1000000");
    ASSERT_GE(wb.store.target_events, t.ellipsoid_end);
    const auto decoded = mag_of_split(wb, 3);

    const std::int64_t from = t.sphere_end + 20, to = t.ellipsoid_end - 80;
    set_white_lines(wb, static_cast<int>(from), static_cast<int>(to));
    press(wb, "opengl_mag_find_r_button");
    // The centre of the ellipsoid in counts becomes the offsets (the smallest semi-axis in
    // counts sets the tolerance, 1 %).
    const Eigen::Vector3d centre = t.ellipsoid_centre_words.cwiseProduct(per_word);
    const Eigen::Matrix3d M = per_word.asDiagonal() * t.R * t.semi.asDiagonal();
    const double smallest = Eigen::JacobiSVD<Eigen::Matrix3d>(M).singularValues().minCoeff();
    const char* boxes[3] = {"geomag_offset_x_tb", "geomag_offset_y_tb", "geomag_offset_z_tb"};
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(std::stod(wb.controls.text(boxes[a])), centre[a], 0.01 * smallest) << a;
    ASSERT_TRUE(wb.vis.mag_tools.fit.ok) << b.fakes.prompts.last_text();
    EXPECT_FALSE(wb.vis.mag_tools.corrected.empty());

    press(wb, "opengl_mag_rotate_ellipse_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "Magnetic correction complete");
    run_pipeline(wb);
    // The field (minus the offsets) over the turn is constant within 1 %.
    double lo = 1e300, hi = 0;
    for (std::int64_t i = from; i < to; ++i) {
        Eigen::Vector3d p;
        for (int a = 0; a < 3; ++a) p[a] = wb.store.at(3 + a, i) - std::stod(wb.controls.text(boxes[a]));
        lo = std::min(lo, p.norm());
        hi = std::max(hi, p.norm());
    }
    EXPECT_LT(hi - lo, 0.01 * hi) << lo << " .. " << hi;

    // "Undo / reset": the decoded magnetometer again.
    press(wb, "opengl_mag_ellipse_correction_undo_button");
    run_pipeline(wb);
    EXPECT_EQ(mag_of_split(wb, 3), decoded);
    EXPECT_FALSE(wb.vis.mag_tools.fit.ok);
}

TEST(MagSphereTools, WholeFileOffsetsFromTheSubSpheresAreSeenAppliedAfterASplitSwitch) {
    TempDir dir;
    const Turns t = write_turns(dir);
    TestBench b;
    Workbench& wb = b.wb;
    // Split 1 lies wholly in the sphere turn; the splits after it hold the rest of the file.
    const std::int64_t size = (t.sphere_end - 200) / 2 * 2;
    load(b, t.path, std::to_string(size).c_str());
    ASSERT_GE(wb.split.number_of_files, 2);
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 1000);
    ASSERT_LE(T, t.sphere_end);
    const auto split1 = mag_of_split(wb, 134);
    switch_to(wb, 2);
    const std::int64_t start2 = split_start(wb.split, 2);
    const auto split2 = mag_of_split(wb, 134);
    switch_to(wb, 1);
    ASSERT_EQ(mag_of_split(wb, 134), split1);

    // One sub-sphere, the whole of split 1: its least-squares sphere, fitted here.
    wb.controls.set_text("all_mag_sphere_data_size_tb", std::to_string(T));
    press(wb, "all_mag_send_to_offset_algorithm_button");
    const auto n = static_cast<Eigen::Index>(T);
    Eigen::MatrixXd A(n, 4);
    Eigen::VectorXd rhs(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::Vector3d p(split1[0][static_cast<std::size_t>(i)] / 4096.0, split1[1][static_cast<std::size_t>(i)] / 4096.0,
                                split1[2][static_cast<std::size_t>(i)] / 4096.0);
        A.row(i) << 2 * p.x(), 2 * p.y(), 2 * p.z(), 1;
        rhs[i] = p.squaredNorm();
    }
    const Eigen::Vector4d s = A.colPivHouseholderQr().solve(rhs);
    const Eigen::Vector3d c = s.head<3>();
    // The fitted centre is the sphere's (in units), within 0.2 % of its radius.
    const Eigen::Vector3d truth = t.sphere_centre_words.cwiseProduct(per_word) / 4096.0;
    const double radius = t.sphere_radius_counts / 4096.0;
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(c[a], truth[a], 0.002 * radius) << a;
    // The offsets in force are 0: the correction takes the centre off, from the file's start on.
    std::array<std::int32_t, 3> add{};
    for (int a = 0; a < 3; ++a) add[static_cast<std::size_t>(a)] = static_cast<std::int32_t>(static_cast<float>(-c[a]) * 4096.0);

    run_pipeline(wb);  // the split is read again with the correction
    auto check = [&](const std::array<std::vector<std::int32_t>, 3>& raw, const char* which) {
        const auto now = mag_of_split(wb, 134);
        const auto shown = mag_of_split(wb, 3);
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t i = 0; i < raw[a].size(); i += 97) {
                ASSERT_NEAR(now[a][i], raw[a][i] + add[a], 1) << which << " axis " << a << " sample " << i;
                ASSERT_EQ(shown[a][i], now[a][i]) << which << " axis " << a << " sample " << i;
            }
    };
    check(split1, "split 1");
    switch_to(wb, 2);
    ASSERT_EQ(split_start(wb.split, 2), start2);
    check(split2, "split 2");
    switch_to(wb, 1);
    check(split1, "split 1 again");

    // Choosing again on the corrected split finds the same offsets (the correction in force is
    // taken off first).
    const std::vector<float> x = wb.containers.all_mag_loaded_select_short_list_which_3d_mag_synth_x;
    press(wb, "all_mag_send_to_offset_algorithm_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.containers.all_mag_loaded_select_short_list_which_3d_mag_synth_x.size(), x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        EXPECT_NEAR(wb.containers.all_mag_loaded_select_short_list_which_3d_mag_synth_x[k], x[k], 2.0 / 4096);
    check(split1, "split 1 after choosing again");
}

TEST(MagSphereTools, BadInputsAreRefusedWithAMessageAndChangeNothing) {
    TempDir dir;
    const Turns t = write_turns(dir);
    TestBench b;
    Workbench& wb = b.wb;
    load(b, t.path, "1000000");
    const auto decoded = mag_of_split(wb, 134);
    struct Case {
        const char* box;
        const char* value;
        int left, right;
        const char* button;
        const char* says;
    };
    const Case cases[] = {
        {nullptr, nullptr, 100, 100, "opengl_mag_find_r_button", "Please set the white lines to the two extremes"},
        {nullptr, nullptr, 100, 105, "opengl_mag_find_r_button", "At least 9 magnetometer points"},
        // Still samples: all points at one place.
        {nullptr, nullptr, static_cast<int>(t.ellipsoid_end + 50), static_cast<int>(t.ellipsoid_end + 900),
         "opengl_mag_find_r_button", "cannot be fitted"},
        {nullptr, nullptr, 100, 200, "opengl_mag_rotate_ellipse_button", "Please locate the ellipsoid first"},
        {"all_mag_sphere_data_size_tb", "abc", 100, 200, "all_mag_send_to_offset_algorithm_button", "whole number of samples"},
        {"all_mag_sphere_data_size_tb", "50", 100, 200, "all_mag_send_to_offset_algorithm_button", "whole number of samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        if (c.box != nullptr) wb.controls.set_text(c.box, c.value);
        set_white_lines(wb, c.left, c.right);
        const auto offsets = wb.controls.text("geomag_offset_x_tb");
        press(wb, c.button);
        EXPECT_NE(b.fakes.prompts.last_text().find(c.says), std::string::npos) << b.fakes.prompts.last_text();
        run_pipeline(wb);
        EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), offsets);
        EXPECT_EQ(mag_of_split(wb, 134), decoded);
        EXPECT_TRUE(wb.containers.all_mag_loaded_select_short_list_by_event.empty());
    }
}

TEST(MagSphereTools, ReferenceSphereRadiusAndCapturedPoints) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    struct Case {
        const char* typed;
        const char* shown;
        double radius;
    };
    for (const Case& c : {Case{"0.75", "0.75", 0.75}, Case{"9", "0.3", 0.3}, Case{"x", "0.3", 0.3}, Case{"0.1", "0.1", 0.1}}) {
        wb.controls.set_text("opengl_mag_sphere_value", c.typed);
        press(wb, "opengl_mag_sphere_radius_set_button");
        EXPECT_EQ(wb.controls.text("opengl_mag_sphere_value"), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(wb.vis.mag_tools.reference_radius, c.radius) << c.typed;
    }
    // "Calc mag white sphere radius": the mean field (channels 3-5 minus the offsets, in units)
    // between the white lines, both ends included.
    set_white_lines(wb, 300, 200);
    press(wb, "opengl_def_mag_sphere");
    double sum = 0;
    for (std::int64_t i = 200; i <= 300; ++i) {
        Eigen::Vector3d p;
        for (int a = 0; a < 3; ++a) p[a] = wb.store.at(3 + a, i) / 4096.0;
        sum += p.norm();
    }
    EXPECT_NEAR(wb.vis.mag_tools.reference_radius, sum / 101, 1e-12);

    // "Capture": the normalised magnetometer of the white-line range, coloured by the boxes.
    wb.controls.set_text("nop_red_tb", "51");
    wb.controls.set_text("nop_green_tb", "not a number");
    wb.controls.set_text("nop_blue_tb", "0");
    press(wb, "nop_capture");
    const CapturedPoints& cap = wb.vis.mag_tools.captured;
    ASSERT_EQ(cap.points.size(), 101u);
    for (std::size_t k = 0; k < cap.points.size(); k += 10) {
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(cap.points[k][static_cast<std::size_t>(a)], wb.store.at(73 + a, 200 + static_cast<std::int64_t>(k)) / 4096.0);
        EXPECT_EQ(cap.colours[k], (std::array<double, 4>{0.2, 1.0, 0.0, 1.0}));
    }
    wb.controls.set_text("nop_blue_tb", "255");
    press(wb, "nop_colour_set_button");
    EXPECT_EQ(cap.colours.back(), (std::array<double, 4>{0.2, 1.0, 1.0, 1.0}));
}

}  // namespace
}  // namespace vekt::testing
