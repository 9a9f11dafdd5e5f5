// The orientation scene of the "QM Orientation / mag offsets" page drawn in the view, the user's
// way on the loaded example: "Show orientation" ticked, the scene's place, scale and view turns
// set on its sliders, the logger's turn chosen on the page's list and ticks; each frame probed where
// this test's own turn of the board puts its pieces. Then the rings and arrow, and "View Q'mar",
// which shows the logger with its arrow at the scene's place.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QSlider>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "support/view_hand.h"

namespace vekt::testing {
namespace {

using M = std::array<double, 9>;  // row-major 3 x 3
M mul(const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}
// A right-handed turn by `deg` about axis 0 x, 1 y, 2 z.
M turn(int axis, double deg) {
    const double t = deg * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
    if (axis == 0) return {1, 0, 0, 0, c, -s, 0, s, c};
    if (axis == 1) return {c, 0, s, 0, 1, 0, -s, 0, c};
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}
std::array<double, 3> turned(const M& m, const std::array<double, 3>& p) {
    return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
            m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
}
// The logger as the page sets it: turned about z by the list's quarter turns, then by each tick in
// the page's order (X -90, Y +180, Y +90), about the fixed axes; then the view's turns (z, y, x).
M scene_turn(int quarter, bool x90, bool y180, bool y90, double vx, double vy, double vz) {
    M m = turn(2, 90.0 * quarter);
    if (x90) m = mul(turn(0, -90), m);
    if (y180) m = mul(turn(1, 180), m);
    if (y90) m = mul(turn(1, 90), m);
    return mul(turn(0, vx), mul(turn(1, vy), mul(turn(2, vz), m)));
}

// The board's pieces on its top as this test knows them (x and z ranges, colour).
struct Piece {
    double x0, x1, z0, z1;
    std::array<int, 3> rgb;
};
constexpr Piece chip{-0.06, 0.06, -0.06, 0.06, {0, 0, 0}};
constexpr Piece label{-0.05, 0.05, 0.095, 0.195, {191, 191, 191}};
constexpr Piece plate{-0.1, 0.11, -0.18, 0.1, {191, 191, 191}};
constexpr std::array<int, 3> board_bottom{51, 153, 0};

bool near(QRgb p, const std::array<int, 3>& c, int tol = 16) {
    return std::abs(qRed(p) - c[0]) <= tol && std::abs(qGreen(p) - c[1]) <= tol && std::abs(qBlue(p) - c[2]) <= tol;
}

class OrientationSceneDraw : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();

    void tick(const char* name, bool on) {
        show_page_of(*win.w, name);
        auto* b = qobject_cast<QCheckBox*>(win.w->widget(name));
        ASSERT_NE(b, nullptr) << name;
        if (b->isChecked() != on) b->click();
        ASSERT_EQ(wb.controls.checked(name), on) << name;
    }
    void slide(const char* name, int value) {
        show_page_of(*win.w, name);
        auto* s = qobject_cast<QSlider*>(win.w->widget(name));
        ASSERT_NE(s, nullptr) << name;
        s->setValue(value);
        ASSERT_EQ(wb.controls.value(name), value) << name;
    }
    void choose(const char* name, int index) {
        show_page_of(*win.w, name);
        auto* c = qobject_cast<QComboBox*>(win.w->widget(name));
        ASSERT_NE(c, nullptr) << name;
        c->setCurrentIndex(index);
        ASSERT_EQ(wb.controls.selected(name), index) << name;
    }
    // Pixel of board point p with the scene centred at (cx, cy), `k` scene units a board unit.
    QPoint pixel(const M& r, double cx, double cy, double k, std::array<double, 3> p) const {
        const auto q = turned(r, p);
        return pixel_of(cx + k * q[0], cy + k * q[1], W, H);
    }
    double centre_x(int horiz) const { return (2 * horiz / 100.0 - 1) * 1.5 * W / H; }
    static double centre_y(int vert) { return (1 - 2 * vert / 100.0) * 1.5; }
};

TEST_F(OrientationSceneDraw, EveryTurnOfTheListAndTicksPutsTheBoardWhereItsTurnSays) {
    // Nothing of the scene while "Show orientation" is clear.
    const QImage before = frame(*win.w);
    tick("orientation_scene_show_cb", true);
    tick("orientation_scene_QM_discs_cb", false);
    tick("orientation_scene_show_3d_arrow_cb", false);
    slide("orientation_scene_QM_horiz", 50);
    slide("orientation_scene_QM_vert", 50);
    slide("orientation_scene_QM_scale", 40);
    slide("orientation_scene_QM_rotate_z", 0);
    const double k = 4.0;
    const QPoint centre = pixel_of(0, 0, W, H);
    EXPECT_FALSE(near(before.pixel(centre), chip.rgb, 4) && near(before.pixel(pixel_of(0, -0.58, W, H)), label.rgb, 4));

    int probed = 0, tops = 0, bottoms = 0;
    for (int row = 0; row < 32; ++row) {
        const int quarter = row / 8;
        const bool x90 = (row & 1) != 0, y180 = (row & 2) != 0, y90 = (row & 4) != 0;
        choose("orientation_scene_QM_orient", quarter);
        tick("orientation_scene_QM_rot_x_cb", x90);
        tick("orientation_scene_QM_rot_y180_cb", y180);
        tick("orientation_scene_QM_rot_y90_cb", y90);
        // The view turned (90 about x, none, or 90 about y) so that the board faces the viewer.
        M r{};
        int view_x = 0, view_y = 0;
        for (const auto& [vx, vy] : {std::pair{90, 0}, std::pair{0, 0}, std::pair{0, 90}}) {
            r = scene_turn(quarter, x90, y180, y90, vx, vy, 0);
            view_x = vx, view_y = vy;
            if (std::abs(r[7]) > 0.5) break;
        }
        ASSERT_GT(std::abs(r[7]), 0.5) << "row " << row;
        slide("orientation_scene_QM_rotate_x", view_x * 10);
        slide("orientation_scene_QM_rotate_y", view_y * 10);
        const QImage img = frame(*win.w);
        // r[7]: how far the board's top (+y) faces the viewer (view +z).
        if (r[7] > 0) {
            for (const Piece* p : {&chip, &label}) {
                const QRgb got = img.pixel(pixel(r, 0, 0, k, {(p->x0 + p->x1) / 2, 0.011, (p->z0 + p->z1) / 2}));
                EXPECT_TRUE(near(got, p->rgb)) << "row " << row << ": " << qRed(got) << " " << qGreen(got) << " " << qBlue(got);
            }
            ++tops;
        } else {
            const QRgb got = img.pixel(pixel(r, 0, 0, k, {0.0, -0.011, -0.04}));
            EXPECT_TRUE(near(got, plate.rgb)) << "row " << row << ": " << qRed(got) << " " << qGreen(got) << " " << qBlue(got);
            const QRgb bottom = img.pixel(pixel(r, 0, 0, k, {-0.16, -0.01, 0.16}));
            EXPECT_TRUE(near(bottom, board_bottom)) << "row " << row << ": " << qRed(bottom) << " " << qGreen(bottom) << " "
                                                    << qBlue(bottom);
            ++bottoms;
        }
        ++probed;
    }
    EXPECT_EQ(probed, 32);
    EXPECT_GT(tops, 0);
    EXPECT_GT(bottoms, 0);
    slide("orientation_scene_QM_rotate_x", 900);
    slide("orientation_scene_QM_rotate_y", 0);

    // The scene moved and shrunk: the chip follows the sliders.
    choose("orientation_scene_QM_orient", 0);
    tick("orientation_scene_QM_rot_x_cb", false);
    tick("orientation_scene_QM_rot_y180_cb", false);
    tick("orientation_scene_QM_rot_y90_cb", false);
    slide("orientation_scene_QM_horiz", 30);
    slide("orientation_scene_QM_vert", 60);
    slide("orientation_scene_QM_scale", 30);
    const M up = scene_turn(0, false, false, false, 90, 0, 0);
    const QImage moved = frame(*win.w);
    EXPECT_TRUE(near(moved.pixel(pixel(up, centre_x(30), centre_y(60), 3.0, {0, 0.011, 0})), chip.rgb));
    EXPECT_TRUE(near(moved.pixel(pixel(up, centre_x(30), centre_y(60), 3.0, {0, 0.011, 0.145})), label.rgb));

    // Unticked, the scene is gone from there.
    tick("orientation_scene_show_cb", false);
    const QImage hidden = frame(*win.w);
    EXPECT_FALSE(near(hidden.pixel(pixel(up, centre_x(30), centre_y(60), 3.0, {0, 0.011, 0.145})), label.rgb, 4));
}

TEST_F(OrientationSceneDraw, RingsAndArrowFollowTheirTicks) {
    tick("orientation_scene_show_cb", true);
    slide("orientation_scene_QM_horiz", 50);
    slide("orientation_scene_QM_vert", 50);
    slide("orientation_scene_QM_scale", 40);
    slide("orientation_scene_QM_rotate_x", 900);
    slide("orientation_scene_QM_rotate_y", 300);  // 30 degrees about y, then 90 about x
    slide("orientation_scene_QM_rotate_z", 0);
    const double k = 4.0, radius = 0.32;
    // The ring about y, turned by the view to lie flat in it: a circle of radius 0.32 k around the
    // centre, green. The arrow runs along the board's +x over its top, yellow.
    const M r = scene_turn(0, false, false, false, 90, 30, 0);
    const std::array<int, 3> green{77, 255, 77}, yellow{255, 217, 26};
    const auto ring_hits = [&](const QImage& img) {
        int hits = 0;
        for (int a = 0; a < 12; ++a) {
            const double t = (a * 30 + 7) * std::numbers::pi / 180.0;
            const QPoint p = pixel_of(k * radius * std::cos(t), k * radius * std::sin(t), W, H);
            bool found = false;
            for (int dx = -1; dx <= 1 && !found; ++dx)
                for (int dy = -1; dy <= 1 && !found; ++dy) found = near(img.pixel(p + QPoint(dx, dy)), green, 30);
            hits += found;
        }
        return hits;
    };
    // Beside the arrow's middle line, which the rings about x and z cross edge on.
    const QPoint arrow = pixel(r, 0, 0, k, {0.28, 0.07, 0.03});
    const QImage both = frame(*win.w);
    EXPECT_GE(ring_hits(both), 10);
    EXPECT_TRUE(near(both.pixel(arrow), yellow, 20)) << qRed(both.pixel(arrow)) << " " << qGreen(both.pixel(arrow));

    tick("orientation_scene_QM_discs_cb", false);
    tick("orientation_scene_show_3d_arrow_cb", false);
    const QImage none = frame(*win.w);
    EXPECT_LE(ring_hits(none), 1);
    EXPECT_FALSE(near(none.pixel(arrow), yellow, 20));
}

// "View Q'mar" shows the logger with its arrow at the scene's place, under the scene's turns.
TEST_F(OrientationSceneDraw, ViewQmarShowsTheLoggerAndItsArrow) {
    ASSERT_FALSE(wb.controls.checked("orientation_scene_show_cb"));
    tick("orientation_scene_show_3d_arrow_cb", false);
    slide("orientation_scene_QM_scale", 40);
    click(*win.w, "heading_test_button");
    EXPECT_TRUE(wb.controls.checked("orientation_scene_show_cb"));
    EXPECT_TRUE(wb.controls.checked("orientation_scene_show_3d_arrow_cb"));
    const int horiz = wb.controls.value("orientation_scene_QM_horiz"), vert = wb.controls.value("orientation_scene_QM_vert");
    const double vx = wb.controls.value("orientation_scene_QM_rotate_x") / 10.0;
    const double vy = wb.controls.value("orientation_scene_QM_rotate_y") / 10.0;
    const double vz = wb.controls.value("orientation_scene_QM_rotate_z") / 10.0;
    const M r = scene_turn(0, false, false, false, vx, vy, vz);
    ASSERT_GT(r[7], 0.3);  // the top faces the viewer under the page's turns
    const QImage img = frame(*win.w);
    const QRgb got = img.pixel(pixel(r, centre_x(horiz), centre_y(vert), 4.0, {0, 0.011, 0.145}));
    EXPECT_TRUE(near(got, label.rgb)) << qRed(got) << " " << qGreen(got) << " " << qBlue(got);
    const QRgb tip = img.pixel(pixel(r, centre_x(horiz), centre_y(vert), 4.0, {0.28, 0.07, 0.03}));
    EXPECT_TRUE(near(tip, {255, 217, 26}, 20)) << qRed(tip) << " " << qGreen(tip) << " " << qBlue(tip);
}

}  // namespace
}  // namespace vekt::testing
