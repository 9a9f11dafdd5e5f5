// The labels of the button bar and the split navigator, drawn offscreen on the views of a
// 1366 x 768 and a 1920 x 1080 screen: each cell's label is found inside the cell the hover test
// finds at that place, and its glyphs stand at least 12 pixels high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "offscreen_gl.h"
#include "render/frame_renderer.h"
#include "frame/stroke_font.h"
#include "frame/view_hit_cells.h"

namespace vekt {
namespace {

struct Frame {
    int W, H;
    std::vector<std::uint8_t> rgb;  // rows from the bottom
    bool lit(int x, int y, int level) const {
        const std::size_t i = (static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)) * 3;
        return rgb[i] == level && rgb[i + 1] == level && rgb[i + 2] == level;
    }
};

Frame draw(RenderState& s) {
    RenderOutputs out;
    s.read_pixels = true;
    Render_new_viz(s, out);
    return {s.W, s.H, out.pixels};
}

// Rows (from the top) lit in the label's colour inside the cell found under pixels (x0 .. x1,
// y0 .. y1) (top-down, outline excluded): the label's height in pixels, 0 when none.
int label_rows(const Frame& f, int x0, int y0, int x1, int y1, int level) {
    int top = f.H, bottom = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (f.lit(x, f.H - 1 - y, level)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : bottom - top + 1;
}

// The pixels of a page's cell: every pixel the hover test gives to cell i, walked from its drawn
// centre outwards until the test says no more, then its interior (a pixel in from its outline).
struct PixelBox {
    int x0, y0, x1, y1;
};
PixelBox found_cell(CellPage page, int i, int W, int H) {
    const CellBox d = drawn_cell(hit_cells(page)[static_cast<std::size_t>(i)], W, H);
    const int cx = static_cast<int>(std::lround(W / 2.0 + d.x * H / 3.0));
    const int cy = static_cast<int>(std::lround(H / 2.0 - d.y * H / 3.0));
    EXPECT_EQ(hit_cell_at(page, W, H, cx, cy), i);
    PixelBox b{cx, cy, cx, cy};
    while (hit_cell_at(page, W, H, b.x0 - 1, cy) == i) --b.x0;
    while (hit_cell_at(page, W, H, b.x1 + 1, cy) == i) ++b.x1;
    while (hit_cell_at(page, W, H, cx, b.y0 - 1) == i) --b.y0;
    while (hit_cell_at(page, W, H, cx, b.y1 + 1) == i) ++b.y1;
    return {b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1};
}

TEST(CellTextRender, BarAndNavigatorLabelsStandTwelvePixelsInTheirCells) {
    StrokeFont font;
    create_font_array(font);
    for (const auto& [W, H] : {std::pair{1350, 535}, std::pair{1900, 840}}) {
        testing::OffscreenGl gl(W, H);
        ASSERT_TRUE(gl.ok()) << "no offscreen OpenGL context";
        RenderState s;
        s.W = W;
        s.H = H;
        s.font = &font;
        s.bar_shown = true;
        const Frame bar = draw(s);
        const auto cells = hit_cells(CellPage::Bar);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const PixelBox b = found_cell(CellPage::Bar, static_cast<int>(i), W, H);
            // Labels are drawn (0.9, 0.9, 0.9).
            EXPECT_GE(label_rows(bar, b.x0, b.y0, b.x1, b.y1, 230), 12) << cells[i].label << " at " << W << "x" << H;
        }

        s.show_traces = false;
        s.navigator.enabled = true;
        s.navigator.number_of_files = 3;
        const Frame nav = draw(s);
        const auto nav_cells = hit_cells(CellPage::Navigator);
        for (std::size_t i = 0; i < nav_cells.size(); ++i) {
            if (*nav_cells[i].label == '\0') continue;  // the triangles
            const PixelBox b = found_cell(CellPage::Navigator, static_cast<int>(i), W, H);
            EXPECT_GE(label_rows(nav, b.x0, b.y0, b.x1, b.y1, 255), 12) << nav_cells[i].label << " at " << W << "x" << H;
        }
    }
}

}  // namespace
}  // namespace vekt
