// The settings menu, the selector ring and engaging, worked through the view's own press and move
// handlers on the example recording: slots are made with the ring as a user makes them, and every
// cell is pressed where the menu's layout puts it (computed here from the layout's rules).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/view/settings_menu_actions.h"
#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "support/menu_hand.h"
#include "support/test_support.h"
#include "frame/settings_menu_cells.h"
#include "frame/view_hit_cells.h"
#include "vis/interaction_state.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

class Menu : public MenuHandTest {
protected:
    VisState& vs = wb.vis;

    // A slot of `kind` made with the ring: whatever is engaged is released, the ring opened on
    // the background, the item hovered and kept with a left press.
    void make(VisKind kind) {
        if (vs.which_3d_engaged != 0) click(background(), PressButton::Right, ctrl);
        ASSERT_EQ(vs.which_3d_engaged, 0);
        ASSERT_EQ(click(background(), PressButton::Right, ctrl), std::vector<ViewAction>{ViewAction::RingOpen});
        const int before = vs.myVizCreated;
        move(ring_item(kind_number(kind) - 1));
        ASSERT_EQ(vs.myVizCreated, before + 1) << "kind " << kind_number(kind);
        ASSERT_EQ(click(ring_item(kind_number(kind) - 1)), std::vector<ViewAction>{ViewAction::RingClose});
        ASSERT_EQ(vs.myVizCreated, before + 1);
        ASSERT_EQ(vs.myViz[static_cast<std::size_t>(before)].kind, kind);
        ASSERT_EQ(vs.which_3d_engaged, before + 1);
    }
    // A left drag from beside the engaged slot's handle, 30 pixels left and 20 up.
    void turn_engaged_by_drag() {
        const Visualisation& v = slot(vs.which_3d_engaged - 1);
        const Px from{v.screen_x + 25, v.screen_y + 15}, to{v.screen_x - 5, v.screen_y - 5};
        press(from);
        PointerInput i = in(to, none);
        i.left = true;
        panel1_MouseMove(wb, i);
        release(to);
    }
    // A cell of the fixed menu, pressed and released.
    std::vector<ViewAction> press_cell(const char* flag, PressButton bt = PressButton::Left, Modifiers m = none) {
        EXPECT_TRUE(wb.interaction().menu.anchor.fixed);
        return click(cell(flag), bt, m);
    }
    // Every slot removed with Ctrl + Delete.
    void clear_board() {
        if (vs.myVizCreated == 0) return;
        if (vs.which_3d_engaged == 0) {
            const Visualisation& v = vs.myViz[0];
            click({v.screen_x, v.screen_y}, PressButton::Left, ctrl);
        }
        press_cell("which_3d_delete_ready", PressButton::Left, ctrl);
        ASSERT_EQ(vs.myVizCreated, 0);
    }
};

const std::vector<ViewAction> one_cell{ViewAction::SettingsMenuCell};

TEST_F(Menu, EveryCellOfEveryPageFiresExactlyOneActionWherePressed) {
    InteractionState& s = wb.interaction();
    // The bar beside the traces: each cell's own action, once (pressed twice so that what it
    // switched is switched back).
    const auto drawn_at = [&](const HitCell& c) { return pixel(drawn_cell(c, W, H).x, drawn_cell(c, W, H).y); };
    for (const HitCell& c : hit_cells(CellPage::Bar)) {
        const Px p = drawn_at(c);
        EXPECT_EQ(click(p), std::vector<ViewAction>{c.action}) << c.label;
        click(p);
        ASSERT_FALSE(vs.trace_view._3d_2d_split_navigate_enabled);
    }
    // The navigator, opened from the bar: its buttons and every split cell.
    const Px nav = drawn_at(hit_cells(CellPage::Bar)[0]);
    const int n = static_cast<int>(wb.split.number_of_files);
    for (const HitCell& c : hit_cells(CellPage::Navigator)) {
        if (!vs.trace_view._3d_2d_split_navigate_enabled) click(nav);
        ASSERT_TRUE(vs.trace_view._3d_2d_split_navigate_enabled);
        if (c.action == ViewAction::NavigatorLoad) continue;  // last: it leaves for another split
        EXPECT_EQ(click(drawn_at(c)), std::vector<ViewAction>{c.action}) << c.label;
    }
    if (!vs.trace_view._3d_2d_split_navigate_enabled) click(nav);
    for (int p = 0; p < 2 * n - 1; ++p) {
        const SplitCell c = drawn_split_cell(navigator_split_cell(p, n), W, H);
        EXPECT_EQ(click(pixel(c.x, c.y)), std::vector<ViewAction>{ViewAction::NavigatorSplit}) << p;
    }
    click(drawn_at(hit_cells(CellPage::Navigator)[0]));  // cancel
    ASSERT_FALSE(vs.trace_view._3d_2d_split_navigate_enabled);

    // The settings menu of a slot of every kind the ring makes (GPS needs GPS data), in its
    // three states: plain, the reset cell held, the options page open.
    int pressed = 0;
    for (int n = 1; n <= 17; ++n) {
        const VisKind kind = vis_kind_from_number(n).value();
        if (kind == VisKind::GpsScene) continue;
        for (int state = 0; state < 3; ++state) {
            std::set<std::string> walked;
            for (;;) {
                // A fresh slot of the kind, engaged, in the state.
                if (vs.myVizCreated != 1 || vs.which_3d_engaged != 1 || vs.myViz[0].kind != kind || vs.myViz[0].hidden) {
                    clear_board();
                    make(kind);
                }
                if (s.menu.which_3d_reset_ready_hold != (state >= 1)) {
                    ASSERT_EQ(press_cell("which_3d_reset_ready", PressButton::Right), one_cell);
                }
                if (vs.which_3d_selected_reset_ready1_hold != (state == 2)) {
                    ASSERT_EQ(press_cell("which_3d_selected_ready1"), one_cell);
                }
                ASSERT_EQ(s.menu.which_3d_reset_ready_hold, state >= 1);
                ASSERT_EQ(vs.which_3d_selected_reset_ready1_hold, state == 2);
                const MenuContext ctx = settings_menu_context(wb);
                const MenuCell* next = nullptr;
                for (const MenuCell* c : settings_menu_cells())
                    if (menu_cell_applies(*c, ctx) && !walked.count(c->flag)) {
                        next = c;
                        break;
                    }
                if (next == nullptr) break;
                walked.insert(next->flag);
                s.fired_menu_cells.clear();
                EXPECT_EQ(press_cell(next->flag), one_cell) << "kind " << n << " state " << state << " " << next->flag;
                EXPECT_EQ(s.fired_menu_cells, std::vector<std::string>{next->flag});
                ++pressed;
            }
            EXPECT_GE(walked.size(), settings_menu_common_cells().size() - (state == 0 ? 1 : 0)) << n;
        }
    }
    EXPECT_GT(pressed, 16 * 3 * 18);
}

TEST(MenuLayout, NoTwoCellsShownTogetherOverlapAndEveryCellHasOneAction) {
    std::set<std::string> flags;
    for (const MenuCell* c : settings_menu_cells()) {
        EXPECT_TRUE(flags.insert(c->flag).second) << "two cells with the flag " << c->flag;
        EXPECT_NE(settings_menu_action(c->flag), nullptr) << c->flag;
    }
    for (std::span<const MenuActionRow> g : settings_menu_action_groups())
        for (const MenuActionRow& r : g) EXPECT_GE(settings_menu_cell_index(r.flag), 0) << r.flag;

    // Every kind, every state the conditions read.
    for_each_menu_state([](int kind, int bits, const MenuContext& ctx, const std::vector<const MenuCell*>& shown) {
            for (std::size_t i = 0; i < shown.size(); ++i)
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    const MenuCell &a = *shown[i], &c = *shown[j];
                    const double dx = std::abs(0.08 * (a.column - c.column)), dy = std::abs(0.08 * (a.row - c.row));
                    EXPECT_FALSE(dx < a.hw + c.hw && dy < a.hh + c.hh)
                        << "kind " << kind << " state " << bits << ": " << a.flag << " overlaps " << c.flag;
                }
    });
}

// The menu button test against its rules, written out here: a following menu near the view's
// right and top edges is shifted back in; a fixed one is where its anchor says.
TEST(MenuLayout, TheButtonTestFollowsTheSlotWithItsShiftOrStaysFixed) {
    const int W = 1111, H = 500;
    Visualisation v;
    v.size = 0.7f;
    v.desk_x = 3.1;
    v.desk_y = 1.0;
    v.screen_x = static_cast<std::int32_t>(v.desk_x * H / 3.0 + W / 2);
    v.screen_y = static_cast<std::int32_t>(H - (v.desk_y * H / 3.0 + H / 2));
    MenuAnchor a;
    a.fixed = false;
    a.menu_x = -0.5;
    a.menu_y = -0.2;
    const double L = 1111.0 / 500.0 * 1.5;
    const double mx = v.desk_x + static_cast<double>(0.06f) + 0.7 + static_cast<double>(0.04f) + a.menu_x;
    const double my = v.desk_y + static_cast<double>(0.06f) + 0.7 + static_cast<double>(0.08f) + a.menu_y;
    ASSERT_GT(mx, L);
    ASSERT_GT(my, 1.5);
    const double shift_x = L - mx, shift_y = 1.5 - my;
    const float ox = static_cast<float>(a.menu_x - 0.08 * 9), oy = static_cast<float>(a.menu_y - 0.08 * 6);
    const double s = H / 3.0 * static_cast<double>(v.size);
    const double cx = (ox + shift_x) * H / 3.0 + s + v.screen_x;
    const double cy = v.screen_y - ((oy + shift_y) * H / 3.0 + s);
    const double half = 0.03f * H / 3.0;
    struct Case {
        double dx, dy;
        bool hit;
    };
    for (const Case& k : {Case{0, 0, true}, Case{half - 2, 0, true}, Case{half + 2, 0, false}, Case{0, -half + 2, true},
                          Case{0, -half - 2, false}, Case{-half + 2, half - 2, true}}) {
        std::uint8_t flag = 7;
        const int px = static_cast<int>(std::lround(cx + k.dx)), py = static_cast<int>(std::lround(cy + k.dy));
        button_hover_check(0.03f, 0.03f, flag, 2, 3, v, a, W, H, px, py, ox, oy);
        EXPECT_EQ(flag, k.hit ? 1 : 0) << k.dx << " " << k.dy;
        // Another slot engaged: the flag is left as it was.
        std::uint8_t other = 7;
        button_hover_check(0.03f, 0.03f, other, 2, 1, v, a, W, H, px, py, ox, oy);
        EXPECT_EQ(other, 7);
    }
    // Fixed: the slot's place does not matter.
    a.fixed = true;
    std::uint8_t flag = 0;
    const Px at{static_cast<int>(std::lround(W * 0.5 + ox * H / 3.0)), static_cast<int>(std::lround(H * 0.5 - oy * H / 3.0))};
    EXPECT_TRUE(button_hover_check(0.03f, 0.03f, flag, 0, 1, v, a, W, H, at.x, at.y, ox, oy));
    v.screen_x += 200;
    EXPECT_TRUE(button_hover_check(0.03f, 0.03f, flag, 0, 1, v, a, W, H, at.x, at.y, ox, oy));
}

TEST_F(Menu, TheRingPreviewsOnHoverKeepsOnPressAndTouchesNothingWithoutAPreview) {
    // A press with the ring open and nothing hovered only closes it: nothing is made, nothing
    // engaged (the empty board has no last slot to switch off).
    EXPECT_EQ(click(background(), PressButton::Right, ctrl), std::vector<ViewAction>{ViewAction::RingOpen});
    EXPECT_EQ(click(pixel(0.1, 0.6)), std::vector<ViewAction>{ViewAction::RingClose});
    EXPECT_EQ(vs.myVizCreated, 0);
    EXPECT_EQ(vs.which_3d_engaged, 0);

    // Hover an item: a slot of its kind appears; leave it: it goes again.
    click(background(), PressButton::Right, ctrl);
    move(ring_item(3));
    ASSERT_EQ(vs.myVizCreated, 1);
    EXPECT_EQ(vs.myViz[0].kind, VisKind::Histogram);
    EXPECT_TRUE(vs.myViz[0].auto_rotate);
    move(pixel(0.5, 0.5));
    EXPECT_EQ(vs.myVizCreated, 0);
    EXPECT_EQ(b.fakes.console.lines.back(), "Vis destroyed --> 0");
    // Straight from one item to another: one preview only.
    move(ring_item(1));
    move(ring_item(6));
    ASSERT_EQ(vs.myVizCreated, 1);
    EXPECT_EQ(vs.myViz[0].kind, VisKind::Rose);
    // The GPS item previews nothing without GPS data.
    move(ring_item(8));
    EXPECT_EQ(vs.myVizCreated, 0);
    EXPECT_EQ(wb.interaction().ring.new_selector_menu_found_val, 999);
    // The kept preview is a normal slot, no longer spinning.
    move(ring_item(1));
    EXPECT_EQ(click(ring_item(1)), std::vector<ViewAction>{ViewAction::RingClose});
    ASSERT_EQ(vs.myVizCreated, 1);
    EXPECT_EQ(vs.myViz[0].kind, VisKind::DotPlot3d);
    EXPECT_FALSE(vs.myViz[0].auto_rotate);
    EXPECT_FALSE(vs.myViz[0].auto_wobble);
    EXPECT_FALSE(vs.which_3d_main_menu);
    // A second ring over a board with a slot, closed over nothing: the existing slot is untouched
    // (its wobble, switched on from its menu, stays on).
    ASSERT_EQ(press_cell("which_3d_auto_wobble_ready"), one_cell);
    ASSERT_TRUE(vs.myViz[0].auto_wobble);
    click(background(), PressButton::Right, ctrl);  // releases
    click(background(), PressButton::Right, ctrl);  // opens
    click(pixel(0.1, 0.6));
    EXPECT_EQ(vs.myVizCreated, 1);
    EXPECT_TRUE(vs.myViz[0].auto_wobble);
    // Kind 16 exists at most once.
    make(VisKind::ParallelCoordinates);
    click(background(), PressButton::Right, ctrl);
    click(background(), PressButton::Right, ctrl);
    move(ring_item(15));
    EXPECT_EQ(vs.myVizCreated, 2);
    click(pixel(0.1, 0.6));
}

TEST_F(Menu, ThePresetMakesFourSlotsOrIsRefusedWithTheLimitsMessage) {
    click(background(), PressButton::Right, ctrl);
    move(ring_item(17));
    EXPECT_EQ(vs.myVizCreated, 0);  // the preset item previews nothing
    EXPECT_EQ(click(ring_item(17)), std::vector<ViewAction>{ViewAction::Preset});
    ASSERT_EQ(vs.myVizCreated, 4);
    const VisKind kinds[4] = {VisKind::DotPlot3d, VisKind::Histogram, VisKind::Histogram, VisKind::Histogram};
    const int axes[4][2] = {{5, 7}, {5, 7}, {5, 9}, {7, 9}};
    for (int k = 0; k < 4; ++k) {
        const Visualisation& v = vs.myViz[static_cast<std::size_t>(k)];
        EXPECT_EQ(v.kind, kinds[k]);
        EXPECT_EQ(v.board_order, k + 1);
        EXPECT_EQ(v.channel_1, axes[k][0]);
        EXPECT_EQ(v.channel_2, axes[k][1]);
        EXPECT_NEAR(v.screen_x, W * (k + 1) / 5, 1);
        EXPECT_NEAR(v.desk_x, (W * (k + 1) / 5 - W / 2) * 3.0 / H, 1e-12);
        EXPECT_FALSE(v.auto_wobble);
    }
    EXPECT_EQ(vs.myViz[0].channel_3, 9);
    EXPECT_EQ(vs.which_3d_engaged, 0);  // an empty board before: nothing engaged
    EXPECT_EQ(wb.controls.value("vedba_slider"), 2);

    // Up to 15 slots, the preset does not fit: refused with the limit's message, nothing made.
    while (vs.myVizCreated < 15) make(VisKind::DotPlot2d);
    click(background(), PressButton::Right, ctrl);
    click(background(), PressButton::Right, ctrl);
    move(ring_item(17));
    click(ring_item(17));
    EXPECT_EQ(vs.myVizCreated, 15);
    EXPECT_EQ(b.fakes.prompts.last_text(), vis_limit_message(18));
    // With 14 it fits, and the slot before the four is engaged.
    ASSERT_EQ(vs.which_3d_engaged, 0);
    click({vs.myViz[14].screen_x, vs.myViz[14].screen_y}, PressButton::Left, ctrl);
    ASSERT_GT(vs.which_3d_engaged, 0);
    press_cell("which_3d_delete_ready");
    ASSERT_EQ(vs.myVizCreated, 14);
    click(background(), PressButton::Right, ctrl);
    move(ring_item(17));
    click(ring_item(17));
    EXPECT_EQ(vs.myVizCreated, 18);
    EXPECT_EQ(vs.which_3d_engaged, 14);
    // A full board: the ring previews nothing, and says why.
    click(background(), PressButton::Right, ctrl);
    click(background(), PressButton::Right, ctrl);
    move(ring_item(0));
    EXPECT_EQ(vs.myVizCreated, 18);
    EXPECT_EQ(wb.interaction().ring.refused, vis_limit_message(18));
    click(pixel(0.1, 0.6));
    EXPECT_EQ(vs.myVizCreated, 18);
}

// Ctrl on the arrange cell with the preset's four slots alone on the board: the three histograms
// keep the ranges they show as the user's limits, all but the first histogram stop tracking, all
// four face the viewer again; nothing moves. With a fifth slot Ctrl arranges the board plainly.
TEST_F(Menu, CtrlOnTheArrangeCellSetsThePresetForComparingItsHistograms) {
    click(background(), PressButton::Right, ctrl);
    move(ring_item(17));
    click(ring_item(17));
    ASSERT_EQ(vs.myVizCreated, 4);
    engage(0);
    // The dot plot turned by a drag beside its handle: its tilt and turn bases move.
    turn_engaged_by_drag();
    ASSERT_NE(slot(0).turn_base, 0.0);
    ASSERT_NE(slot(0).tilt_base, 0.0);
    std::vector<std::pair<double, double>> places;
    std::vector<std::array<double, 4>> ranges;
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(slot(k).tracking);
        places.emplace_back(slot(k).desk_x, slot(k).desk_y);
        ranges.push_back({slot(k).hist_limits[0], slot(k).hist_limits[1], slot(k).hist_limits[2], slot(k).hist_limits[3]});
    }
    press_cell("which_3d_clear_the_board_ready", PressButton::Left, ctrl);
    for (int k = 0; k < 4; ++k) {
        const Visualisation& v = slot(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(v.tracking, k == 1);
        EXPECT_EQ(v.tilt, 0.0);
        EXPECT_EQ(v.turn, 0.0);
        EXPECT_EQ(v.tilt_base, 0.0);
        EXPECT_EQ(v.turn_base, 0.0);
        EXPECT_EQ(v.scale_mode, k == 0 ? 0 : 2);
        for (std::size_t i = 0; k > 0 && i < 4; ++i) EXPECT_EQ(v.user_limits[i], ranges[static_cast<std::size_t>(k)][i]);
        EXPECT_EQ(v.desk_x, places[static_cast<std::size_t>(k)].first);
        EXPECT_EQ(v.desk_y, places[static_cast<std::size_t>(k)].second);
    }

    // A fifth slot, turned: Ctrl arranges the board plainly and leaves every setting.
    make(VisKind::DotPlot2d);
    turn_engaged_by_drag();
    const double turn = slot(4).turn_base;
    ASSERT_NE(turn, 0.0);
    press_cell("which_3d_clear_the_board_ready", PressButton::Left, ctrl);
    EXPECT_EQ(slot(4).turn_base, turn);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(slot(k).tracking, k == 1) << k;
}

TEST_F(Menu, EngagingReleasingAndTheCommonCellsDoWhatTheirTableSays) {
    make(VisKind::DotPlot2d);
    make(VisKind::DotPlot3d);
    ASSERT_EQ(vs.which_3d_engaged, 2);
    // Release, then engage the first by its handle with Ctrl; a plain press there does not.
    EXPECT_EQ(click(background(), PressButton::Right, ctrl), std::vector<ViewAction>{ViewAction::Release});
    EXPECT_EQ(vs.which_3d_engaged, 0);
    const Px handle{vs.myViz[0].screen_x, vs.myViz[0].screen_y};
    click(handle);
    EXPECT_EQ(vs.which_3d_engaged, 0);
    EXPECT_EQ(click(handle, PressButton::Left, ctrl), std::vector<ViewAction>{ViewAction::Engage});
    EXPECT_EQ(vs.which_3d_engaged, 1);  // the two handles overlap: the first slot is selected
    EXPECT_FALSE(vs._2d_graphs_controllable);

    Visualisation& v = vs.myViz[0];
    // Colour switches: at most one on.
    press_cell("which_3d_col_1");
    press_cell("which_3d_col_4");
    EXPECT_FALSE(v.which_3d_col_1_en);
    EXPECT_TRUE(v.which_3d_col_4_en);
    // Tracking off and on: back on, the slot takes the visible window.
    wb.traces.window.Left_extreme_value = 10;
    press_cell("which_3d_tracking_ready");
    EXPECT_FALSE(v.tracking);
    press_cell("which_3d_tracking_ready");
    EXPECT_TRUE(v.tracking);
    EXPECT_EQ(v.event_start, 10);
    // Pointer sensitivity: six steps and back to 1.
    std::vector<int> seen;
    for (int k = 0; k < 6; ++k) {
        press_cell("which_3d_mouse_sense_auto_ready");
        seen.push_back(wb.base.view.mouse_sensitivity);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 100, 1000, 10000, 100000, 1}));
    // Reset: home orientation.
    v.tilt = v.turn = 12;
    press_cell("which_3d_reset_ready");
    EXPECT_EQ(v.tilt, -75.0);
    EXPECT_EQ(v.turn, 315.0);
    // Hide; Ctrl hides the others; Shift shows all.
    press_cell("which_3d_hide_vis_ready");
    EXPECT_TRUE(v.hidden);
    press_cell("which_3d_hide_vis_ready", PressButton::Left, ctrl);
    EXPECT_FALSE(v.hidden);
    EXPECT_TRUE(vs.myViz[1].hidden);
    press_cell("which_3d_hide_vis_ready", PressButton::Left, shift);
    EXPECT_FALSE(vs.myViz[1].hidden);
    // Copy: one more slot named after the first, not engaged.
    press_cell("which_3d_copy_instance_ready");
    ASSERT_EQ(vs.myVizCreated, 3);
    EXPECT_EQ(vs.myViz[2].name, v.name + " (Copy)");
    EXPECT_EQ(vs.which_3d_engaged, 1);
    // Delete the engaged slot: the others move up, nothing is engaged.
    const std::int32_t second = vs.myViz[1].ident;
    press_cell("which_3d_delete_ready");
    ASSERT_EQ(vs.myVizCreated, 2);
    EXPECT_EQ(vs.myViz[0].ident, second);
    EXPECT_EQ(vs.which_3d_engaged, 0);
    // Ctrl + Delete removes every slot.
    click({vs.myViz[0].screen_x, vs.myViz[0].screen_y}, PressButton::Left, ctrl);
    press_cell("which_3d_delete_ready", PressButton::Left, ctrl);
    EXPECT_EQ(vs.myVizCreated, 0);
    EXPECT_TRUE(vs._2d_graphs_controllable);
}

TEST_F(Menu, ACtrlPressOnTheTitleLetsTheMenuFollowTheSlotAndItsTitleDragsIt) {
    make(VisKind::DotPlot3d);
    const Visualisation& v = vs.myViz[0];
    const double size = static_cast<double>(v.size);
    const MenuAnchor& a = wb.interaction().menu.anchor;
    EXPECT_EQ(press_cell("which_3d_menu_menu", PressButton::Left, ctrl), one_cell);
    ASSERT_FALSE(a.fixed);
    EXPECT_EQ(a.menu_x, -size);
    EXPECT_EQ(a.menu_y, -size);
    // Following the slot, anchored at (-size, -size) from its corner: the title's centre lies
    // 0.08 above the slot's centre, or higher where the grown menu is lifted to clear the view's
    // bottom.
    const Px centre{v.screen_x, v.screen_y};
    const Px title = cell("which_3d_menu_menu");
    EXPECT_NEAR(title.x, centre.x, 1);
    EXPECT_LE(title.y, std::lround(centre.y - 0.08 * H / 3.0) + 1);
    move(title);
    ASSERT_GE(wb.interaction().menu.hovered, 0);
    EXPECT_STREQ(settings_menu_cells()[static_cast<std::size_t>(wb.interaction().menu.hovered)]->flag, "which_3d_menu_menu");
    // The title dragged to a point P: the title follows, so the anchor is P - centre - (size, size + 0.08).
    const Px P{W / 2 - 167, H / 2 - 83};
    panel1_MouseDown(wb, in(title, none), PressButton::Left);
    for (int k = 1; k <= 4; ++k) {
        PointerInput m = in({title.x + (P.x - title.x) * k / 4, title.y + (P.y - title.y) * k / 4}, none);
        m.left = true;
        panel1_MouseMove(wb, m);
    }
    panel1_MouseUp(wb, in(P, none), PressButton::Left);
    const double sx = static_cast<double>(P.x - W / 2) / H * 3.0, sy = -static_cast<double>(P.y - H / 2) / H * 3.0;
    EXPECT_NEAR(a.menu_x, sx - v.desk_x - size, 1e-9);
    EXPECT_NEAR(a.menu_y, sy - v.desk_y - size - 0.08, 1e-9);
    // Delete, pressed where the menu now draws it: the slot goes.
    const Px del = cell("which_3d_delete_ready");
    EXPECT_NEAR(del.x, P.x, 1);
    EXPECT_EQ(click(del), one_cell);
    EXPECT_EQ(vs.myVizCreated, 0);
}

TEST_F(Menu, TheResetCellHoldsItsValuesOnARightPressAndItsFirstValueRowOpensTheOptionsPage) {
    make(VisKind::Histogram);
    InteractionState& s = wb.interaction();
    // Not shown before the reset cell is held: a press there is no cell.
    const Px value_row = cell("which_3d_selected_ready1");
    EXPECT_TRUE(click(value_row).empty());
    EXPECT_EQ(press_cell("which_3d_reset_ready", PressButton::Right), one_cell);
    EXPECT_TRUE(s.menu.which_3d_reset_ready_hold);
    EXPECT_EQ(click(value_row), one_cell);
    EXPECT_TRUE(vs.which_3d_selected_reset_ready1_hold);
    // A press on the background ends the holds.
    click(background());
    EXPECT_FALSE(s.menu.which_3d_reset_ready_hold);
    EXPECT_FALSE(vs.which_3d_selected_reset_ready1_hold);
    // Ctrl + Shift + right on reset of a histogram: every angle to 0.
    Visualisation& v = vs.myViz[0];
    ASSERT_NE(v.tilt, 0.0);
    press_cell("which_3d_reset_ready", PressButton::Right, Modifiers{true, true, false});
    EXPECT_EQ(v.tilt, 0.0);
    EXPECT_EQ(v.turn, 0.0);
}

TEST_F(Menu, APressActsOnWhatIsUnderThePointerNowNeverOnAnOlderHover) {
    make(VisKind::DotPlot2d);
    InteractionState& s = wb.interaction();
    move(cell("which_3d_delete_ready"));
    ASSERT_GE(s.menu.hovered, 0);
    // Pressed elsewhere without a move in between: the stale hover must not delete the slot.
    const Px away = pixel(0.9, -0.9);
    panel1_MouseDown(wb, in(away, none), PressButton::Left);
    panel1_MouseUp(wb, in(away, none), PressButton::Left);
    EXPECT_EQ(vs.myVizCreated, 1);
    EXPECT_TRUE(std::find(s.fired.begin(), s.fired.end(), ViewAction::SettingsMenuCell) == s.fired.end());
    // The same after the ring: the item hovered before it closed does not act on the next press.
    click(background(), PressButton::Right, ctrl);
    click(background(), PressButton::Right, ctrl);
    move(ring_item(0));
    click(ring_item(0));
    ASSERT_EQ(vs.myVizCreated, 2);
    panel1_MouseDown(wb, in(away, none), PressButton::Left);
    panel1_MouseUp(wb, in(away, none), PressButton::Left);
    EXPECT_EQ(vs.myVizCreated, 2);
}

}  // namespace
}  // namespace vekt::testing
