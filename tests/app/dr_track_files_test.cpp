// The dead-reckoned and centripetal tracks the user's way (the example recording loaded, the
// scene made with the selector ring, its options page opened and its cells pressed): the track
// as a comma file from its own cell, a track started beside the North Pole that walks over it on
// the sphere, and the dates the centripetal export writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "support/menu_hand.h"

namespace vekt::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kStepSphere = 6378100.0;  // metres: the sphere the track steps on

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, ',');) out.push_back(c);
    return out;
}

using Vec = std::array<double, 3>;
Vec unit(double lon, double lat) {
    return {std::cos(lat * kDeg) * std::cos(lon * kDeg), std::cos(lat * kDeg) * std::sin(lon * kDeg), std::sin(lat * kDeg)};
}
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// `d` metres from p along the bearing `h` degrees (clockwise from north), by turning the position
// vector on the sphere: east is the pole's axis across p, north is p across east.
Vec walk(const Vec& p, double d, double h) {
    Vec e = cross({0, 0, 1}, p);
    const double ne = norm(e);
    for (double& x : e) x /= ne;
    const Vec n = cross(p, e);
    const double delta = d / kStepSphere, ch = std::cos(h * kDeg), sh = std::sin(h * kDeg);
    Vec q{};
    for (int k = 0; k < 3; ++k) q[static_cast<std::size_t>(k)] = p[static_cast<std::size_t>(k)] * std::cos(delta) +
                                                                 (n[static_cast<std::size_t>(k)] * ch + e[static_cast<std::size_t>(k)] * sh) * std::sin(delta);
    const double nq = norm(q);
    for (double& x : q) x /= nq;
    return q;
}

class DrTrackFiles : public MenuHandTest {
protected:
    TempDir dir;

    void SetUp() override {
        MenuHandTest::SetUp();
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "walk");
        wb.controls.set_text("split_counter", "0");
    }
    void open_options_page() {
        click(cell("which_3d_reset_ready"), PressButton::Right);
        click(cell("which_3d_selected_ready1"));
        ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    }
    // A flat dead-reckoning scene from (lon, lat), one step of the step table's coefficient per
    // sample, as the scene's long/lat/alt and step-table panels set them.
    int flat_track_from(double lon, double lat) {
        const int v = make_engaged(VisKind::DeadReckoning);
        EXPECT_EQ(slot(v).kind, VisKind::DeadReckoning);
        slot(v).dr_settings.dr_start_longitude = lon;
        slot(v).dr_settings.dr_start_latitude = lat;
        slot(v).dr_settings.dr_step_threshold_on.fill(0);
        open_options_page();
        EXPECT_TRUE(slot(v).dr_settings.dr_3d);
        click(cell("which_3d_dr_use_pitch_ready"));
        EXPECT_FALSE(slot(v).dr_settings.dr_3d);
        return v;
    }
};

// The comma-file cell writes the track at the release: "Longitude,Latitude,Altitude" and a line
// per track point; asked again over the same name, No keeps the file.
TEST_F(DrTrackFiles, TheCommaFileCellWritesTheTrack) {
    const int v = flat_track_from(8.5, 47.3);
    const DrTrack& t = slot(v).dr_track;
    ASSERT_GT(t.longitude.size(), 100u);
    const std::string path = dir.file("dead_reckoned_walk_data_0.csv");
    press(cell("which_3d_dr_export_track_ready"));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written while the button is down";
    release(cell("which_3d_dr_export_track_ready"));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(b.fakes.tray.balloons.back().text, "File(s) created");
    const auto lines = crlf_lines(path);
    ASSERT_EQ(lines.size(), t.longitude.size() + 1);
    EXPECT_EQ(lines[0], "Longitude,Latitude,Altitude");
    for (std::size_t k = 0; k < t.longitude.size(); k += 41) {
        const auto c = cells_of(lines[k + 1]);
        ASSERT_EQ(c.size(), 3u) << lines[k + 1];
        EXPECT_NEAR(std::stod(c[0]), t.longitude[k], 1e-9) << k;
        EXPECT_NEAR(std::stod(c[1]), t.latitude[k], 1e-9) << k;
        EXPECT_NEAR(std::stod(c[2]), t.height[k], 1e-6) << k;
    }

    std::filesystem::resize_file(path, 5);
    b.fakes.prompts.answers.push_back(Answer::No);
    click(cell("which_3d_dr_export_track_ready"));
    EXPECT_EQ(std::filesystem::file_size(path), 5u);
    EXPECT_EQ(b.fakes.prompts.shown.back().caption, "Overwrite?");
}

// A track started eleven metres from the North Pole: every point stays on the globe (latitude at
// most 90 degrees, longitude within a half turn), and each point is where stepping the same
// headings and step lengths on the sphere puts it, over the pole and down the other side.
TEST_F(DrTrackFiles, ATrackBesideThePoleWalksOverItOnTheSphere) {
    const double lon0 = 10.0, lat0 = 89.9999;
    const int v = flat_track_from(lon0, lat0);
    const DrTrack& t = slot(v).dr_track;
    ASSERT_GT(t.sample.size(), 2000u);
    const double step = slot(v).dr_settings.dr_step_coefficient[0];
    ASSERT_GT(step, 0.0);
    Vec p = unit(lon0, lat0);
    double worst = 0, nearest_pole = 90, furthest = 0;
    for (std::size_t k = 1; k < t.sample.size(); ++k) {
        ASSERT_LE(std::fabs(t.latitude[k]), 90.0) << "point " << k;
        ASSERT_LE(std::fabs(t.longitude[k]), 180.0) << "point " << k;
        p = walk(p, step, wb.store.at(69, t.sample[k]) / 4096.0);
        const Vec q = unit(t.longitude[k], t.latitude[k]);
        const Vec dv{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        worst = std::max(worst, norm(dv) * kStepSphere);
        nearest_pole = std::min(nearest_pole, (90.0 - std::asin(std::clamp(p[2], -1.0, 1.0)) / kDeg) * kDeg * kStepSphere);
        furthest = std::max(furthest, norm({p[0] - unit(lon0, lat0)[0], p[1] - unit(lon0, lat0)[1], p[2] - unit(lon0, lat0)[2]}) *
                                          kStepSphere);
    }
    EXPECT_LT(worst, 0.01) << "metres from the track stepped on the sphere";
    // The walk goes far enough to matter: well past the pole's distance from the start.
    EXPECT_GT(furthest, 30.0);
    EXPECT_LT(nearest_pole, 11.2);
}

// The centripetal export's start and stop rows carry the clock of the track's first and last
// samples, the year with its four digits as the year channel holds it.
TEST_F(DrTrackFiles, TheCentripetalExportWritesTheYearAsItIs) {
    const int v = make_engaged(VisKind::CentripetalTrack);
    ASSERT_EQ(slot(v).kind, VisKind::CentripetalTrack);
    click(cell("which_3d_centripetal_export_ready"));
    const auto lines = crlf_lines(dir.file("centripetal_track_walk_data_0.csv"));
    ASSERT_GT(lines.size(), 3u);
    const std::int64_t L = slot(v).event_start, R = slot(v).event_end;
    ASSERT_GT(R, L + 1);
    auto clock = [&](std::int64_t i) {
        char b[64];
        std::snprintf(b, sizeof b, "%02d:%02d:%02d %02d/%02d/%04d", wb.store.at(12, i), wb.store.at(11, i), wb.store.at(10, i),
                      wb.store.at(17, i), wb.store.at(58, i), wb.store.at(59, i));
        return std::string(b);
    };
    ASSERT_GE(wb.store.at(59, L), 2000);
    EXPECT_EQ(lines[1], "Track start time,," + clock(L) + ",,,,,");
    EXPECT_EQ(lines[2], "Track stop time,," + clock(R - 1) + ",,,,,");
}

}  // namespace
}  // namespace vekt::testing
