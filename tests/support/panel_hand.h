#pragma once
// A hand on the in-view control panels of the example recording: each panel opened with its bar
// button, its pages shown by pressing their tabs or turning the save mode, its widgets pressed at
// their centre as drawn; and the widgets' rectangles worked out from the table's own numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/view/panel_actions.h"
#include "app/common/workbench.h"
#include "support/menu_hand.h"
#include "frame/panel_widgets.h"

namespace vekt::testing {

// A widget's rectangle in layout units, from the table's own numbers: a box stands at least
// 0.035 / 0.8 high about its middle, so that its value, 0.035 high, fills four fifths of it.
struct Rect {
    double x0, y0, x1, y1;
    bool holds(double x, double y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
    bool meets(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
inline Rect rect_of(const PanelWidget& w) {
    if (w.box) {
        const double h = std::max(w.height, 0.035 / 0.8), mid = w.y + w.height / 2;
        return {w.x, mid - h / 2, w.x + w.chars * w.char_w, mid + h / 2};
    }
    return {w.x - w.hw, w.y - w.hh, w.x + w.hw, w.y + w.hh};
}
// The same as drawn on a W x H view, scene units.
inline Rect drawn_rect_of(const PanelWidget& w, int W, int H) {
    const CellFrame f = panel_frame(w.panel, W, H);
    const Rect r = rect_of(w);
    return {f.x(r.x0), f.y(r.y0), f.x(r.x1), f.y(r.y1)};
}
// Pixel of a scene point on a W x H view: H/3 pixels a unit, the origin at the view's centre.
inline std::pair<int, int> pixel_at(double sx, double sy, int W, int H) {
    return {static_cast<int>(std::lround(W * 0.5 + sx * H / 3.0)), static_cast<int>(std::lround(H * 0.5 - sy * H / 3.0))};
}

// Every combination of pages a panel shows.
inline std::vector<PanelPages> page_sets(Panel p) {
    std::vector<PanelPages> v;
    auto with = [](auto f) {
        PanelPages g;
        f(g);
        return g;
    };
    switch (p) {
        case Panel::Bookmarks:
            for (int t : {44, 45, 46}) v.push_back(with([t](PanelPages& g) { g.bookmark_tab = t; }));
            break;
        case Panel::Differentials:
            for (bool tp : {false, true}) v.push_back(with([tp](PanelPages& g) { g.turning_points = tp; }));
            break;
        case Panel::InputOutput:
            v.push_back(with([](PanelPages& g) { g.io_tab = 166; }));
            v.push_back(with([](PanelPages& g) { g.io_tab = 167; }));
            for (int m : {0, 1, 2}) v.push_back(with([m](PanelPages& g) {
                g.io_tab = 168;
                g.save_mode = m;
            }));
            break;
        default: v.push_back(PanelPages{});
    }
    return v;
}

inline constexpr Panel all_panels[] = {Panel::MarkedEvents, Panel::Bookmarks, Panel::Differentials, Panel::DateTime,
                                Panel::InputOutput,  Panel::MagOffsets};

class Panels : public MenuHandTest {
protected:
    VisState& vs = wb.vis;
    PanelState& ps = wb.interaction().panels;

    Px bar(ViewAction a) const {
        for (const HitCell& c : hit_cells(CellPage::Bar))
            if (c.action == a) return pixel(drawn_cell(c, W, H).x, drawn_cell(c, W, H).y);
        ADD_FAILURE() << "no bar cell";
        return {};
    }
    Px centre(int number) const {
        const Rect r = drawn_rect_of(panel_widget(number), W, H);
        return pixel((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    // The pixel back in panel p's layout units, as the view maps it.
    std::pair<double, double> layout(Panel p, Px px) const {
        const CellFrame f = panel_frame(p, W, H);
        return {f.lx((px.x - W * 0.5) / H * 3.0), f.ly(-(px.y - H * 0.5) / H * 3.0)};
    }
    std::vector<int> press_widget(int number) {
        ps.fired.clear();
        click(centre(number));
        return ps.fired;
    }
    void open(ViewAction panel_button) {
        click(bar(panel_button));
        ASSERT_TRUE(open_panel(wb).has_value());
    }
    // The shown pages made so by hand: tabs pressed, the save mode turned with the wheel.
    void show_pages(Panel p, const PanelPages& g) {
        if (p == Panel::Bookmarks && panel_pages(wb).bookmark_tab != g.bookmark_tab) press_widget(g.bookmark_tab);
        if (p == Panel::Differentials && panel_pages(wb).turning_points != g.turning_points) press_widget(95);
        if (p == Panel::InputOutput) {
            if (panel_pages(wb).io_tab != g.io_tab) press_widget(g.io_tab);
            for (int k = 0; k < 4 && g.io_tab == 168 && panel_pages(wb).save_mode != g.save_mode; ++k) {
                move(centre(112));
                const int dir = panel_pages(wb).save_mode < g.save_mode ? -120 : 120;
                panel1_MouseWheel(wb, in(centre(112), none), dir, 3);
            }
        }
        const PanelPages now = panel_pages(wb);
        ASSERT_EQ(now.bookmark_tab, p == Panel::Bookmarks ? g.bookmark_tab : now.bookmark_tab);
        ASSERT_EQ(now.turning_points, p == Panel::Differentials ? g.turning_points : now.turning_points);
        if (p == Panel::InputOutput) {
            ASSERT_EQ(now.io_tab, g.io_tab);
            if (g.io_tab == 168) {
                ASSERT_EQ(now.save_mode, g.save_mode);
            }
        }
    }
};

struct BarPanel {
    ViewAction button;
    Panel panel;
};
inline constexpr BarPanel bar_panels[] = {
    {ViewAction::MarkedEventsPanel, Panel::MarkedEvents}, {ViewAction::BookmarkPanel, Panel::Bookmarks},
    {ViewAction::DifferentialsPanel, Panel::Differentials}, {ViewAction::DateTimePanel, Panel::DateTime},
    {ViewAction::InputOutputPanel, Panel::InputOutput},     {ViewAction::MagOffsetsPanel, Panel::MagOffsets},
    {ViewAction::BehaviourBuilderPanel, Panel::BehaviourBuilder},
};

}  // namespace vekt::testing
