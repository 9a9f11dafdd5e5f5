// The in-view control panels worked by hand on the example recording: each panel opened with its
// bar button, its widgets pressed where the widget table places them, typed into and turned with
// the wheel; the results checked against what the test works out for itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/view/panel_actions.h"
#include "app/common/workbench.h"
#include "support/menu_hand.h"
#include "support/panel_hand.h"
#include "frame/panel_widgets.h"

namespace vekt::testing {
namespace {

// The pairs the table places over each other (both shown on one page of their panel).
const std::set<std::pair<int, int>> table_overlaps = {
    {21, 22},                                                              // marked events
    {63, 70}, {67, 68}, {68, 69},                                          // bookmarks
    {77, 81}, {78, 81}, {79, 81}, {78, 96}, {78, 97}, {78, 98}, {79, 96},  // differentials
    {79, 97}, {79, 98}, {81, 96}, {96, 97}, {97, 98}, {87, 88}, {88, 89},
    {89, 90}, {92, 93},
    {130, 131},  // input and output
};

TEST(PanelLayout, WidgetsShownTogetherMeetOnlyWhereTheTableItselfPlacesThemSo) {
    std::set<std::pair<int, int>> found;
    int pairs = 0;
    for (Panel p : all_panels)
        for (const PanelPages& g : page_sets(p)) {
            std::vector<const PanelWidget*> shown;
            for (const PanelWidget& w : panel_widgets())
                if (w.panel == p && panel_widget_shown(w, g)) shown.push_back(&w);
            for (std::size_t i = 0; i < shown.size(); ++i)
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    ++pairs;
                    if (rect_of(*shown[i]).meets(rect_of(*shown[j]))) found.insert({shown[i]->number, shown[j]->number});
                }
        }
    EXPECT_EQ(found, table_overlaps);
    EXPECT_GT(pairs, 2000);
    // Where a widget that acts lies over an inert one, a press in the shared part reaches the
    // one that acts (the bookmark size field over the delete-action list).
    {
        const int W = 1111, H = 500;
        int shared = 0;
        for (Panel p : all_panels)
            for (const PanelPages& g : page_sets(p))
                for (const auto& [a, b] : table_overlaps) {
                    const PanelWidget& wa = panel_widget(a);
                    const PanelWidget& wb = panel_widget(b);
                    if (wa.panel != p || !panel_widget_shown(wa, g) || !panel_widget_shown(wb, g)) continue;
                    if ((wa.pattern == WidgetPattern::Inert) == (wb.pattern == WidgetPattern::Inert)) continue;
                    const Rect ra = drawn_rect_of(wa, W, H), rb = drawn_rect_of(wb, W, H);
                    const double x = (std::max(ra.x0, rb.x0) + std::min(ra.x1, rb.x1)) / 2;
                    const double y = (std::max(ra.y0, rb.y0) + std::min(ra.y1, rb.y1)) / 2;
                    const auto [mx, my] = pixel_at(x, y, W, H);
                    const int acting = wa.pattern == WidgetPattern::Inert ? b : a;
                    EXPECT_EQ(panel_widget_at(p, g, W, H, mx, my), acting) << a << " over " << b;
                    ++shared;
                }
        EXPECT_GT(shared, 0);
    }
    // Every widget is numbered in record order and belongs to a panel that can be opened, and
    // only the three the layout places have no fixed place.
    std::vector<int> unplaced;
    for (int k = 1; k <= panel_widget_count; ++k) {
        EXPECT_EQ(panel_widget(k).number, k);
        if (!panel_widget(k).placed) unplaced.push_back(k);
    }
    EXPECT_EQ(unplaced, (std::vector<int>{31, 75, 76, 108}));
}

TEST(PanelLayout, ButtonsAndBoxesAnswerStrictlyInsideTheirPlace) {
    // On a view tall enough for the layout's texts the panels stand as laid out; on a smaller one
    // each is drawn grown through its frame, and the pointer is mapped back through it.
    struct Case {
        int widget;
        double sx, sy;  // a point in layout units
        bool inside;
    };
    const Case cases[] = {
        {5, -1.81, 1.02, true},            // a button's centre
        {5, -1.81 + 0.59, 1.02, true},      // just inside its right end (half width 0.6)
        {5, -1.81 + 0.61, 1.02, false},     // just past it
        {5, -1.81, 1.02 + 0.035, false},    // above it (half height 0.03)
        {9, 0.63, 0.91, true},              // a box: 10 characters of 0.03 from (0.62, 0.9), height 0.035
        {9, 0.62 + 0.29, 0.91, true},
        {9, 0.62 + 0.31, 0.91, false},
        {9, 0.70, 0.9175 + 0.018, true},  // drawn 0.035 / 0.8 high about its middle 0.9175
        {9, 0.70, 0.9175 + 0.026, false},
        {9, 0.70, 0.9175 - 0.018, true},
        {9, 0.70, 0.9175 - 0.026, false},
        {133, -1.9 + 0.23, 1.12, true},     // 8 characters of 0.03
        {133, -1.9 + 0.25, 1.12, false},
        {160, 0.105, 0.8, true},            // a small square, half size 0.03
        {160, 0.105 + 0.04, 0.8, false},
    };
    struct View {
        int W, H;
    };
    for (const View v : {View{2400, 1100}, View{1111, 500}})
        for (const Case& c : cases) {
            const CellFrame f = panel_frame(panel_widget(c.widget).panel, v.W, v.H);
            if (v.H >= 1100) {
                EXPECT_EQ(f.kx, 1.0);
                EXPECT_EQ(f.ky, 1.0);
            }
            const auto [x, y] = pixel_at(f.x(c.sx), f.y(c.sy), v.W, v.H);
            EXPECT_EQ(panel_widget_hit(panel_widget(c.widget), v.W, v.H, x, y), c.inside)
                << v.W << "x" << v.H << ": " << c.widget << " " << c.sx << " " << c.sy;
        }
    // The box test itself: its edges are outside.
    EXPECT_FALSE(boxlimitscheck(0.62, 0.91, 0.62, 0.9, 0.03, 10, 0.035));
    EXPECT_FALSE(boxlimitscheck(0.7, 0.935, 0.62, 0.9, 0.03, 10, 0.035));
    EXPECT_TRUE(boxlimitscheck(0.6201, 0.9001, 0.62, 0.9, 0.03, 10, 0.035));
}

// The views of the screens the program is made for: 1366 x 768, 1600 x 1000 and 1920 x 1080.
struct ViewSize {
    int W, H;
};
constexpr ViewSize screen_views[] = {{1350, 535}, {1584, 740}, {1900, 840}};

// Pixels a text `h` scene units high stands on a view H pixels high.
double text_pixels(double h, int H) { return h * H / 3.0; }

TEST(PanelLayout, OnEveryScreenTheCaptionsAreReadableAndEachWidgetIsHitWhereItIsDrawn) {
    for (const ViewSize v : screen_views) {
        const int W = v.W, H = v.H;
        SCOPED_TRACE(::testing::Message() << W << "x" << H);
        const double R = 1.5 * W / H;
        // Below the corner row, whose labels are readable too.
        const CellFrame cf = corner_frame(W, H);
        EXPECT_GE(text_pixels(0.03 * cf.ky, H), 12.0 - 1e-9);
        const double corner_bottom = corner_centre_y(W, H) - corner_drawn_half(W, H);
        for (Panel p : all_panels) {
            SCOPED_TRACE(panel_name(p));
            const CellFrame f = panel_frame(p, W, H);
            int hits = 0;
            for (const PanelPages& g : page_sets(p)) {
                std::vector<const PanelWidget*> shown;
                for (const PanelWidget& w : panel_widgets())
                    if (w.panel == p && panel_widget_shown(w, g)) shown.push_back(&w);
                for (const PanelWidget* w : shown) {
                    SCOPED_TRACE(w->number);
                    // Drawn where the table places it, through the panel's frame, inside the view.
                    const WidgetRect d = panel_widget_rect(*w, W, H);
                    const Rect want = drawn_rect_of(*w, W, H);
                    EXPECT_NEAR(d.x0, want.x0, 1e-12);
                    EXPECT_NEAR(d.y0, want.y0, 1e-12);
                    EXPECT_NEAR(d.x1, want.x1, 1e-12);
                    EXPECT_NEAR(d.y1, want.y1, 1e-12);
                    EXPECT_TRUE(-R < d.x0 && d.x1 < R && -1.5 < d.y0 && d.y1 < corner_bottom)
                        << d.x0 << " " << d.y0 << " " << d.x1 << " " << d.y1;
                    // A box's value fills four fifths of its height, at most 0.035 units of layout.
                    if (w->box) {
                        EXPECT_GE(text_pixels(std::min(0.035 * f.ky, 0.8 * (d.y1 - d.y0)), H), 12.0 - 1e-9);
                    }
                    // The caption: readable, inside the view, and within its button when drawn in it.
                    const std::size_t n = std::string(w->caption).size();
                    if (n > 0) {
                        const CaptionPlace c = panel_caption_place(*w);
                        EXPECT_GE(text_pixels(c.height * f.ky, H), 12.0 - 1e-9);
                        const double x0 = f.x(c.x), x1 = f.x(c.x + n * 0.035 * 21 / 30);
                        EXPECT_TRUE(-R < x0 && x1 < R && f.y(c.y + c.height) < corner_bottom) << x0 << " " << x1;
                        if (!w->box && x0 > d.x0 && x0 < d.x1) {
                            EXPECT_LE(x1, d.x1 + 1e-12);
                        }
                    }
                    // The pixel of its drawn centre: the widget answers there, or the one the
                    // table lays over it (one that acts before a list or frame under it).
                    const auto [mx, my] = pixel_at((d.x0 + d.x1) / 2, (d.y0 + d.y1) / 2, W, H);
                    const double sx = (mx - W * 0.5) * 3.0 / H, sy = -(my - H * 0.5) * 3.0 / H;
                    int expected = 0;
                    for (const bool inert : {false, true})
                        for (const PanelWidget* o : shown)
                            if (expected == 0 && (o->pattern == WidgetPattern::Inert) == inert &&
                                drawn_rect_of(*o, W, H).holds(sx, sy))
                                expected = o->number;
                    EXPECT_EQ(panel_widget_at(p, g, W, H, mx, my), expected);
                    hits += expected == w->number;
                }
                // Drawn widgets meet only where the table lays them over each other.
                for (std::size_t i = 0; i < shown.size(); ++i)
                    for (std::size_t j = i + 1; j < shown.size(); ++j) {
                        const WidgetRect a = panel_widget_rect(*shown[i], W, H), b = panel_widget_rect(*shown[j], W, H);
                        const bool meet = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
                        EXPECT_EQ(meet, table_overlaps.count({shown[i]->number, shown[j]->number}) == 1)
                            << shown[i]->number << " and " << shown[j]->number;
                    }
            }
            EXPECT_GT(hits, 0);
        }
        // The corner row: each cell inside the view, apart from the next, hit at its drawn centre,
        // and nothing just past the row.
        const double half = corner_drawn_half(W, H), cy = corner_centre_y(W, H);
        EXPECT_GE(text_pixels(corner_label_height * cf.ky, H), 12.0 - 1e-9);
        for (int k = 0; k < corner_button_count; ++k) {
            const double cx = corner_centre_x(k, W, H);
            EXPECT_TRUE(-R < cx - half && cx + half < R && cy + half < 1.5) << k;
            if (k > 0) {
                EXPECT_GT(cx - half, corner_centre_x(k - 1, W, H) + half) << k;
            }
            const auto [mx, my] = pixel_at(cx, cy, W, H);
            EXPECT_EQ(corner_button_at(W, H, mx, my), k);
        }
        const double last = corner_centre_x(corner_button_count - 1, W, H);
        const auto [ox, oy] = pixel_at(last + half + 3.0 / H, cy, W, H);
        EXPECT_EQ(corner_button_at(W, H, ox, oy), -1);
        const auto [bx, by] = pixel_at(last, cy - half - 3.0 / H, W, H);
        EXPECT_EQ(corner_button_at(W, H, bx, by), -1);
    }
}

TEST_F(Panels, OpeningAnyPanelClosesTheOpenOneAndItsOwnButtonClosesIt) {
    for (const BarPanel& a : bar_panels)
        for (const BarPanel& b : bar_panels) {
            click(bar(a.button));
            ASSERT_EQ(open_panel(wb), a.panel);
            click(bar(b.button));
            if (a.panel == b.panel) {
                EXPECT_FALSE(open_panel(wb).has_value()) << panel_name(a.panel);
            } else {
                EXPECT_EQ(open_panel(wb), b.panel) << panel_name(a.panel) << " then " << panel_name(b.panel);
                click(bar(b.button));
            }
            // At most one of the seven states is ever on.
            int open_states = ps.which_3d_show_date_time_controls ? 1 : 0;
            for (int byte : {8, 10, 11, 13, 15, 17}) open_states += vs.trace_view.buttons[static_cast<std::size_t>(byte)];
            EXPECT_EQ(open_states, 0);
        }
}

TEST_F(Panels, EveryWidgetOfEveryPanelFiresExactlyOneActionItsOwnWherePressed) {
    // Widgets whose centre lies in an earlier widget of their page: the earlier one answers.
    const std::set<int> covered = {22, 78, 81, 96, 97, 98};
    // Widgets that answer no press: wheel numbers, lists, and operations this program does not
    // have (the rotation-matrix export).
    std::set<int> silent;
    std::set<int> reached;
    std::vector<std::string> mismatches;
    for (const BarPanel& bp : bar_panels) {
        if (bp.panel == Panel::BehaviourBuilder) continue;
        open(bp.button);
        ASSERT_EQ(open_panel(wb), bp.panel);
        for (const PanelPages& g : page_sets(bp.panel)) {
            show_pages(bp.panel, g);
            for (const PanelWidget& w : panel_widgets()) {
                if (w.panel != bp.panel || !panel_widget_shown(w, g)) continue;
                const Px p = centre(w.number);
                const auto [sx, sy] = layout(bp.panel, p);
                // The widget the press must reach: the first shown one of the page that holds it,
                // one that acts before a caption or list under it.
                int expected = 0;
                for (const bool inert : {false, true}) {
                    for (const PanelWidget& o : panel_widgets())
                        if (o.panel == bp.panel && (o.pattern == WidgetPattern::Inert) == inert && panel_widget_shown(o, g) &&
                            rect_of(o).holds(sx, sy)) {
                            expected = o.number;
                            break;
                        }
                    if (expected != 0) break;
                }
                ASSERT_NE(expected, 0) << w.number;
                if (expected != w.number) {
                    EXPECT_TRUE(covered.count(w.number)) << w.number << " answered by " << expected;
                    continue;
                }
                const std::vector<ViewAction> fired = click(p);
                if (!panel_widget_has_action(wb, w)) {
                    silent.insert(w.number);
                    EXPECT_TRUE(fired.empty()) << w.number;
                } else {
                    if (fired != std::vector<ViewAction>{ViewAction::PanelWidget} || ps.fired != std::vector<int>{w.number})
                        mismatches.push_back(std::to_string(w.number));
                    reached.insert(w.number);
                }
                // What the press opened or switched is put back: the panel, then its pages.
                if (open_panel(wb) != bp.panel) open(bp.button);
                ASSERT_EQ(open_panel(wb), bp.panel) << w.number;
                show_pages(bp.panel, g);
            }
        }
        click(bar(bp.button));
        ASSERT_FALSE(open_panel(wb).has_value());
    }
    EXPECT_TRUE(mismatches.empty()) << ::testing::PrintToString(mismatches);
    std::set<int> expected_silent;
    for (const PanelWidget& w : panel_widgets())
        if (w.placed && (w.pattern == WidgetPattern::WheelNumber || w.pattern == WidgetPattern::Inert))
            expected_silent.insert(w.number);
    for (int k : covered) expected_silent.erase(k);
    EXPECT_EQ(silent, expected_silent);
    EXPECT_GT(reached.size(), 120u);
}

// A pixel of the trace area at fraction f along the traces (default layout), at scene height -1,
// below the panels.
Px trace_px(double f, int W, int H) {
    const double tx = (0.34 - 0.167 - 1.333) + f * (1.333 + 1.202);
    return {static_cast<int>(std::lround(W / 2 + tx * W / 3.0)), static_cast<int>(std::lround(H / 2 + 1.0 * H / 3.0))};
}

TEST_F(Panels, ClearMarkedEventsBetweenWhiteLinesClearsOnlyThoseAndLeavesTheWhiteLinesWhereTheyWere) {
    TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 1000);
    auto white_lines = [&] {
        return std::pair<std::int64_t, std::int64_t>{w.Left_extreme_value + std::min(w.values_slider_value, w.values2_slider_value),
                                                     w.Left_extreme_value + std::max(w.values_slider_value, w.values2_slider_value)};
    };
    // Wide white lines, marked with the band button's value (1) by a right press on it.
    click(trace_px(0.1, W, H));
    click(trace_px(0.9, W, H), PressButton::Right);
    const auto [a, b] = white_lines();
    ASSERT_LT(a + 100, b);
    click(bar(ViewAction::MarkedEventsBand), PressButton::Right);
    const std::int32_t* me = wb.store.channel(ch::marked_events);
    for (std::int64_t i = 0; i < T; ++i) ASSERT_EQ(me[i], (i >= a && i <= b) ? 1 : 0) << i;

    // Narrower white lines inside, then the panel's button.
    click(trace_px(0.4, W, H));
    click(trace_px(0.6, W, H), PressButton::Right);
    const auto [c, d] = white_lines();
    ASSERT_TRUE(a < c && c < d && d < b);
    open(ViewAction::MarkedEventsPanel);
    const std::int64_t v1 = w.values_slider_value, v2 = w.values2_slider_value, L = w.Left_extreme_value;
    EXPECT_EQ(press_widget(5), std::vector<int>{5});
    EXPECT_EQ(wb.interaction().fired, std::vector<ViewAction>{ViewAction::PanelWidget});
    EXPECT_FALSE(wb.interaction().mouse_left_down);
    // The press on the panel moved no white line.
    EXPECT_EQ(w.values_slider_value, v1);
    EXPECT_EQ(w.values2_slider_value, v2);
    EXPECT_EQ(w.Left_extreme_value, L);
    me = wb.store.channel(ch::marked_events);
    for (std::int64_t i = 0; i < T; ++i) {
        const int want = (i >= a && i <= b && !(i >= c && i <= d)) ? 1 : 0;
        ASSERT_EQ(me[i], want) << i;
    }
}

TEST_F(Panels, OffsetsTypedIntoTheMagnetometerPanelAreAppliedToTheChannels) {
    view_focus_changed(wb, true);
    open(ViewAction::MagOffsetsPanel);
    auto type = [&](const std::string& text) {
        for (char ch : text) EXPECT_TRUE(panel1_KeyDown(wb, ch, none)) << ch;
        EXPECT_TRUE(panel1_KeyDown(wb, key_enter, none));
    };
    // Each field starts from its window box; a second press on a field, or Enter, ends editing.
    EXPECT_EQ(press_widget(133), std::vector<int>{133});
    EXPECT_TRUE(ps.w[133].editing);
    for (std::size_t k = 0; k < ps.w[133].text.size() + 1; ++k) panel1_KeyDown(wb, key_backspace, none);
    type("250");
    EXPECT_FALSE(ps.w[133].editing);
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), "250");
    press_widget(134);
    press_widget(135);  // editing moves to the third field: only one field takes keys
    EXPECT_FALSE(ps.w[134].editing);
    EXPECT_TRUE(ps.w[135].editing);
    press_widget(134);
    for (int k = 0; k < 5; ++k) panel1_KeyDown(wb, key_backspace, none);
    type("-40");
    EXPECT_EQ(wb.controls.text("geomag_offset_y_tb"), "-40");
    // Keys typed with no field being edited go to the view's own keys, not to a field.
    panel1_KeyDown(wb, '7', none);
    EXPECT_EQ(wb.controls.text("geomag_offset_y_tb"), "-40");

    EXPECT_EQ(press_widget(136), std::vector<int>{136});
    const std::int64_t T = wb.store.target_events;
    const std::int32_t* raw_x = wb.store.channel(ch::mag_x);
    const std::int32_t* raw_y = wb.store.channel(ch::mag_x + 1);
    const std::int32_t* x = wb.store.channel(ch::mag_no_offset_x);
    const std::int32_t* y = wb.store.channel(ch::mag_no_offset_x + 1);
    for (std::int64_t i = 0; i < T; i += 7) {
        ASSERT_EQ(x[i], raw_x[i] - 250) << i;
        ASSERT_EQ(y[i], raw_y[i] + 40) << i;
    }
}

TEST_F(Panels, TheTimeDateOffsetsButtonsWriteAndReadTheFile) {
    TempDir dir;
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "panel");
    wb.controls.set_text("split_counter", "2");
    wb.controls.set_text("file_info_tb", "from the panel");
    open(ViewAction::InputOutputPanel);
    // Each button on the tab that shows it.
    auto show_tab_of = [&](int number) {
        for (const PanelPages& g : page_sets(Panel::InputOutput))
            if (panel_widget_shown(panel_widget(number), g)) return show_pages(Panel::InputOutput, g);
        ADD_FAILURE() << "widget " << number << " is on no tab";
    };
    show_tab_of(177);
    EXPECT_EQ(press_widget(177), std::vector<int>{177});
    const std::string file = dir.file("panel_tdo_2.tdo");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(read_text_file(file).find("\r\nfrom the panel\r\n"), std::string::npos);

    wb.controls.set_text("file_info_tb", "");
    b.fakes.files.choices.push_back({true, file, 0});
    if (open_panel(wb) != Panel::InputOutput) open(ViewAction::InputOutputPanel);
    show_tab_of(169);
    EXPECT_EQ(press_widget(169), std::vector<int>{169});
    EXPECT_EQ(wb.controls.text("file_info_tb"), "from the panel");
    EXPECT_TRUE(wb.magcal.tdo_loaded);
}

// "Export per minute stats whole file" of the panel runs the same statistics as the window's
// "Stats whole file": the same table, byte for byte.
TEST_F(Panels, TheWholeFileStatisticsButtonRunsTheWindowsStatistics) {
    TempDir dir;
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "panel");
    wb.controls.set_text("split_counter", "1");
    wb.controls.set_checked("all_file_stats_per_minute_cb", true);
    wb.controls.set_text("all_file_stats_per_minute_tb", "1");
    open(ViewAction::InputOutputPanel);
    for (const PanelPages& g : page_sets(Panel::InputOutput))
        if (panel_widget_shown(panel_widget(180), g)) {
            show_pages(Panel::InputOutput, g);
            break;
        }
    EXPECT_EQ(press_widget(180), std::vector<int>{180});
    run_pipeline(wb, 100000);
    ASSERT_FALSE(wb.requests.load_and_save_all_data);
    wb.controls.table().at("all_file_stats").on_click(wb);
    run_pipeline(wb, 100000);
    std::vector<std::filesystem::path> tables;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) tables.push_back(e.path());
    std::sort(tables.begin(), tables.end());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].filename().string().rfind("panel_", 0), 0u);
    EXPECT_GT(read_text_file(tables[0].string()).size(), 100u);
    EXPECT_EQ(read_text_file(tables[0].string()), read_text_file(tables[1].string()));
}

TEST_F(Panels, CheckButtonsTickTheirBoxAndTabsSelectOneOfTheirGroup) {
    open(ViewAction::DifferentialsPanel);
    // The mode tab: the turning-point page replaces the channel lists.
    EXPECT_FALSE(panel_pages(wb).turning_points);
    press_widget(95);
    EXPECT_TRUE(panel_pages(wb).turning_points);
    // The positive and negative turning points exclude each other, each with its window box.
    press_widget(82);
    EXPECT_TRUE(wb.controls.checked("diffs_turning_points_pos_cb"));
    press_widget(83);
    EXPECT_TRUE(wb.controls.checked("diffs_turning_points_neg_cb"));
    EXPECT_FALSE(wb.controls.checked("diffs_turning_points_pos_cb"));
    EXPECT_FALSE(ps.w[82].state);
    // A check button ticks and unticks its box.
    press_widget(85);
    EXPECT_TRUE(wb.controls.checked("diffs_turning_points_fix_max_cb"));
    press_widget(85);
    EXPECT_FALSE(wb.controls.checked("diffs_turning_points_fix_max_cb"));

    // The bookmark panel opens on its first tab; another tab replaces it.
    open(ViewAction::BookmarkPanel);
    EXPECT_EQ(panel_pages(wb).bookmark_tab, 44);
    press_widget(46);
    EXPECT_EQ(panel_pages(wb).bookmark_tab, 46);
    EXPECT_FALSE(ps.w[44].state);
    // The input and output panel always opens on its Input tab.
    open(ViewAction::InputOutputPanel);
    press_widget(167);
    EXPECT_EQ(panel_pages(wb).io_tab, 167);
    click(bar(ViewAction::InputOutputPanel));
    open(ViewAction::InputOutputPanel);
    EXPECT_EQ(panel_pages(wb).io_tab, 166);
}

TEST_F(Panels, TheWheelStepsThePanelsNumbersWithinTheirBoundsAndShowsThemInTheirBoxes) {
    struct Case {
        ViewAction panel;
        int widget;
        const char* box;
        int notches;  // away from the user
        const char* shown;
    };
    const Case cases[] = {
        {ViewAction::MarkedEventsPanel, 1, "expression_build_clear_all_marked_events_value_tb", 1, "2"},
        {ViewAction::MarkedEventsPanel, 1, "expression_build_clear_all_marked_events_value_tb", 20, "9"},
        {ViewAction::MarkedEventsPanel, 3, "expression_build_clear_marked_events_value_tb", -5, "1"},
        {ViewAction::MarkedEventsPanel, 25, "bitwise_send_val_tb", 30, "16"},
        {ViewAction::MarkedEventsPanel, 24, "bitwise_marked_event_tb", 30, "9"},
    };
    for (const Case& c : cases) {
        if (!open_panel(wb)) open(c.panel);
        const Px p = centre(c.widget);
        move(p);
        ASSERT_EQ(ps.hovered, c.widget);
        for (int k = 0; k < std::abs(c.notches); ++k) panel1_MouseWheel(wb, in(p, none), c.notches > 0 ? 120 : -120, 3);
        EXPECT_EQ(wb.controls.text(c.box), c.shown) << c.widget;
        // The panel's box shows what the window's box holds.
        move(p);
        EXPECT_EQ(ps.w[static_cast<std::size_t>(c.widget)].text, c.shown);
    }
    // The save mode of the input and output panel steps against the wheel and shows its caption.
    click(bar(ViewAction::InputOutputPanel));
    ASSERT_EQ(open_panel(wb), Panel::InputOutput);
    press_widget(168);
    move(centre(112));
    panel1_MouseWheel(wb, in(centre(112), none), -120, 3);
    EXPECT_EQ(panel_pages(wb).save_mode, 1);
    EXPECT_EQ(ps.w[112].text, "Save all data from one event to another");
    panel1_MouseWheel(wb, in(centre(112), none), 120, 3);
    panel1_MouseWheel(wb, in(centre(112), none), 120, 3);
    EXPECT_EQ(panel_pages(wb).save_mode, 0);
}

// The wheel over the background corner: its intensity three thousandths a notch (0.005 to 0.5), its
// red (Ctrl), green (Shift) and blue (Alt) and its gradient (Ctrl + Shift, a tenth a notch) a
// hundredth a notch (0 to 1), each times the pointer sensitivity. Ctrl + Shift + Alt counts as no
// modifier there; Ctrl + Alt and Shift + Alt change nothing. An engaged slot keeps its size.
struct BackgroundWheel {
    const char* what;
    Modifiers m;
    int notches, events;
    int value;      // 0 intensity, 1 red, 2 green, 3 blue, 4 gradient, -1 none
    double per_notch;
    double lo, hi;
};

TEST_F(Panels, TheWheelOverTheBackgroundCornerStepsItsIntensityColoursAndGradient) {
    const Px corner = pixel(corner_centre_x(static_cast<int>(CornerButton::Background), W, H), corner_centre_y(W, H));
    ViewStart& view = wb.base.view;
    double* values[5] = {&view.which_3d_bkgd_intensity, &view.which_3d_bkgd_col1, &view.which_3d_bkgd_col2,
                         &view.which_3d_bkgd_col3, &view.which_3d_bkgd_grad};
    constexpr Modifiers alt{false, false, true}, ctrl_shift{true, true, false}, all{true, true, true},
        ctrl_alt{true, false, true}, shift_alt{false, true, true};
    const BackgroundWheel cases[] = {
        {"intensity", none, 1, 10, 0, 0.003, 0.005, 0.5},
        {"intensity stops at 0.005", none, -1, 400, 0, 0.003, 0.005, 0.5},
        {"intensity stops at 0.5", none, 1, 600, 0, 0.003, 0.005, 0.5},
        {"Ctrl + Shift + Alt: the intensity", all, -1, 3, 0, 0.003, 0.005, 0.5},
        {"red", ctrl, 1, 5, 1, 0.01, 0, 1},
        {"green", shift, 1, 7, 2, 0.01, 0, 1},
        {"blue", alt, 1, 9, 3, 0.01, 0, 1},
        {"blue stops at 0", alt, -1, 20, 3, 0.01, 0, 1},
        {"gradient", ctrl_shift, 1, 3, 4, 0.1, 0, 1},
        {"gradient stops at 1", ctrl_shift, 1, 30, 4, 0.1, 0, 1},
        {"Ctrl + Alt: nothing", ctrl_alt, 1, 3, -1, 0, 0, 0},
        {"Shift + Alt: nothing", shift_alt, 1, 3, -1, 0, 0, 0},
    };
    auto run = [&](int sensitivity) {
        for (const BackgroundWheel& c : cases) {
            SCOPED_TRACE(c.what);
            double before[5];
            for (int k = 0; k < 5; ++k) before[k] = *values[k];
            for (int e = 0; e < c.events; ++e) wheel(corner, c.notches, c.m);
            for (int k = 0; k < 5; ++k) {
                double want = before[k];
                if (k == c.value) {
                    want = before[k];
                    for (int e = 0; e < c.events; ++e)
                        want = std::clamp(want + c.notches * sensitivity * c.per_notch, c.lo, c.hi);
                }
                EXPECT_NEAR(*values[k], want, 1e-9) << k;
            }
        }
    };
    run(1);
    // With a slot engaged and the sensitivity at 2 (Shift and the wheel over the background).
    const int v = make_engaged(VisKind::CentripetalTrack);
    wheel(background(), 1, shift);
    ASSERT_EQ(view.mouse_sensitivity, 2);
    const float size = slot(v).size;
    run(2);
    EXPECT_EQ(slot(v).size, size);
    EXPECT_EQ(view.mouse_sensitivity, 2);
}

TEST_F(Panels, CornerButtonsSwitchWhatTheyStandForAndUndoingMagnetometerCorrectionsAsksFirst) {
    auto corner = [&](int k) { return pixel(corner_centre_x(k, W, H), corner_centre_y(W, H)); };
    CornerState& c = ps.corner;
    // The background cycles through its four modes; the first starts its fade, the last keeps
    // the text colour aside and shows white text, and the return to none gives it back.
    const int colour = c.which_3d_text_colour_switch;
    for (int mode : {1, 2, 3, 0}) {
        EXPECT_EQ(click(corner(6)), std::vector<ViewAction>{ViewAction::CornerButton});
        EXPECT_EQ(c.which_3d_bkgd_enabled, mode);
        if (mode == 1) {
            EXPECT_TRUE(c.which_3d_bkgd_enabled_first);
            int frames = 0;
            while (c.which_3d_bkgd_enabled_first && frames < 100) {
                background_fade_step(wb);
                ++frames;
            }
            EXPECT_EQ(frames, 17);  // 36 down to 2 in steps of 2
        }
        if (mode == 3) {
            EXPECT_EQ(c.which_3d_text_colour_switch, 5);
        }
    }
    EXPECT_EQ(c.which_3d_text_colour_switch, colour);
    // The traces corner hides and shows the traces.
    click(corner(1));
    EXPECT_FALSE(wb.traces.which_3d_show_2d_trace);
    click(corner(1));
    EXPECT_TRUE(wb.traces.which_3d_show_2d_trace);
    // Ctrl on the magnetometer corner asks; No leaves the offsets, Yes shows 0 in every box.
    wb.controls.set_text("geomag_offset_x_tb", "120");
    b.fakes.prompts.answers.push_back(Answer::No);
    click(corner(8), PressButton::Left, ctrl);
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), "120");
    b.fakes.prompts.answers.push_back(Answer::Yes);
    click(corner(8), PressButton::Left, ctrl);
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), "0");
    ASSERT_FALSE(b.fakes.prompts.shown.empty());
    EXPECT_EQ(b.fakes.prompts.shown.back().text, "Undo magnetometer corrections");
}

}  // namespace
}  // namespace vekt::testing
