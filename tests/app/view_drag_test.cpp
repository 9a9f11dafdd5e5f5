// Drags of an engaged visualisation, worked through the view's own move, press and release
// handlers on the example recording: slots made with the ring, engaged by their handle, turned,
// moved and baked with the left button, the camera moved with the right. Expected orientations
// come from the trackball written out here: the pointer on a sphere of radius
// size x (H div 3) x 0.5 pixels about the slot's centre, the turn from the press point to the
// pointer as the quaternion (unit(a x b) sqrt((1 - a.b) / 2), sqrt((1 + a.b) / 2)), applied after
// the orientation at the press.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "store/channel_table.h"
#include "support/trackball_expectations.h"
#include "support/menu_hand.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

constexpr Modifiers alt{false, false, true};

class Drag : public MenuHandTest {
protected:
    VisState& vs = wb.vis;

    // A slot of `kind` made with the ring (it stands at the view's centre, engaged).
    Visualisation& make(VisKind kind) { return slot(make_engaged(kind)); }
    // A drag with the button held from `from` through `path`, released at the last point.
    void drag(Px from, const std::vector<Px>& path, PressButton bt = PressButton::Left, Modifiers m = none) {
        press(from, bt, m);
        for (const Px& p : path) {
            PointerInput i = in(p, m);
            i.left = bt == PressButton::Left;
            i.right = bt == PressButton::Right;
            panel1_MouseMove(wb, i);
        }
        release(path.empty() ? from : path.back(), bt, m);
    }
    double radius(const Visualisation& v) const { return v.size * (H / 3) * 0.5; }
};

TEST_F(Drag, ALeftDragTurnsTheEngagedSlotByTheTrackballFromThePressPoint) {
    Visualisation& v = make(VisKind::DotPlot3d);
    const int cx = v.screen_x, cy = v.screen_y;
    const double r = radius(v);
    ASSERT_GT(r, 40.0);
    const auto off = [&](double dx, double dy) { return Px{cx + static_cast<int>(dx), cy - static_cast<int>(dy)}; };
    // Offsets in pixels from the centre, y up: inside to inside, inside to beyond the rim, and
    // beyond the rim on both ends (a turn about the view axis only).
    struct Case {
        int ax, ay, bx, by;
    };
    const Case cases[] = {{20, 10, -15, 25}, {-10, -20, 3 * static_cast<int>(r), 15}, {200, 40, -60, 190}, {12, -30, 12, -30}};
    M3 want = of_slot(v.rotation);
    expect_matrix(want, identity, "fresh slot");
    for (const Case& c : cases) {
        // The pointer wanders before it ends at b: only the press and the last point count.
        drag(off(c.ax, c.ay), {off(c.ax + 9, c.ay - 7), off(-c.bx, c.by), off(c.bx, c.by)});
        want = product(trackball(c.ax, c.ay, c.bx, c.by, r), want);
        expect_matrix(of_slot(v.rotation), want, "drag " + std::to_string(c.ax) + "," + std::to_string(c.ay));
    }
    // The beyond-the-rim drag turned about the view axis: the z axis of that turn stays put.
    const M3 rim = trackball(200, 40, -60, 190, r);
    EXPECT_NEAR(rim[2][2], 1.0, 1e-9);

    // Alt at the press: the spin follows the pointer's x, the orientation stays.
    const M3 before = of_slot(v.rotation);
    const double spin = v.spin_base;
    drag(off(30, 0), {off(-10, 5)}, PressButton::Left, alt);
    expect_matrix(of_slot(v.rotation), before, "Alt drag");
    EXPECT_DOUBLE_EQ(v.spin_base, spin + (30 - -10) * 0.25);
    EXPECT_EQ(v.drag_mode, 0);
}

// A rotation-correction slot: with Ctrl the drag turns its correction by the second trackball (the
// same trackball written out here) and leaves the slot's orientation; without Ctrl the slot turns
// and the correction stays. The difference is the turn from the slot's orientation to the
// correction: transpose(orientation) x correction.
TEST_F(Drag, CtrlTurnsTheCorrectionOfARotationCorrectionSlotByTheSecondTrackball) {
    Visualisation& v = make(VisKind::RotationCorrection);
    const RotationCorrection& c = vs.slot_blocks[static_cast<std::size_t>(vs.which_3d_engaged - 1)].rotation_correction;
    const int cx = v.screen_x, cy = v.screen_y;
    const double r = radius(v);
    const auto off = [&](double dx, double dy) { return Px{cx + static_cast<int>(dx), cy - static_cast<int>(dy)}; };
    const auto transpose = [](const M3& m) {
        M3 t{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
        return t;
    };
    const M3 home = of_slot(v.rotation);

    drag(off(20, 10), {off(0, 30), off(-15, 25)}, PressButton::Left, ctrl);
    M3 corr = trackball(20, 10, -15, 25, r);
    expect_matrix(of_slot(c.correction), corr, "first correction");
    expect_matrix(of_slot(v.rotation), home, "the slot stays");
    expect_matrix(of_slot(c.difference), product(transpose(home), corr), "first difference");

    drag(off(10, -20), {off(30, 5)});
    const M3 turned = product(trackball(10, -20, 30, 5, r), home);
    expect_matrix(of_slot(v.rotation), turned, "plain drag turns the slot");
    expect_matrix(of_slot(c.correction), corr, "and leaves the correction");

    drag(off(-25, 5), {off(5, -30)}, PressButton::Left, ctrl);
    corr = product(trackball(-25, 5, 5, -30, r), corr);
    expect_matrix(of_slot(c.correction), corr, "second correction, from where the first left it");
    expect_matrix(of_slot(v.rotation), turned, "the slot stays again");
    expect_matrix(of_slot(c.difference), product(transpose(turned), corr), "second difference");
}

// The turn by `a` radians about the unit axis u (Rodrigues).
M3 turn_about(const std::array<double, 3>& u, double a) {
    const double c = std::cos(a), s = std::sin(a), k = 1 - c;
    return {{{c + u[0] * u[0] * k, u[0] * u[1] * k - u[2] * s, u[0] * u[2] * k + u[1] * s},
             {u[1] * u[0] * k + u[2] * s, c + u[1] * u[1] * k, u[1] * u[2] * k - u[0] * s},
             {u[2] * u[0] * k - u[1] * s, u[2] * u[1] * k + u[0] * s, c + u[2] * u[2] * k}}};
}

// A left press on the reset cell puts the angles home at once and turns the slot back to the
// identity over 51 passes of the main loop, each a frame, along the arc of the turn: at pass k the
// slot stands turned by (1 - k / 51) of the angle it had, about the same axis.
TEST_F(Drag, TheResetTurnsTheSlotHomeOverFiftyOneFrames) {
    Visualisation& v = make(VisKind::DotPlot3d);
    const int cx = v.screen_x, cy = v.screen_y;
    drag({cx + 20, cy - 10}, {{cx - 15, cy - 25}});
    const M3 turned = of_slot(v.rotation);
    const double angle = std::acos((turned[0][0] + turned[1][1] + turned[2][2] - 1) / 2);
    ASSERT_GT(angle, 0.05);
    const double s2 = 2 * std::sin(angle);
    const std::array<double, 3> axis{(turned[2][1] - turned[1][2]) / s2, (turned[0][2] - turned[2][0]) / s2,
                                     (turned[1][0] - turned[0][1]) / s2};
    expect_matrix(turn_about(axis, angle), turned, "the axis and angle of the drag");

    v.tilt = v.turn = 12;
    click(cell("which_3d_reset_ready"));
    EXPECT_EQ(v.tilt, -75.0);
    EXPECT_EQ(v.turn, 315.0);
    EXPECT_TRUE(v.resetting);
    expect_matrix(of_slot(v.rotation), turned, "not turned before the first frame");
    int passes = 0;
    do {
        wb.requests.opengl_state_change = false;
        main_loop_pass(wb);
        ++passes;
        const double left = 1.0 - passes / 51.0;
        expect_matrix(of_slot(v.rotation), turn_about(axis, left * angle), "pass " + std::to_string(passes));
        EXPECT_EQ(wb.loop.animating, passes < 51) << passes;
    } while (wb.loop.animating && passes < 60);
    EXPECT_EQ(passes, 51);
    expect_matrix(of_slot(v.rotation), identity, "home");
    EXPECT_FALSE(v.resetting);
    // Nothing runs afterwards: a further pass leaves the slot at home.
    main_loop_pass(wb);
    EXPECT_FALSE(wb.loop.animating);
    expect_matrix(of_slot(v.rotation), identity, "still home");
}

TEST_F(Drag, LinkedSlotsTurnWithTheEngagedOneFromTheirOwnOrientation) {
    // The first is moved aside by its handle, the second turned alone, then both are linked ("K").
    Visualisation& a = make(VisKind::DotPlot3d);
    drag({a.screen_x, a.screen_y}, {{800, 250}});
    Visualisation& b = make(VisKind::DotPlot3d);
    drag({b.screen_x + 20, b.screen_y - 10}, {{b.screen_x - 15, b.screen_y - 25}});
    for (int i : {0, 1}) {
        engage(i);
        click(cell("which_3d_vis_link_ready"));
        ASSERT_TRUE(vs.myViz[static_cast<std::size_t>(i)].vis_link);
    }
    engage(0);
    const double r = radius(a);
    const int cx = a.screen_x, cy = a.screen_y;
    const M3 pa = of_slot(a.rotation), pb = of_slot(b.rotation);
    drag({cx + 25, cy - 5}, {{cx - 5, cy - 30}});
    const M3 t = trackball(25, 5, -5, 30, r);
    expect_matrix(of_slot(a.rotation), product(t, pa), "engaged");
    expect_matrix(of_slot(b.rotation), product(t, pb), "linked");
    EXPECT_DOUBLE_EQ(b.turn_base, a.turn_base);
    EXPECT_DOUBLE_EQ(b.tilt_base, a.tilt_base);
}

// Tilt and turn of a drag: 0.25 degree a pixel from the bases (-75 and 315 for a new slot);
// the tilt pins at 0 and at the kind's floor and goes on from the pin, the turn wraps into 0..360.
TEST_F(Drag, TiltPinsAndTurnWrapsTableOfDrags) {
    struct Step {
        int px, py;          // pixels of the view
        double tilt, turn;   // shown after this move
    };
    struct Case {
        const char* what;
        VisKind kind;
        int press_x, press_y;
        std::vector<Step> moves;
        double tilt_base, turn_base;  // after the release
    };
    const std::vector<Case> cases = {
        {"up past the floor, then back", VisKind::DotPlot3d, 900, 490, {{900, 450, -85, 315}, {900, 10, -90, 315}, {900, 50, -80, 315}}, -80, 315},
        {"a track's floor is lower", VisKind::DeadReckoning, 900, 490, {{900, 10, -180, 315}, {900, 30, -175, 315}}, -175, 315},
        {"down past 0, then back", VisKind::DotPlot3d, 900, 10, {{900, 310, 0, 315}, {900, 490, 0, 315}, {900, 450, -10, 315}}, -10, 315},
        {"left past 360", VisKind::DotPlot3d, 1000, 250, {{800, 250, -75, 365 - 360}, {600, 250, -75, 415 - 360}}, -75, 55},
        {"right", VisKind::DotPlot3d, 100, 250, {{1100, 250, -75, 65}, {1110, 250, -75, 62.5}}, -75, 62.5},
        {"no move commits nothing", VisKind::DotPlot3d, 950, 300, {}, -75, 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Visualisation& v = make(c.kind);
        ASSERT_DOUBLE_EQ(v.tilt_base, -75);
        ASSERT_DOUBLE_EQ(v.turn_base, 315);
        press({c.press_x, c.press_y});
        for (const Step& s : c.moves) {
            PointerInput i = in({s.px, s.py}, none);
            i.left = true;
            panel1_MouseMove(wb, i);
            EXPECT_DOUBLE_EQ(v.tilt, s.tilt) << s.px << "," << s.py;
            EXPECT_DOUBLE_EQ(v.turn, s.turn) << s.px << "," << s.py;
        }
        const Px last = c.moves.empty() ? Px{c.press_x, c.press_y} : Px{c.moves.back().px, c.moves.back().py};
        release(last);
        EXPECT_DOUBLE_EQ(v.tilt_base, c.tilt_base);
        EXPECT_DOUBLE_EQ(v.turn_base, c.turn_base);
        EXPECT_DOUBLE_EQ(v.tilt, c.tilt_base) << "the release leaves what was shown";
        EXPECT_DOUBLE_EQ(v.turn, c.turn_base);
        // Any number of turns stay in 0..360: the same drag four times more.
        double want = c.turn_base;
        if (!c.moves.empty() && c.moves.back().px != c.press_x)
            for (int k = 0; k < 4; ++k) {
                drag({c.press_x, c.press_y}, {{last.x, last.y}});
                want += (c.press_x - last.x) * 0.25;
                if (want < 0) want += 360;
                if (want > 360) want -= 360;
                EXPECT_DOUBLE_EQ(v.turn_base, want) << "repeat " << k;
                EXPECT_DOUBLE_EQ(v.turn, want);
            }
        click(cell("which_3d_delete_ready"), PressButton::Left, ctrl);  // every slot goes
        ASSERT_EQ(vs.myVizCreated, 0);
    }
}

TEST_F(Drag, TheHandleAndShiftDragsMoveTheSlotToThePointer) {
    Visualisation& v = make(VisKind::DotPlot3d);
    const M3 before = of_slot(v.rotation);
    // By the handle, without a modifier.
    drag({v.screen_x, v.screen_y}, {{v.screen_x + 40, v.screen_y + 9}, {820, 180}});
    EXPECT_EQ(v.screen_x, 820);
    EXPECT_EQ(v.screen_y, 180);
    EXPECT_DOUBLE_EQ(v.desk_x, (820 - W / 2) * 3.0 / H);
    EXPECT_DOUBLE_EQ(v.desk_y, -(180.0 - H / 2) / H * 3.0);
    // With Shift, from anywhere on the slot.
    drag({v.screen_x + 30, v.screen_y + 20}, {{700, 300}, {650, 330}}, PressButton::Left, shift);
    EXPECT_DOUBLE_EQ(v.desk_x, (650 - W / 2) * 3.0 / H);
    EXPECT_DOUBLE_EQ(v.desk_y, -(330.0 - H / 2) / H * 3.0);
    expect_matrix(of_slot(v.rotation), before, "a move turns nothing");
    EXPECT_FALSE(wb.interaction().which_3d_translating);
    // Shift on the menu's title moves the menu, not the slot: the fixed menu's title follows.
    const MenuAnchor& a = wb.interaction().menu.anchor;
    ASSERT_TRUE(a.fixed);
    const Px title = cell("which_3d_menu_menu");
    drag(title, {{title.x + 30, title.y + 10}, {400, 150}}, PressButton::Left, shift);
    EXPECT_NEAR(a.menu_x, (400 - W / 2) * 3.0 / H, 1e-9);
    EXPECT_NEAR(a.menu_y, -(150.0 - H / 2) / H * 3.0 - 0.08, 1e-9);
    EXPECT_DOUBLE_EQ(v.desk_x, (650 - W / 2) * 3.0 / H);
    // The handle is where the slot was left: released, it is engaged again there.
    click(background(), PressButton::Right, ctrl);
    ASSERT_EQ(vs.which_3d_engaged, 0);
    click({650, 330}, PressButton::Left, ctrl);
    EXPECT_EQ(vs.which_3d_engaged, 1);
}

// The panels of the dead-reckoned scene opened from its options page go with a Shift drag in
// place of the slot, while none of their boxes is chosen; closed, the slot goes again.
TEST_F(Drag, AShiftDragTakesAnOpenTrackPanelAlongInPlaceOfTheSlot) {
    Visualisation& v = make(VisKind::DeadReckoning);
    const auto open_options = [&] {
        if (!wb.interaction().menu.which_3d_reset_ready_hold) click(cell("which_3d_reset_ready"), PressButton::Right);
        if (!vs.which_3d_selected_reset_ready1_hold) click(cell("which_3d_selected_ready1"));
        ASSERT_TRUE(vs.which_3d_selected_reset_ready1_hold);
    };
    const auto scene = [&](Px p) {
        return std::array<double, 2>{static_cast<double>(p.x - W / 2) / H * 3.0, -static_cast<double>(p.y - H / 2) / H * 3.0};
    };
    if (!v.tracking) click(cell("which_3d_tracking_ready"));
    ASSERT_TRUE(v.tracking);
    open_options();
    click(cell("which_3d_dr_vedba_threshold_coeff_ready"));
    ASSERT_TRUE(vs.which_3d_view_dr_threshold_coeff);
    const double desk_x = v.desk_x, desk_y = v.desk_y;
    const Px from = pixel(-1.2, -1.0), to{300, 120};
    drag(from, {{from.x + 20, from.y - 5}, to}, PressButton::Left, shift);
    const DrPanels& d = vs.dr_panels;
    EXPECT_DOUBLE_EQ(d.which_3d_dr_threshold_coeff_panel_x, scene(to)[0]);
    EXPECT_DOUBLE_EQ(d.which_3d_dr_threshold_coeff_panel_y, scene(to)[1]);
    EXPECT_EQ(v.desk_x, desk_x);
    EXPECT_EQ(v.desk_y, desk_y);

    // Closed, and the start-position panel opened: that one goes.
    open_options();
    click(cell("which_3d_dr_vedba_threshold_coeff_ready"));
    ASSERT_FALSE(vs.which_3d_view_dr_threshold_coeff);
    click(cell("which_3d_dr_define_long_lat_alt_ready"));
    ASSERT_TRUE(d.which_3d_dr_define_long_lat_alt);
    const Px to2{260, 400};
    drag(from, {to2}, PressButton::Left, shift);
    EXPECT_DOUBLE_EQ(d.which_3d_dr_define_long_lat_alt_panel_x, scene(to2)[0]);
    EXPECT_DOUBLE_EQ(d.which_3d_dr_define_long_lat_alt_panel_y, scene(to2)[1]);
    EXPECT_EQ(v.desk_x, desk_x);

    // Both closed: the Shift drag moves the slot.
    open_options();
    click(cell("which_3d_dr_define_long_lat_alt_ready"));
    ASSERT_FALSE(d.which_3d_dr_define_long_lat_alt);
    drag(from, {to}, PressButton::Left, shift);
    EXPECT_DOUBLE_EQ(v.desk_x, scene(to)[0]);
    EXPECT_DOUBLE_EQ(v.desk_y, scene(to)[1]);
}

TEST_F(Drag, APointerOutsideTheViewEndsTheDragForThatMoveOnly) {
    Visualisation& v = make(VisKind::DotPlot3d);
    const int cx = v.screen_x, cy = v.screen_y;
    const double r = radius(v);
    press({cx + 20, cy - 10});
    PointerInput i = in({cx - 15, cy - 25}, none);
    i.left = true;
    panel1_MouseMove(wb, i);
    const M3 mid = of_slot(v.rotation);
    expect_matrix(mid, trackball(20, 10, -15, 25, r), "inside");
    for (Px out : {Px{W + 40, cy}, Px{cx, -3}, Px{-1, cy}, Px{cx, H}}) {
        i = in(out, none);
        i.left = true;
        panel1_MouseMove(wb, i);
        expect_matrix(of_slot(v.rotation), mid, "outside");
        EXPECT_EQ(wb.interaction().mouse_x_location_store, out.x);
        EXPECT_EQ(wb.interaction().mouse_y_location_store, out.y);
    }
    i = in({cx + 30, cy + 5}, none);
    i.left = true;
    panel1_MouseMove(wb, i);
    release({cx + 30, cy + 5});
    expect_matrix(of_slot(v.rotation), trackball(20, 10, 30, -5, r), "back inside, from the press");
}

TEST_F(Drag, ARightDragMovesTheCameraSlidersByFifthsAndClamps) {
    make(VisKind::DotPlot3d);
    const SlotDragState& d = wb.interaction().drag;
    ASSERT_EQ(d.opengl_vert, 50);
    ASSERT_EQ(d.opengl_horiz2, 50);
    struct Step {
        int px, py, vert, horiz;
    };
    // From (800, 250): each move changes them by -(dy div 5) and (dx div 5), truncated.
    const Step steps[] = {{804, 246, 50, 50}, {816, 233, 52, 52}, {809, 242, 51, 51}, {1100, 10, 97, 100}, {1105, 5, 98, 100},
                          {600, 300, 39, 0},   {100, 490, 1, 0},   {100, 490, 1, 0},   {100, 499, 0, 0}, {1000, 10, 97, 100}};
    press({800, 250}, PressButton::Right);
    for (const Step& s : steps) {
        PointerInput i = in({s.px, s.py}, none);
        i.right = true;
        panel1_MouseMove(wb, i);
        EXPECT_EQ(d.opengl_vert, s.vert) << s.px << "," << s.py;
        EXPECT_EQ(d.opengl_horiz2, s.horiz) << s.px << "," << s.py;
    }
    release({1000, 10}, PressButton::Right);
}

// "Auto quads" ticked: the release after turning a dot plot writes the orientation into the
// acceleration of the loaded split, and the slot goes back to the identity.
TEST_F(Drag, AutoQuadsBakesTheOrientationIntoTheAccelerationAndAnOffsetRecomputeKeepsIt) {
    Visualisation& v = make(VisKind::DotPlot3d);
    const int cx = v.screen_x, cy = v.screen_y;
    const double r = radius(v);
    const ChannelStore& st = wb.store;
    const std::int64_t n = st.target_events;
    ASSERT_GT(n, 1000);
    auto channel = [&](int c) { return std::vector<std::int32_t>(st.channel(c), st.channel(c) + n); };
    const std::vector<std::int32_t> dec[3] = {channel(ch::acc_decoded_x), channel(ch::acc_decoded_x + 1),
                                              channel(ch::acc_decoded_x + 2)};

    // Not ticked: a turn leaves the data alone.
    drag({cx + 20, cy - 10}, {{cx - 15, cy - 25}});
    EXPECT_EQ(channel(ch::acc_decoded_x), dec[0]);
    // Ticked: a move by the handle bakes nothing either.
    wb.controls.set_checked("auto_quads_cb", true);
    drag({cx, cy}, {{cx + 1, cy}, {cx, cy}});
    EXPECT_EQ(channel(ch::acc_decoded_x + 1), dec[1]);

    // The turn the next drag gives, after the one the slot already has.
    const M3 m = product(trackball(-25, 10, 20, 30, r), trackball(20, 10, -15, 25, r));
    expect_matrix(of_slot(v.rotation), trackball(20, 10, -15, 25, r), "before");
    drag({cx - 25, cy - 10}, {{cx + 20, cy - 30}});
    expect_matrix(of_slot(v.rotation), identity, "baked slots start again from the identity");
    EXPECT_DOUBLE_EQ(v.tilt, 0);
    EXPECT_DOUBLE_EQ(v.turn_base, 0);

    std::vector<std::int32_t> baked[3];
    for (int a = 0; a < 3; ++a) baked[a] = channel(ch::acc_decoded_x + a);
    std::int64_t changed = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double g[3] = {dec[0][k] / 4096.0, dec[1][k] / 4096.0, dec[2][k] / 4096.0};
        for (int a = 0; a < 3; ++a) {
            const double want = std::trunc((m[a][0] * g[0] + m[a][1] * g[1] + m[a][2] * g[2]) * 4096.0);
            ASSERT_NEAR(baked[a][k], want, 1.0) << "axis " << a << " sample " << i;
            ASSERT_EQ(st.channel(ch::acc_x + a)[i], baked[a][k]) << "offsets are 0: channels 0-2 = 49-51";
            changed += baked[a][k] != dec[a][k];
        }
    }
    EXPECT_GT(changed, n);

    // An offset set later starts from the turned axes: 0.1 g off x.
    wb.controls.set_text("acc_cor_x", "0.1");
    wb.controls.table().at("acc_offsets_set").on_click(wb);
    main_loop_pass(wb);
    ASSERT_EQ(wb.controls.value("accx_offset_slider"), 350);
    for (std::int64_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(st.channel(ch::acc_x)[i], static_cast<std::int32_t>(baked[0][k] - 0.1 * 4096.0)) << i;
        ASSERT_EQ(st.channel(ch::acc_x + 1)[i], baked[1][k]) << i;
        ASSERT_EQ(st.channel(ch::acc_x + 2)[i], baked[2][k]) << i;
    }
}

}  // namespace
}  // namespace vekt::testing
