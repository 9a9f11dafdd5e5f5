// The fly-wire cells of the rotation-correction slot, worked through the view's own press, move
// and release handlers: a generated logger file of the second fly-wire layout (both sensors)
// chosen in the data-file dialog and loaded, the slot made with the ring, a sensor chosen with
// its cell and turned with a Ctrl drag, and the store that turns the first sensor's saved points
// by the slot's view. Expected matrices come from the trackball written out in
// support/trackball_expectations.h; the stored points from the view angles turned into a rotation
// here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/instruments/instruments_state.h"
#include "app/load/main_loop.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "support/menu_hand.h"
#include "support/sector_load.h"
#include "support/trackball_expectations.h"

namespace vekt::testing {
namespace {

// The rotation of yaw, pitch and roll (radians) through the quaternion of their half angles, as
// a matrix acting on column vectors.
M3 yaw_pitch_roll(double yaw, double pitch, double roll) {
    const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2), cp = std::cos(pitch / 2), sp = std::sin(pitch / 2),
                 cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    double w = cr * cp * cy + sr * sp * sy, x = sr * cp * cy - cr * sp * sy, y = cr * sp * cy + sr * cp * sy,
           z = cr * cp * sy - sr * sp * cy;
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    w /= n, x /= n, y /= n, z /= n;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

class FlyWireScene : public MenuHandTest {
protected:
    TempDir dir;

    void SetUp() override {
        fixtures::FixtureOptions o = fixtures::fixture_options_of(fixtures::FixtureLayout::FW2);
        o.data_units = 6;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        const std::string path = dir.file("flywire" + fx.extension);
        fx.write(path);
        ASSERT_TRUE(choose_file_kind(b, path, entry_txt));
        wb.controls.set_checked("interpolate_cb", false);
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_TRUE(wb.input.flags.new_flywire_2);
        W = wb.vis.opengl_3d_width_val;
        H = wb.vis.opengl_3d_height_val;
    }

    void drag(Px from, Px to, Modifiers m = none) {
        press(from, PressButton::Left, m);
        PointerInput i = in(to, m);
        i.left = true;
        panel1_MouseMove(wb, i);
        release(to, PressButton::Left, m);
    }
    const RotationCorrection& correction() const {
        return wb.vis.slot_blocks[static_cast<std::size_t>(wb.vis.which_3d_engaged - 1)].rotation_correction;
    }
    const SettingsMenuState& menu() { return wb.interaction().menu; }
};

// Each sensor's cell hands the Ctrl drag to that sensor's matrix (the other cell lets go), a
// second press hands it back to the correction; each matrix turns on from where it stood.
TEST_F(FlyWireScene, TheChosenSensorsMatrixTurnsWithTheCtrlDragAndTheOthersStay) {
    Visualisation& v = slot(make_engaged(VisKind::RotationCorrection));
    const double r = v.size * (H / 3) * 0.5;
    const auto off = [&](double dx, double dy) { return Px{v.screen_x + static_cast<int>(dx), v.screen_y - static_cast<int>(dy)}; };
    expect_matrix(of_slot(v.flywire1_rotation), identity, "fresh sensor 1");
    expect_matrix(of_slot(v.flywire2_rotation), identity, "fresh sensor 2");

    click(cell("which_3d_newflywire_fw1_ready"));
    ASSERT_TRUE(menu().which_3d_newflywire_fw1_sel);
    drag(off(20, 10), off(-15, 25), ctrl);
    M3 one = trackball(20, 10, -15, 25, r);
    expect_matrix(of_slot(v.flywire1_rotation), one, "sensor 1 turned");
    expect_matrix(of_slot(v.flywire2_rotation), identity, "sensor 2 stays");
    expect_matrix(of_slot(correction().correction), identity, "the correction stays");

    click(cell("which_3d_newflywire_fw2_ready"));
    ASSERT_TRUE(menu().which_3d_newflywire_fw2_sel);
    ASSERT_FALSE(menu().which_3d_newflywire_fw1_sel);
    drag(off(-10, -20), off(30, 5), ctrl);
    const M3 two = trackball(-10, -20, 30, 5, r);
    expect_matrix(of_slot(v.flywire2_rotation), two, "sensor 2 turned");
    expect_matrix(of_slot(v.flywire1_rotation), one, "sensor 1 stays");

    click(cell("which_3d_newflywire_fw1_ready"));
    drag(off(5, 5), off(25, -10), ctrl);
    one = product(trackball(5, 5, 25, -10, r), one);
    expect_matrix(of_slot(v.flywire1_rotation), one, "sensor 1 again, from where it stood");

    click(cell("which_3d_newflywire_fw1_ready"));  // nothing chosen: the correction turns
    ASSERT_FALSE(menu().which_3d_newflywire_fw1_sel || menu().which_3d_newflywire_fw2_sel);
    drag(off(-25, 5), off(5, -30), ctrl);
    expect_matrix(of_slot(correction().correction), trackball(-25, 5, 5, -30, r), "the correction turned");
    expect_matrix(of_slot(v.flywire1_rotation), one, "sensor 1 stays");
    expect_matrix(of_slot(v.flywire2_rotation), two, "sensor 2 stays");
}

// The store turns every saved point of sensor 1 by the slot's view (turn, tilt and spin taken as
// yaw, pitch and roll) once it is armed by a plain press, then puts the slot's orientation back to
// the identity; sensor 2's points stay.
TEST_F(FlyWireScene, TheArmedStoreTurnsTheFirstSensorsSavedPointsByTheView) {
    Visualisation& v = slot(make_engaged(VisKind::RotationCorrection));
    const auto off = [&](double dx, double dy) { return Px{v.screen_x + static_cast<int>(dx), v.screen_y - static_cast<int>(dy)}; };
    drag(off(10, -20), off(30, 5));  // a plain drag turns the view: new angles and orientation
    expect_matrix(of_slot(v.rotation), trackball(10, -20, 30, 5, v.size * (H / 3) * 0.5), "the view turned");

    const FlyWireListsState& l = instruments(wb).fly_wire;
    const std::vector<float> one = l.flywire1_copy_save, two = l.flywire2_copy_save;
    ASSERT_GT(one.size(), 30u);

    click(cell("which_3d_newflywire_store_ready"), PressButton::Left, ctrl);  // not armed: nothing
    EXPECT_EQ(l.flywire1_copy_save, one);
    click(cell("which_3d_newflywire_store_ready"));
    ASSERT_TRUE(menu().which_3d_newflywire_store_sel);
    EXPECT_EQ(l.flywire1_copy_save, one);

    const double deg = std::numbers::pi / 180;
    const M3 turn = yaw_pitch_roll(v.turn * deg, v.tilt * deg, v.spin * deg);
    click(cell("which_3d_newflywire_store_ready"), PressButton::Left, ctrl);
    ASSERT_EQ(l.flywire1_copy_save.size(), one.size());
    for (std::size_t i = 0; i + 2 < one.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            const double want = turn[a][0] * one[i] + turn[a][1] * one[i + 1] + turn[a][2] * one[i + 2];
            ASSERT_NEAR(l.flywire1_copy_save[i + static_cast<std::size_t>(a)], want, 1e-4 * (1 + std::fabs(want)))
                << "point " << i / 3 << " axis " << a;
        }
    EXPECT_EQ(l.flywire2_copy_save, two);
    expect_matrix(of_slot(v.rotation), identity, "the view back to the identity");
}

class FlyWireCellsOnTheExample : public MenuHandTest {};

// A file without the second sensor set: the sensor cells change nothing of what the Ctrl drag
// turns, and the store does nothing.
TEST_F(FlyWireCellsOnTheExample, WithoutBothFlyWireSensorsTheCtrlDragTurnsTheCorrection) {
    Visualisation& v = slot(make_engaged(VisKind::RotationCorrection));
    ASSERT_FALSE(wb.input.flags.new_flywire_2);
    const double r = v.size * (H / 3) * 0.5;
    const auto off = [&](double dx, double dy) { return Px{v.screen_x + static_cast<int>(dx), v.screen_y - static_cast<int>(dy)}; };
    click(cell("which_3d_newflywire_fw1_ready"));
    press(off(20, 10), PressButton::Left, ctrl);
    PointerInput i = in(off(-15, 25), ctrl);
    i.left = true;
    panel1_MouseMove(wb, i);
    release(off(-15, 25), PressButton::Left, ctrl);
    const RotationCorrection& c = wb.vis.slot_blocks[static_cast<std::size_t>(wb.vis.which_3d_engaged - 1)].rotation_correction;
    expect_matrix(of_slot(c.correction), trackball(20, 10, -15, 25, r), "the correction turned");
    expect_matrix(of_slot(v.flywire1_rotation), identity, "sensor 1 stays");
    click(cell("which_3d_newflywire_store_ready"));
    EXPECT_FALSE(wb.interaction().menu.which_3d_newflywire_store_sel);
}

}  // namespace
}  // namespace vekt::testing
