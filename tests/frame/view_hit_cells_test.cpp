// The hit table beside the in-view traces: cells of one page never overlap, each cell is found
// at its own centre, and a press on each cell fires exactly that cell's one action.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/view/view_input.h"
#include "support/test_support.h"
#include "frame/view_hit_cells.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

struct Rect {
    double x0, y0, x1, y1;
    std::string name;
};

// Cells that only touch (split cells side by side) do not overlap: their edges are open.
bool overlap(const Rect& a, const Rect& b) {
    constexpr double e = 1e-9;
    return a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e && b.y0 < a.y1 - e;
}

std::vector<Rect> page_rects(CellPage page, int W, int H, int n) {
    std::vector<Rect> r;
    for (const HitCell& h : hit_cells(page)) {
        const CellBox c = drawn_cell(h, W, H);
        r.push_back({c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh, view_action_name(h.action)});
    }
    if (page == CellPage::Navigator)
        for (int p = 0; p < 2 * n - 1; ++p) {
            const SplitCell s = drawn_split_cell(navigator_split_cell(p, n), W, H);
            r.push_back({s.x - s.hw, s.y - s.hh, s.x + s.hw, s.y + s.hh, "split " + std::to_string(p)});
        }
    return r;
}

// Pixel of a scene point (y up) in a W x H view.
int px_of(double sx, int W, int H) { return static_cast<int>(std::lround(W / 2 + sx * H / 3.0)); }
int py_of(double sy, int W, int H) { return static_cast<int>(std::lround(H / 2 - sy * H / 3.0)); }

TEST(HitTable, NoTwoCellsOfAPageOverlapAndEachIsFoundAtItsCentre) {
    for (const auto& [W, H] : {std::pair{1111, 500}, std::pair{1600, 900}, std::pair{800, 600}}) {
        for (CellPage page : {CellPage::Bar, CellPage::Navigator}) {
            for (int n : {1, 2, 3, 7, 25}) {
                const std::vector<Rect> r = page_rects(page, W, H, n);
                for (std::size_t i = 0; i < r.size(); ++i)
                    for (std::size_t j = i + 1; j < r.size(); ++j)
                        EXPECT_FALSE(overlap(r[i], r[j])) << r[i].name << " and " << r[j].name << " at " << W << "x" << H;
            }
            const auto cells = hit_cells(page);
            std::set<ViewAction> actions;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                EXPECT_TRUE(actions.insert(cells[i].action).second) << view_action_name(cells[i].action);
                const CellBox c = drawn_cell(cells[i], W, H);
                const int x = px_of(c.x, W, H), y = py_of(c.y, W, H);
                EXPECT_EQ(hit_cell_at(page, W, H, x, y), static_cast<int>(i)) << view_action_name(cells[i].action);
            }
        }
        for (int n : {2, 5}) {
            for (int p = 0; p < 2 * n - 1; ++p) {
                const SplitCell s = drawn_split_cell(navigator_split_cell(p, n), W, H);
                EXPECT_EQ(navigator_split_at(n, W, H, px_of(s.x, W, H), py_of(s.y, W, H)), p);
            }
        }
    }
}

TEST(HitTable, AButtonEdgeIsOutside) {
    // Button of half size 0.03 at the centre of a 1110 x 500 view: 5 pixels each way.
    const int W = 1110, H = 500;
    EXPECT_TRUE(control_button_hover_check(0.03, 0.03, 0, 0, W, H, 555 + 4, 250).hit);
    EXPECT_FALSE(control_button_hover_check(0.03, 0.03, 0, 0, W, H, 555 + 5, 250).hit);
    EXPECT_FALSE(control_button_hover_check(0.03, 0.03, 0, 0, W, H, 555, 250 - 5).hit);
    const ButtonHit mid = control_button_hover_check(0.15, 0.03, 0, 0, W, H, 555, 250);
    EXPECT_NEAR(mid.percent, 500.f, 1e-3);
}

// A press on every cell fires exactly one action, the cell's own, whatever was hovered before.
TEST(HitTable, EveryCellFiresExactlyItsOneAction) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const int W = 1111, H = 500;
    auto at_cell = [&](const HitCell& c) {
        const CellBox d = drawn_cell(c, W, H);
        PointerInput in;
        in.px = px_of(d.x, W, H);
        in.py = py_of(d.y, W, H);
        in.W = W;
        in.H = H;
        return in;
    };
    auto at = [&](double sx, double sy, bool left = false) {
        PointerInput in;
        in.px = px_of(sx, W, H);
        in.py = py_of(sy, W, H);
        in.W = W;
        in.H = H;
        in.left = left;
        return in;
    };
    // The pointer last rested on another cell: the press must not act on that stale hover.
    const HitCell& other = hit_cells(CellPage::Bar)[0];
    for (const HitCell& c : hit_cells(CellPage::Bar)) {
        panel1_MouseMove(wb, at_cell(other));
        const PointerInput in = at_cell(c);
        panel1_MouseDown(wb, in, PressButton::Left);
        ASSERT_EQ(wb.interaction().fired.size(), 1u) << view_action_name(c.action);
        EXPECT_EQ(wb.interaction().fired[0], c.action) << view_action_name(c.action);
        panel1_MouseUp(wb, in, PressButton::Left);
        // Cells that open something are closed again so the next cell starts from the same state.
        if (c.action == ViewAction::SplitNavigation || c.state_byte >= 0) {
            panel1_MouseDown(wb, in, PressButton::Left);
            panel1_MouseUp(wb, in, PressButton::Left);
        }
    }
    // The navigator: open it, then every fixed cell and every split cell.
    const HitCell& nav_button = hit_cells(CellPage::Bar)[0];
    ASSERT_EQ(nav_button.action, ViewAction::SplitNavigation);
    const int n = static_cast<int>(wb.split.number_of_files);
    auto open_navigator = [&] {
        if (wb.vis.trace_view._3d_2d_split_navigate_enabled) return;
        panel1_MouseDown(wb, at_cell(nav_button), PressButton::Left);
        ASSERT_TRUE(wb.vis.trace_view._3d_2d_split_navigate_enabled);
    };
    for (const HitCell& c : hit_cells(CellPage::Navigator)) {
        open_navigator();
        panel1_MouseDown(wb, at_cell(c), PressButton::Left);
        ASSERT_EQ(wb.interaction().fired.size(), 1u) << view_action_name(c.action);
        EXPECT_EQ(wb.interaction().fired[0], c.action);
        wb.requests.load_new_data = false;
    }
    for (int p = 0; p < 2 * n - 1; ++p) {
        open_navigator();
        const SplitCell s = drawn_split_cell(navigator_split_cell(p, n), W, H);
        panel1_MouseMove(wb, at(s.x, s.y));
        panel1_MouseDown(wb, at(s.x, s.y), PressButton::Left);
        ASSERT_EQ(wb.interaction().fired.size(), 1u) << p;
        EXPECT_EQ(wb.interaction().fired[0], ViewAction::NavigatorSplit);
        EXPECT_EQ(wb.vis.trace_view.which_3d_2d_graphs_split_navigate_split_hit_val_sel, p);
    }
}

// While a split decodes the view refuses every press and says so.
TEST(ViewInput, PressesWhileASplitLoadsAreRefused) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const std::int64_t before = wb.traces.window.values_slider_value;
    wb.loop.phase = LoopPhase::Loading;
    PointerInput in;
    in.W = 1111;
    in.H = 500;
    in.px = 400;
    in.py = 200;
    panel1_MouseDown(wb, in, PressButton::Left);
    EXPECT_TRUE(wb.interaction().fired.empty());
    EXPECT_EQ(wb.traces.window.values_slider_value, before);
    EXPECT_FALSE(wb.interaction().notice.empty());
    wb.loop.phase = LoopPhase::Running;
    panel1_MouseDown(wb, in, PressButton::Left);
    EXPECT_TRUE(wb.interaction().notice.empty());
    ASSERT_EQ(wb.interaction().fired.size(), 1u);
    EXPECT_EQ(wb.interaction().fired[0], ViewAction::LeftWhiteLine);
}

// Keys reach the view only while it has the keyboard focus.
TEST(ViewInput, KeysActOnlyWhileTheViewHasTheFocus) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    view_focus_changed(wb, false);
    EXPECT_FALSE(panel1_KeyDown(wb, 'K', {}));
    EXPECT_FALSE(wb.requests.keypressed);
    view_focus_changed(wb, true);
    EXPECT_TRUE(panel1_KeyDown(wb, 'K', {}));
    EXPECT_TRUE(wb.requests.keypressed);
    EXPECT_EQ(wb.requests.key_code, 'K');
    EXPECT_TRUE(panel1_KeyDown(wb, '7', {}));
    EXPECT_EQ(wb.requests.key_code, 7);
    const bool menus = wb.vis.settings_menus_on;
    EXPECT_TRUE(panel1_KeyDown(wb, key_f3, {}));
    EXPECT_NE(wb.vis.settings_menus_on, menus);
}

}  // namespace
}  // namespace vekt::testing
