// The groups of cells drawn over the traces on the screens a user has: the button bar, the split
// navigator and the number panels grow until their smallest text stands 12 pixels high, stay
// inside the view, keep their cells apart, and each cell's drawn centre is the cell the pointer
// finds there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/navigator_page.h"
#include "frame/track_scene_draw.h"
#include "frame/view_hit_cells.h"

namespace vekt::testing {
namespace {

// The view on a 1366 x 768 screen, a 1600 x 1000 one and a 1920 x 1080 one.
struct ViewSize {
    int W, H;
};
constexpr ViewSize view_sizes[] = {{1350, 535}, {1584, 740}, {1900, 840}};

struct Box {
    double x0, y0, x1, y1;
    std::string name;
};

bool overlap(const Box& a, const Box& b) {
    constexpr double e = 1e-9;
    return a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e && b.y0 < a.y1 - e;
}

// Pixels of a text `h` scene units high on a view H pixels high (3 scene units).
double text_px(double h, int H) { return h * H / 3.0; }
// The pixel of a scene point, as the view maps it (one unit H / 3 pixels, origin at the centre).
int px_of(double sx, int W, int H) { return static_cast<int>(std::lround(W / 2.0 + sx * H / 3.0)); }
int py_of(double sy, int H) { return static_cast<int>(std::lround(H / 2.0 - sy * H / 3.0)); }

void expect_inside(const Box& b, ViewSize v) {
    const double R = 1.5 * v.W / v.H;
    EXPECT_GE(b.x0, -R) << b.name << " at " << v.W << "x" << v.H;
    EXPECT_LE(b.x1, R) << b.name << " at " << v.W << "x" << v.H;
    EXPECT_GE(b.y0, -1.5) << b.name << " at " << v.W << "x" << v.H;
    EXPECT_LE(b.y1, 1.5) << b.name << " at " << v.W << "x" << v.H;
}

void expect_apart(const std::vector<Box>& r, ViewSize v) {
    for (std::size_t i = 0; i < r.size(); ++i)
        for (std::size_t j = i + 1; j < r.size(); ++j)
            EXPECT_FALSE(overlap(r[i], r[j])) << r[i].name << " and " << r[j].name << " at " << v.W << "x" << v.H;
}

Box box_of(const CellBox& c, std::string name) { return {c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh, std::move(name)}; }
Box box_of(const SplitCell& c, std::string name) { return {c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh, std::move(name)}; }

TEST(ReadableCellGroups, TheBarIsReadableInsideTheViewRightOfTheTracesAndHitWhereDrawn) {
    for (const ViewSize v : view_sizes) {
        // The traces at their default place (left 0.34, width 1.202) end here, in scene units.
        const double traces_right = (0.34 - 0.167 + 1.202) * static_cast<double>(v.W) / v.H;
        std::vector<Box> boxes;
        const auto cells = hit_cells(CellPage::Bar);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const HitCell& c = cells[i];
            const CellBox d = drawn_cell(c, v.W, v.H);
            boxes.push_back(box_of(d, c.label));
            // The label keeps its share of the cell's height: 1.2 half heights, at most 0.04 of
            // a cell that stands 0.08 high.
            const double label = std::min(1.2 * c.hh, 0.04) * d.hh / c.hh;
            EXPECT_GE(text_px(label, v.H), 12.0) << c.label << " at " << v.W << "x" << v.H;
            EXPECT_GE(d.x - d.hw, traces_right) << c.label << " at " << v.W << "x" << v.H;
            // The labels fit their cells across, narrowed or not.
            EXPECT_LE(static_cast<double>(std::string(c.label).size()) * 0.7 * label * (d.hw / c.hw) / (d.hh / c.hh), 2 * d.hw) << c.label;
            EXPECT_EQ(hit_cell_at(CellPage::Bar, v.W, v.H, px_of(d.x, v.W, v.H), py_of(d.y, v.H)), static_cast<int>(i))
                << c.label << " at " << v.W << "x" << v.H;
            expect_inside(boxes.back(), v);
        }
        expect_apart(boxes, v);
        // Beside the trace-control cell and the open navigator, which the bar must leave free.
        const double tc = trace_control_cell_half;
        boxes.push_back({trace_control_cell_x(v.W, v.H) - tc, trace_control_cell_y - tc, trace_control_cell_x(v.W, v.H) + tc,
                         trace_control_cell_y + tc, "trace control"});
        for (const HitCell& c : hit_cells(CellPage::Navigator)) boxes.push_back(box_of(drawn_cell(c, v.W, v.H), c.caption));
        expect_apart(boxes, v);
    }
}

TEST(ReadableCellGroups, TheNavigatorIsReadableInsideTheViewAndEachSplitIsHitWhereDrawn) {
    for (const ViewSize v : view_sizes) {
        for (int n : {1, 3, 25, 64}) {
            std::vector<Box> boxes;
            const auto cells = hit_cells(CellPage::Navigator);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const HitCell& c = cells[i];
                const CellBox d = drawn_cell(c, v.W, v.H);
                boxes.push_back(box_of(d, c.caption));
                if (*c.label != '\0') {
                    EXPECT_GE(text_px(0.05 * d.hh / c.hh, v.H), 12.0) << c.label;
                }
                EXPECT_EQ(hit_cell_at(CellPage::Navigator, v.W, v.H, px_of(d.x, v.W, v.H), py_of(d.y, v.H)),
                          static_cast<int>(i))
                    << c.caption << " at " << v.W << "x" << v.H;
                expect_inside(boxes.back(), v);
            }
            for (int p = 0; p < 2 * n - 1; ++p) {
                const SplitCell d = drawn_split_cell(navigator_split_cell(p, n), v.W, v.H);
                boxes.push_back(box_of(d, "split " + std::to_string(p)));
                expect_inside(boxes.back(), v);
                EXPECT_EQ(navigator_split_at(n, v.W, v.H, px_of(d.x, v.W, v.H), py_of(d.y, v.H)), p)
                    << n << " lengths at " << v.W << "x" << v.H;
            }
            expect_apart(boxes, v);
        }
        // A zoomed navigator: the overview strip, drawn from x -1 to 1 of the layout, gives the
        // split whose share of it lies under the pointer.
        const int n = 2201, splits = 2 * n - 1;
        const SplitCell strip = drawn_split_cell({0.0, navigator_overview_y, 1.0, navigator_overview_hh}, v.W, v.H);
        const double unit = 3.0 / v.H;  // scene units a pixel
        for (int p : {0, 1, 700, 2200, splits - 1}) {
            const double sx = strip.x - strip.hw + 2 * strip.hw * (p + 0.5) / splits;
            // The strip's edges are outside it: the last split's share is its last pixel.
            const int px = std::min(px_of(sx, v.W, v.H), px_of(strip.x + strip.hw, v.W, v.H) - 1);
            const int got = navigator_overview_split_at(n, v.W, v.H, px, py_of(strip.y, v.H));
            EXPECT_LE(std::abs(got - p), splits * unit / (2 * strip.hw) + 1) << p << " at " << v.W << "x" << v.H;
        }
    }
}

TEST(ReadableCellGroups, NumberPanelsAreReadableInsideTheViewWhereverTheyStand) {
    struct Kind {
        DrPanelKind kind;
        bool by_marked_events;
        std::size_t boxes;
    };
    const Kind kinds[] = {{DrPanelKind::StepTable, false, 2},
                          {DrPanelKind::StepTable, true, 18},
                          {DrPanelKind::StartPosition, false, 3},
                          {DrPanelKind::HistLimits, false, 8}};
    // The place a user gave the panel: the middle, and near each corner of a 1366 x 768 view.
    const std::pair<double, double> places[] = {{0.0, 0.5}, {-3.7, 1.4}, {3.0, -1.3}, {-3.7, -1.45}, {2.5, 1.45}};
    for (const ViewSize v : view_sizes) {
        const double R = 1.5 * v.W / v.H;
        for (const Kind& k : kinds) {
            for (const auto& [x, y] : places) {
                const std::vector<DrPanelBox> layout = dr_panel_boxes(k.kind, k.by_marked_events, x, y);
                const std::vector<DrPanelBox> drawn = dr_panel_drawn_boxes(k.kind, k.by_marked_events, x, y, v.W, v.H);
                ASSERT_EQ(drawn.size(), k.boxes);
                const CellFrame f = dr_panel_frame(k.kind, k.by_marked_events, x, y, v.W, v.H);
                // The title above the boxes stays inside too.
                EXPECT_LE(f.y(y + dr_panel_backdrop_top), 1.5 + 1e-9);
                EXPECT_GE(f.x(x - dr_panel_margin), -R - 1e-9);
                std::vector<Box> boxes;
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    const DrPanelBox& b = drawn[i];
                    const double grown = b.hh / layout[i].hh;
                    EXPECT_GE(text_px(dr_panel_value_height * grown, v.H), 12.0) << v.W << "x" << v.H;
                    boxes.push_back({b.x - b.hw, b.y - b.hh, b.x + b.hw, b.y + b.hh, "box " + std::to_string(b.box)});
                    expect_inside(boxes.back(), v);
                    // Pressed at its drawn centre's pixel, as the press handlers map the pointer.
                    const int px = px_of(b.x, v.W, v.H), py = py_of(b.y, v.H);
                    const double sx = (px - v.W / 2.0) / v.H * 3.0, sy = (v.H / 2.0 - py) / v.H * 3.0;
                    EXPECT_EQ(dr_panel_box_at(k.kind, k.by_marked_events, x, y, v.W, v.H, sx, sy), b.box)
                        << "at " << x << ", " << y << " on " << v.W << "x" << v.H;
                }
                expect_apart(boxes, v);
            }
        }
    }
}

}  // namespace
}  // namespace vekt::testing
