// The device-orientation slot (kind 13) the user's way: made with the selector ring on the loaded
// example, enlarged with the wheel, its orientation stepped through all 24 entries with the wheel
// on its orientation cell, each frame probed where this test's own turn of the housing puts the
// board's pieces; then the orientation applied to the heading with a press; the animal turned to
// the heading at the left white line as the line is moved.
#include <QImage>
#include <QSlider>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "support/view_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

using M = std::array<int, 9>;  // row-major quarter-turn matrices
M mul(const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}
M quarter(int axis, int deg) {
    const M q[3] = {{1, 0, 0, 0, 0, -1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, -1, 0, 0}, {0, -1, 0, 1, 0, 0, 0, 0, 1}};
    M r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < (((deg / 90) % 4) + 4) % 4; ++k) r = mul(q[axis], r);
    return r;
}
// The housing's turn for entry e: the entry's two turns (angle, axis 0 x / 1 y / 2 z), then -90
// about z and +90 about x, each about the axes the turns before left: R1 R2 Rz(-90) Rx(90).
M housing_turn(int e) {
    const int t[24][4] = {{0, 0, 0, 0},     {90, 0, 0, 0},     {-180, 0, 0, 0},   {-90, 0, 0, 0},   {-90, 2, 0, 0},
                          {90, 0, -90, 2},  {180, 0, 270, 2},  {270, 0, -90, 2},  {-180, 2, 0, 0},  {180, 2, -90, 0},
                          {-180, 2, 180, 0}, {-180, 2, 90, 0}, {0, 0, 90, 2},     {90, 0, 90, 2},   {-90, 2, 180, 0},
                          {-90, 0, 90, 2},  {90, 1, 0, 0},     {90, 1, 90, 2},    {90, 1, 180, 2},  {90, 1, 270, 2},
                          {-90, 1, 0, 2},   {-90, 1, 270, 2},  {-90, 1, 180, 2},  {-90, 1, 90, 2}};
    return mul(quarter(t[e][1], t[e][0]), mul(quarter(t[e][3], t[e][2]), mul(quarter(2, -90), quarter(0, 90))));
}
std::array<double, 3> apply(const M& m, double x, double y, double z) {
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z, m[6] * x + m[7] * y + m[8] * z};
}

// The board as this test knows it: pieces standing on its top (y 0.01 .. 0.06), flat pieces on
// its top (y 0.011) and the plate under it, x and z ranges, with their colours.
struct Piece {
    double x0, x1, z0, z1;
    std::array<int, 3> rgb;
};
constexpr Piece blocks[] = {{0.15, 0.2, -0.18, 0, {77, 102, 77}},   {0.15, 0.2, 0.01, 0.1, {77, 102, 77}},
                            {-0.2, -0.15, 0.01, 0.08, {77, 102, 77}}, {-0.2, -0.15, -0.05, 0, {77, 102, 77}},
                            {0, 0.08, -0.2, -0.15, {77, 102, 0}}};
constexpr Piece on_top[] = {{-0.06, 0.06, -0.06, 0.06, {0, 0, 0}},      {-0.05, 0.05, 0.095, 0.195, {191, 191, 191}},
                            {0.13, 0.18, 0.12, 0.195, {0, 0, 0}},       {-0.19, -0.09, 0.15, 0.19, {128, 128, 128}},
                            {-0.19, -0.09, 0.1, 0.14, {128, 128, 128}}};
constexpr Piece plate{-0.1, 0.11, -0.18, 0.1, {191, 191, 191}};
constexpr std::array<int, 3> board_top{51, 153, 77}, board_bottom{51, 153, 0};
bool inside(const Piece& p, double x, double z) { return x > p.x0 && x < p.x1 && z > p.z0 && z < p.z1; }

bool near(QRgb p, const std::array<int, 3>& c) {
    return std::abs(qRed(p) - c[0]) <= 14 && std::abs(qGreen(p) - c[1]) <= 14 && std::abs(qBlue(p) - c[2]) <= 14;
}
bool connector(QRgb p) {
    for (const Piece& b : blocks)
        if (near(p, b.rgb)) return true;
    return near(p, {128, 128, 0}) || near(p, {128, 102, 0});
}

class DeviceOrientationScene : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    void open_options_page() {
        click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
        click_at(view, menu_cell(1, 0, W, H));
    }
    // Pixel of model point p of the board when slot v shows entry e.
    QPoint pixel(int v, int e, double x, double y, double z) const {
        const Visualisation& s = slot(v);
        const auto q = apply(housing_turn(e), 2 * x, 2 * y, 2 * z);
        return pixel_of(s.desk_x + s.size * q[0], s.desk_y + s.size * q[1], W, H);
    }
    // Steps the orientation with the wheel on its cell until it shows entry e.
    void show_entry(int v, int e) {
        for (int k = 0; k < 30 && slot(v).device_orientation_index != e; ++k)
            wheel(view, menu_cell(2, 4, W, H), slot(v).device_orientation_index > e);
        ASSERT_EQ(slot(v).device_orientation_index, e);
    }
};

TEST_F(DeviceOrientationScene, EveryOrientationPutsTheBoardWhereItsTurnSays) {
    const int v = win.make_engaged(VisKind::DeviceOrientation);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::DeviceOrientation);
    EXPECT_EQ(z.name, "Device orientation");
    EXPECT_EQ(z.housing_model, wb.magcal.device_orientation_selection_value);
    // The wheel away from the menu enlarges the slot so that the board's pieces are many pixels.
    for (int k = 0; k < 200 && z.size < 1.0f; ++k) wheel(view, pixel_of(0.35, -0.45, W, H), true);
    ASSERT_GE(z.size, 1.0f);
    for (int k = 0; k < 16; ++k) ASSERT_FLOAT_EQ(z.rotation[static_cast<std::size_t>(k)], k % 5 == 0 ? 1.f : 0.f) << k;
    open_options_page();

    const double xs[] = {-0.165, -0.125, -0.03, 0.03, 0.165}, zs[] = {-0.165, -0.1, -0.025, 0.045, 0.17};
    int probed = 0;
    for (int e = 0; e < 24; ++e) {
        show_entry(v, e);
        const QImage img = frame(*win.w);
        const M r = housing_turn(e);
        // The model direction the viewer looks along (view +z, towards the viewer).
        const std::array<double, 3> to_viewer{static_cast<double>(r[6]), static_cast<double>(r[7]), static_cast<double>(r[8])};
        for (const double x : xs)
            for (const double zz : zs) {
                if (to_viewer[1] != 0) {
                    // The board faces the viewer: the top's pieces or the bottom's plate.
                    std::array<int, 3> want = to_viewer[1] > 0 ? board_top : board_bottom;
                    if (to_viewer[1] > 0) {
                        for (const Piece& p : on_top)
                            if (inside(p, x, zz)) want = p.rgb;
                        for (const Piece& p : blocks)
                            if (inside(p, x, zz)) want = p.rgb;
                    } else if (inside(plate, x, zz)) {
                        want = plate.rgb;
                    }
                    const QPoint px = pixel(v, e, x, 0, zz);
                    const QRgb got = img.pixel(px);
                    EXPECT_TRUE(near(got, want)) << "entry " << e << " at " << x << ", " << zz << ": " << qRed(got) << " "
                                                 << qGreen(got) << " " << qBlue(got);
                } else {
                    // Edge on: above the board only the standing pieces show, below it nothing of
                    // the board. The line of sight runs along model x or z.
                    for (const double y : {0.035, -0.035}) {
                        bool hit = false;
                        for (const Piece& p : blocks)
                            hit = hit || (y > 0 && (to_viewer[0] != 0 ? (zz > p.z0 && zz < p.z1) : (x > p.x0 && x < p.x1)));
                        const QRgb got = img.pixel(pixel(v, e, x, y, zz));
                        EXPECT_EQ(connector(got), hit) << "entry " << e << " at " << x << ", " << y << ", " << zz << ": "
                                                       << qRed(got) << " " << qGreen(got) << " " << qBlue(got);
                    }
                }
                ++probed;
            }
    }
    EXPECT_EQ(probed, 24 * 25);
}

// Housing 0, entry 9 ("- X", "- Y", "- Z"): the press applies axes 0 2 1, pitch 0, roll 2, signs
// +1 +1 -1 -1 -1, both inversions clear, and keeps the entry as the last applied. A triple that
// only partly matches is not applied.
TEST_F(DeviceOrientationScene, PressAppliesTheMatchedOrientationToTheHeading) {
    const int v = win.make_engaged(VisKind::DeviceOrientation);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.housing_model, 0);
    open_options_page();
    show_entry(v, 9);
    EXPECT_EQ(z.orientation_axis_1, 1);
    EXPECT_EQ(z.orientation_axis_2, 3);
    EXPECT_EQ(z.orientation_axis_3, 5);
    ASSERT_TRUE(z.orientation_surge_match && z.orientation_heave_match && z.orientation_sway_match);
    click_at(view, menu_cell(2, 4, W, H));
    const ChannelMirrors& m = wb.mirrors;
    EXPECT_EQ(wb.controls.selected(ctl::mag_heading_combo1), 0);
    EXPECT_EQ(wb.controls.selected(ctl::mag_heading_combo2), 2);
    EXPECT_EQ(wb.controls.selected(ctl::mag_heading_combo3), 1);
    EXPECT_EQ(wb.controls.selected(ctl::mag_heading_pitch_combo), 0);
    EXPECT_EQ(wb.controls.selected(ctl::mag_heading_roll_combo), 2);
    EXPECT_EQ((std::array<int, 5>{m.compass_1_neg_val, m.compass_2_neg_val, m.compass_3_neg_val, m.compass_4_neg_val,
                                  m.compass_5_neg_val}),
              (std::array<int, 5>{1, 1, -1, -1, -1}));
    EXPECT_FALSE(wb.controls.checked(ctl::mag_compass_final_pitch_invert_cb));
    EXPECT_FALSE(wb.controls.checked(ctl::mag_compass_final_roll_invert_cb));
    EXPECT_EQ(wb.magcal.device_24_orientation_value, 9);
    EXPECT_EQ(wb.magcal.device_orientation_selection_value, 0);

    // The sway axis stepped to "Z": "- X", "- Y", "Z" is no entry of the housing; the press is refused.
    for (int k = 0; k < 6 && z.orientation_axis_3 != 4; ++k) wheel(view, menu_cell(2, 2, W, H), z.orientation_axis_3 > 4);
    ASSERT_EQ(z.orientation_axis_3, 4);
    EXPECT_FALSE(z.orientation_sway_match);
    EXPECT_EQ(z.device_orientation_index, 9);
    // The third sign flipped with its button on the orientation page; the refused press leaves it.
    click(*win.w, "compass_3_neg_button");
    ASSERT_EQ(m.compass_3_neg_val, 1);
    click_at(view, menu_cell(2, 4, W, H));
    EXPECT_EQ(m.compass_3_neg_val, 1);
    EXPECT_EQ(wb.magcal.device_24_orientation_value, 9);
}

// The long axis of the animal's outline seen from above (x, z of its vertices), degrees from +x
// towards +z, 0 .. 180.
double long_axis(const vekt::DeviceOrientationScene& s) {
    double mx = 0, mz = 0, n = 0;
    for (std::size_t i = static_cast<std::size_t>(s.board_triangles) * 9; i + 2 < s.vertices.size(); i += 3) {
        mx += s.vertices[i];
        mz += s.vertices[i + 2];
        ++n;
    }
    mx /= n;
    mz /= n;
    double cxx = 0, czz = 0, cxz = 0;
    for (std::size_t i = static_cast<std::size_t>(s.board_triangles) * 9; i + 2 < s.vertices.size(); i += 3) {
        const double x = s.vertices[i] - mx, z = s.vertices[i + 2] - mz;
        cxx += x * x;
        czz += z * z;
        cxz += x * z;
    }
    const double a = 0.5 * std::atan2(2 * cxz, cxx - czz) * 180 / 3.141592653589793;
    return a < 0 ? a + 180 : a;
}
double apart_mod_180(double a, double b) {
    const double d = std::fmod(std::fmod(a - b, 180.0) + 180.0, 180.0);
    return std::min(d, 180 - d);
}

TEST_F(DeviceOrientationScene, AnimalTurnsToTheHeadingAtTheLeftWhiteLine) {
    const int v = win.make_engaged(VisKind::DeviceOrientation);
    auto* slider = qobject_cast<QSlider*>(win.w->widget("values_slider"));
    ASSERT_NE(slider, nullptr);
    const TraceWindow& w = wb.traces.window;
    const auto heading_at = [&](int p) { return wb.store.at(69, w.Left_extreme_value + p) / 4096.0; };
    const vekt::DeviceOrientationScene& scene = wb.vis.slot_blocks[static_cast<std::size_t>(v)].devori;
    // Places of the line whose headings lie far apart (the example animal turns as it walks).
    std::vector<int> places{slider->minimum() + 1};
    for (int p = slider->minimum() + 1; p < slider->maximum() && places.size() < 3; p += 7) {
        bool far = true;
        for (const int q : places) far = far && apart_mod_180(heading_at(p), heading_at(q)) > 35;
        if (far) places.push_back(p);
    }
    ASSERT_GE(places.size(), 2u) << "the example's headings do not spread";
    for (const int p : places) {
        slider->setValue(p);
        settle(200);
        ASSERT_EQ(w.values_slider_value, p);
        const double h = heading_at(p);
        EXPECT_LT(apart_mod_180(long_axis(scene), h), 4.0) << "line at " << p << ", heading " << h;
        EXPECT_GT(scene.board_triangles, 0);
    }
}

}  // namespace
}  // namespace vekt::testing
