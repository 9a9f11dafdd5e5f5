// Cells of a 2D histogram picked in the window: the example loaded, a histogram made with the
// ring, its data selection switched on, made two-dimensional and turned to cell selection with its
// menu cells and wheel. With Alt held the cell under the pointer is framed and its height written
// beside it (the frame magenta, the value light yellow on a dark plate); Alt + left drag paints cells, outlined in white. Pixels are aimed with this test's
// own layout of the grid (0.70588 of the slot's size either side of its centre, rows from the top)
// and the heights are this test's own counts of Accel X and Accel Y smoothed (channels 14 and 15
// over 4096).
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/view_hand.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

class HistCellPickScene : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();

    // Scene point of the fraction (fx, fy) of cell (column c, row from the top r), 0 .. 1 each.
    QPoint cell_point(const Visualisation& v, int c, int r, double fx, double fy) const {
        const double half = 0.70588 * v.size;
        const double x = v.desk_x - half + (c + fx) * 2 * half / v.bins_x;
        const double y = v.desk_y + half - (r + fy) * 2 * half / v.bins_y;
        return pixel_of(x, y, W, H);
    }
};

TEST_F(HistCellPickScene, AltShowsTheHoveredCellsHeightAndPaintsCells) {
    const int v = win.make_engaged(VisKind::Histogram);
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
    click_at(view, menu_cell(1, 0, W, H));
    click_at(view, menu_cell(2, 10, W, H));  // data selection
    ASSERT_TRUE(z.hist_data_selection);
    click_at(view, menu_cell(2, 1, W, H));  // two dimensions
    ASSERT_TRUE(z.hist_is_2d);
    wheel(view, menu_cell(2, 10, W, H), true);
    ASSERT_EQ(z.hist_selection_kind, 2);

    // This test's counts; the fullest cell is hovered.
    std::vector<double> x, y;
    for (std::int64_t i = z.event_start; i < z.event_end; ++i) {
        x.push_back(wb.store.at(14, i) / 4096.0);
        y.push_back(wb.store.at(15, i) / 4096.0);
    }
    const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
    const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
    const double wx = (*x1 + 0.0001 * (*x1 - *x0) - *x0) / 30, wy = (*y1 + 0.0001 * (*y1 - *y0) - *y0) / 30;
    std::vector<int> counts(900, 0);
    for (std::size_t i = 0; i < x.size(); ++i)
        ++counts[static_cast<std::size_t>(std::min(29, static_cast<int>((y[i] - *y0) / wy)) * 30 +
                                          std::min(29, static_cast<int>((x[i] - *x0) / wx)))];
    const int full = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const int c = std::min(full % 30, 25), b = full / 30, r = 29 - b;
    const int height = counts[static_cast<std::size_t>(b * 30 + c)];

    move(view, cell_point(z, c, r, 0.5, 0.5), Qt::NoButton, Qt::AltModifier);
    ASSERT_TRUE(z.hist_hover_on);
    EXPECT_EQ(z.hover_bin_x, c);
    EXPECT_EQ(z.hover_bin_y, b);
    EXPECT_EQ(z.hist_hover_count, static_cast<float>(height));
    const std::string text = std::to_string(height);
    {
        const QImage img = frame(*win.w);
        // The cell's frame in magenta along its top edge, the value's strokes on the dark plate
        // up and to the right of the cell.
        const QPoint edge = cell_point(z, c, r, 0.5, 0.0);
        EXPECT_GE(count_colour(img, edge, 1, 255, 0, 255), 1);
        const QPoint corner = cell_point(z, c, r, 1.0, 0.0);
        const double h = 0.06, w = text.size() * 21.0 * h / 30.0;
        const int px0 = corner.x() + static_cast<int>(0.02 * H / 3), px1 = px0 + static_cast<int>(w * H / 3);
        const int py1 = corner.y() - static_cast<int>(0.02 * H / 3), py0 = py1 - static_cast<int>(h * H / 3);
        int strokes = 0, plate = 0;
        for (int py = py0; py <= py1; ++py)
            for (int px = px0; px <= px1; ++px) {
                strokes += near_colour(img.pixel(px, py), 255, 255, 102);
                plate += near_colour(img.pixel(px, py), 13, 13, 26);
            }
        EXPECT_GE(strokes, 6 * static_cast<int>(text.size())) << "the value " << text;
        EXPECT_GE(plate, (px1 - px0) * (py1 - py0) / 3);
    }
    move(view, cell_point(z, c, r, 0.5, 0.5));
    EXPECT_FALSE(z.hist_hover_on);

    // Alt + left drag over three cells of the row below: each outlined in white.
    const int r2 = std::min(r + 1, 29);
    press(view, cell_point(z, c, r2, 0.5, 0.5), Qt::LeftButton, Qt::AltModifier);
    for (int k = 1; k < 3; ++k) move(view, cell_point(z, c + k, r2, 0.5, 0.5), Qt::LeftButton, Qt::AltModifier);
    release(view, cell_point(z, c + 2, r2, 0.5, 0.5), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(z.hist_selected_cells.size(), 90000u);
    EXPECT_EQ(std::count(z.hist_selected_cells.begin(), z.hist_selected_cells.end(), 1), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(z.hist_selected_cells[static_cast<std::size_t>(r2 * 30 + c + k)], 1) << k;
    move(view, pixel_of(0.35, -0.45, W, H));
    {
        const QImage img = frame(*win.w);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(count_colour(img, cell_point(z, c + k, r2, 0.5, 1.0), 1, 255, 255, 255), 1) << "painted cell " << k;
    }
}

}  // namespace
}  // namespace vekt::testing
