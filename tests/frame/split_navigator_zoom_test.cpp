// The split navigator of a file of thousands of splits: every split can be selected with the
// pointer (the overview strip brings its page into the row of cells, a press on its cell selects
// it) and loaded with "Load split".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/load/load_pipeline.h"
#include "app/view/view_input.h"
#include "store/split_state.h"
#include "support/sector_load.h"
#include "support/test_support.h"
#include "frame/view_hit_cells.h"
#include "frame/navigator_page.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

constexpr int W = 1111, H = 500;

// Pixel of a scene point (y up): one scene unit is H/3 pixels, the origin at the view centre.
int px_of(double sx) { return static_cast<int>(std::lround(W / 2 + sx * H / 3.0)); }
int py_of(double sy) { return static_cast<int>(std::lround(H / 2 - sy * H / 3.0)); }

PointerInput at_pixel(int px, int py) {
    PointerInput in;
    in.px = px;
    in.py = py;
    in.W = W;
    in.H = H;
    return in;
}

void press(Workbench& wb, const PointerInput& in) {
    panel1_MouseMove(wb, in);
    panel1_MouseDown(wb, in, PressButton::Left);
    panel1_MouseUp(wb, in, PressButton::Left);
}

void press_cell(Workbench& wb, ViewAction a) {
    for (CellPage page : {CellPage::Bar, CellPage::Navigator})
        for (const HitCell& c : hit_cells(page))
            if (c.action == a) return press(wb, at_pixel(px_of(drawn_cell(c, W, H).x), py_of(drawn_cell(c, W, H).y)));
    FAIL() << "no cell " << view_action_name(a);
}

// The row of a zoomed navigator: 64 split lengths, starting at the multiple of 63 lengths at or
// below the selected split's length (the last page ends with the file's last length). Split p's
// cell on that row, if the row shows it: even splits centred on their length in the upper row,
// odd ones on the border after it in the lower row.
bool cell_of(int p, int selected, int lengths, double& x, double& y) {
    const int first = std::min(selected / 2 / 63 * 63, lengths - 64);
    const int k = p / 2 - first;
    if (k < 0 || k >= 64 || (p % 2 == 1 && k == 63)) return false;
    x = p % 2 == 0 ? -1.0 + (2.0 * k + 1.0) / 64.0 : -1.0 + 2.0 * (k + 1) / 64.0;
    y = p % 2 == 0 ? 0.535 : 0.465;
    return true;
}

TEST(SplitNavigatorZoom, EverySplitOfFourThousandFourHundredAndOneIsReachedAndTheLastLoads) {
    TempDir dir;
    // 4,402 sectors of 54 samples in splits of 108: 2,201 split lengths, 4,401 splits.
    const std::string path = write_sector_file(dir, "long", 4402);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "108");
    const int lengths = static_cast<int>(wb.split.number_of_files);
    ASSERT_EQ(wb.split.max_halves, 4401);
    ASSERT_EQ(lengths, 2201);
    const int splits = 2 * lengths - 1;

    press_cell(wb, ViewAction::SplitNavigation);
    ASSERT_TRUE(wb.vis.trace_view._3d_2d_split_navigate_enabled);
    int& selected = wb.vis.trace_view.which_3d_2d_graphs_split_navigate_split_hit_val_sel;
    ASSERT_EQ(selected, 0);
    // The navigator's layout is drawn through its frame, grown on this short view.
    const CellFrame nav = cell_frame(CellPage::Navigator, W, H);
    const double splits_per_pixel = splits / (2.0 * nav.kx * H / 3.0);
    int presses = 0, most = 0;
    for (int p = 0; p < splits; ++p) {
        // The overview strip (x from -1 to 1 at y 0.31, through the navigator's frame) at the
        // place of split p.
        press(wb, at_pixel(px_of(nav.x(-1.0 + 2.0 * (p + 0.5) / splits)), py_of(nav.y(0.31))));
        ASSERT_LE(std::abs(selected - p), splits_per_pixel + 1) << "overview press for split " << p;
        int n = 1;
        double x = 0, y = 0;
        // Off the shown row: the triangles step the selection toward it, one split a press.
        while (!cell_of(p, selected, lengths, x, y) && n < 40) {
            press_cell(wb, selected < p ? ViewAction::NavigatorRight : ViewAction::NavigatorLeft);
            ++n;
        }
        ASSERT_TRUE(cell_of(p, selected, lengths, x, y)) << "split " << p << " selected " << selected;
        press(wb, at_pixel(px_of(nav.x(x)), py_of(nav.y(y))));
        ++n;
        ASSERT_EQ(selected, p) << "cell press";
        presses += n;
        most = std::max(most, n);
    }
    EXPECT_LE(most, 12);
    EXPECT_LT(presses, 3 * splits);

    // The last split chosen with the pointer and loaded with "Load split".
    press(wb, at_pixel(px_of(nav.x(0.999)), py_of(nav.y(0.31))));
    double x = 0, y = 0;
    ASSERT_TRUE(cell_of(splits - 1, selected, lengths, x, y));
    press(wb, at_pixel(px_of(nav.x(x)), py_of(nav.y(y))));
    ASSERT_EQ(selected, splits - 1);
    press_cell(wb, ViewAction::NavigatorLoad);
    EXPECT_FALSE(wb.vis.trace_view._3d_2d_split_navigate_enabled);
    ASSERT_TRUE(wb.requests.load_new_data);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(wb.split.split_loaded_tb_value, 4401);
    EXPECT_EQ(wb.store.target_events, split_length(wb.split, 4401));
    EXPECT_EQ(split_start(wb.split, 4401) + wb.store.target_events, wb.input.total_samples);
}

// A file of few splits keeps the navigator it always had: every split has its cell on one row
// and no overview strip takes presses.
TEST(SplitNavigatorZoom, FewSplitsShowEverySplitWithoutAnOverview) {
    for (int n : {1, 2, 64}) {
        const NavigatorPage page = navigator_page(n, 2 * n - 2);
        EXPECT_FALSE(page.zoomed());
        EXPECT_EQ(page.first, 0);
        for (int p = 0; p < 2 * n - 1; ++p) {
            SplitCell c{};
            ASSERT_TRUE(navigator_page_cell(page, p, c)) << p;
            const SplitCell whole = navigator_split_cell(p, n);
            EXPECT_EQ(c.x, whole.x);
            EXPECT_EQ(c.y, whole.y);
        }
        EXPECT_EQ(navigator_overview_split_at(n, W, H, px_of(0.0), py_of(cell_frame(CellPage::Navigator, W, H).y(0.31))), -1);
    }
}

}  // namespace
}  // namespace vekt::testing
