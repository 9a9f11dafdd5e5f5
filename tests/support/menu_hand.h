#pragma once
// A hand on the view's own move, press and release handlers, for tests that work the settings
// menu and the selector ring on the example recording: pixels of scene points, presses at a menu
// cell's centre (where the menu's frame draws it, the function the renderer places it with) and
// the ring's items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "support/test_support.h"
#include "frame/settings_menu_cells.h"
#include "frame/settings_menu_wheel_cells.h"
#include "frame/view_hit_cells.h"
#include "vis/interaction_state.h"

namespace vekt::testing {

// Calls f(kind number, state, ctx, shown) for every kind the menus know and every state their conditions
// read (the five bits: a cell held, options page, GPS loaded, lidar, tracking), with the press
// cells shown in that state.
template <class F>
void for_each_menu_state(F&& f) {
    for (int kind = 0; kind < 64; ++kind) {
        const std::optional<VisKind> k = vis_kind_from_number(kind);
        if (!k || !every_kind.has(*k)) continue;
        for (int bits = 0; bits < 32; ++bits) {
            Visualisation v;
            v.kind = *k;
            v.tracking = (bits & 16) != 0;
            MenuContext ctx;
            ctx.slot = &v;
            ctx.reset_held = (bits & 1) != 0;
            ctx.held = ctx.reset_held;
            ctx.options_page = (bits & 2) != 0;
            ctx.gps_loaded = (bits & 4) != 0;
            ctx.lidar = (bits & 8) != 0;
            std::vector<const MenuCell*> shown;
            for (const MenuCell* c : settings_menu_cells())
                if (menu_cell_applies(*c, ctx)) shown.push_back(c);
            f(kind, bits, ctx, shown);
        }
    }
}

struct Px {
    int x, y;
};

inline constexpr Modifiers none{}, ctrl{true, false, false}, shift{false, true, false};

class MenuHandTest : public ::testing::Test {
protected:
    TestBench b;
    Workbench& wb = b.wb;
    int W = 1111, H = 500;

    void SetUp() override {
        ASSERT_TRUE(load_example_recording(b));
        W = wb.vis.opengl_3d_width_val;
        H = wb.vis.opengl_3d_height_val;
    }

    PointerInput in(Px p, Modifiers m) const {
        PointerInput i;
        i.px = p.x;
        i.py = p.y;
        i.W = W;
        i.H = H;
        i.mods = m;
        return i;
    }
    // Pixel of a scene point: H/3 pixels a unit, the origin at the view's centre.
    Px pixel(double sx, double sy) const {
        return {static_cast<int>(std::lround(W * 0.5 + sx * H / 3.0)), static_cast<int>(std::lround(H * 0.5 - sy * H / 3.0))};
    }
    void move(Px p, Modifiers m = none) { panel1_MouseMove(wb, in(p, m)); }
    void press(Px p, PressButton bt = PressButton::Left, Modifiers m = none) {
        move(p, m);
        panel1_MouseDown(wb, in(p, m), bt);
    }
    void release(Px p, PressButton bt = PressButton::Left, Modifiers m = none) { panel1_MouseUp(wb, in(p, m), bt); }
    // A wheel event at p: `notches` turns of the wheel (positive away from the user) at `lines`
    // scroll lines a notch. The event carries its own position; the pointer need not have moved
    // there first.
    void wheel(Px p, int notches, Modifiers m = none, int lines = 3) { panel1_MouseWheel(wb, in(p, m), 120 * notches, lines); }
    // Move there, press and release: what the press fired.
    std::vector<ViewAction> click(Px p, PressButton bt = PressButton::Left, Modifiers m = none) {
        press(p, bt, m);
        std::vector<ViewAction> fired = wb.interaction().fired;
        release(p, bt, m);
        return fired;
    }
    // The ring's item k (0-based) lies on the unit circle at k 6.28 / 18 radians (single precision).
    Px ring_item(int k) const {
        const float t = static_cast<float>(k) * 6.28f / 18.f;
        return pixel(std::cos(t), std::sin(t));
    }
    Px background() const { return pixel(0.35, -0.45); }
    Visualisation& slot(int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    // A slot of `kind` made with the selector ring and engaged: whatever is engaged is released
    // (Ctrl + right press on the background), the ring opened there, its item hovered and kept
    // with a left press. Returns the new slot's index (0-based).
    int make_engaged(VisKind kind) {
        if (wb.vis.which_3d_engaged != 0) click(background(), PressButton::Right, ctrl);
        EXPECT_EQ(wb.vis.which_3d_engaged, 0);
        const int before = wb.vis.myVizCreated;
        click(background(), PressButton::Right, ctrl);
        move(ring_item(kind_number(kind) - 1));
        click(ring_item(kind_number(kind) - 1));
        EXPECT_EQ(wb.vis.myVizCreated, before + 1) << "kind " << kind_number(kind);
        EXPECT_EQ(wb.vis.which_3d_engaged, before + 1) << "kind " << kind_number(kind);
        EXPECT_EQ(slot(before).kind, kind);
        return before;
    }
    // Engages slot i (0-based) with Ctrl + left press on its handle, whatever was engaged released.
    void engage(int i) {
        if (wb.vis.which_3d_engaged != 0) click(background(), PressButton::Right, ctrl);
        const Visualisation& v = slot(i);
        click({v.screen_x, v.screen_y}, PressButton::Left, ctrl);
        ASSERT_EQ(wb.vis.which_3d_engaged, i + 1);
    }
    // The centre of a menu cell where the menu's frame draws it for the engaged slot.
    Px cell(const char* flag) const {
        const int k = settings_menu_cell_index(flag);
        EXPECT_GE(k, 0) << flag;
        return drawn_centre(*settings_menu_cells()[static_cast<std::size_t>(std::max(k, 0))]);
    }
    // The centre of a cell that only the wheel works (frame/settings_menu_wheel_cells.h).
    Px wheel_cell(const char* flag) const {
        const int k = settings_menu_wheel_cell_index(flag);
        EXPECT_GE(k, 0) << flag;
        return drawn_centre(settings_menu_wheel_cells()[static_cast<std::size_t>(std::max(k, 0))]);
    }
    Px drawn_centre(const MenuCell& c) const {
        const std::int32_t e = wb.vis.which_3d_engaged;
        const Visualisation none_engaged;
        const Visualisation& v = e >= 1 && e <= wb.vis.myVizCreated ? wb.vis.myViz[static_cast<std::size_t>(e - 1)] : none_engaged;
        const PixelPoint p = menu_cell_centre_px(c, v, wb.interaction().menu.anchor, W, H);
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
};

}  // namespace vekt::testing
