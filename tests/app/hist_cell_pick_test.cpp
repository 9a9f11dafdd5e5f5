// Cells of a 2D histogram picked with the pointer and pushed into the behavioural cascade, the
// user's way on the example recording: the cascade made with the ring and a root created on its
// cell; a histogram made with the ring, its data selection switched on, made two-dimensional and
// its selection wheel turned to cell selection; with Alt held the pointer shows the height of the
// cell under it, the left button paints cells and the right one clears them, at pixels worked out
// here from the grid's layout (0.70588 of the slot's size either side of its centre, rows from the
// top). Ctrl + Shift on the marked-event cell then moves exactly the painted cells' samples into a
// new sub-node, by this test's own binning of Accel X and Accel Y smoothed (channels 14 and 15
// over 4096, equal bins, the maximum raised by 0.0001 of the range), and "Run cascade" moves them
// again. The divider cell's wheel chooses the island a push takes: island 2 by this test's own
// labelling moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "app/common/workbench.h"
#include "support/slot_options_hand.h"
#include "vis/cascade.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

constexpr Modifiers ctrl_shift{true, true, false}, alt{false, false, true}, alt_ctrl{true, false, true},
    alt_shift{false, true, true}, ctrl_alone{true, false, false};

// The samples' cells as this test counts them: x and y over their own automatic ranges.
struct Binning {
    int bx = 0, by = 0;
    std::vector<std::int64_t> sample;  // the samples counted
    std::vector<int> cell;             // row from the bottom x bx + column, per counted sample
    std::vector<std::int64_t> counts;
};

class HistCellPick : public SlotOptionsHand {
protected:
    // A move with a button held (the hand's own move carries none).
    void drag_to(Px p, PressButton bt, Modifiers m) {
        PointerInput i = in(p, m);
        i.left = bt == PressButton::Left;
        i.right = bt == PressButton::Right;
        panel1_MouseMove(wb, i);
    }

    Binning bin(const Visualisation& h, std::int64_t origin) const {
        Binning b;
        b.bx = h.bins_x;
        b.by = h.bins_y;
        std::vector<double> x, y;
        for (std::int64_t i = h.event_start; i < h.event_end; ++i)
            if (address(i) == origin) {
                b.sample.push_back(i);
                x.push_back(wb.store.at(14, i) / 4096.0);
                y.push_back(wb.store.at(15, i) / 4096.0);
            }
        const auto edges = [](const std::vector<double>& v, int bins) {
            const auto [a, z] = std::minmax_element(v.begin(), v.end());
            return std::pair<double, double>{*a, (*z + 0.0001 * (*z - *a) - *a) / bins};
        };
        const auto [x0, wx] = edges(x, b.bx);
        const auto [y0, wy] = edges(y, b.by);
        b.counts.assign(static_cast<std::size_t>(b.bx * b.by), 0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const int c = std::min(b.bx - 1, static_cast<int>((x[i] - x0) / wx));
            const int r = std::min(b.by - 1, static_cast<int>((y[i] - y0) / wy));
            b.cell.push_back(r * b.bx + c);
            ++b.counts[static_cast<std::size_t>(r * b.bx + c)];
        }
        return b;
    }

    // The pixel at the middle of cell (column c, row from the bottom b): the grid spans
    // u = size x (H div 3) pixels times 0.70588 either side of the slot's centre, rows from the top.
    Px cell_pixel(const Visualisation& h, int c, int b) const {
        const double u = h.size * (H / 3);
        const int r = h.bins_y - 1 - b;
        const double fx = (c + 0.5) / h.bins_x * 1.41176 - 0.70588, fy = (r + 0.5) / h.bins_y * 1.41176 - 0.70588;
        const Px p{h.screen_x + static_cast<int>(std::lround(fx * u)), h.screen_y + static_cast<int>(std::lround(fy * u))};
        // The pixel lies in the cell by the grid's own rule.
        EXPECT_EQ(static_cast<int>(std::floor(((p.x - h.screen_x) / u + 0.70588) / 1.41176 * h.bins_x)), c);
        EXPECT_EQ(static_cast<int>(std::floor(((p.y - h.screen_y) / u + 0.70588) / 1.41176 * h.bins_y)), r);
        return p;
    }

    // The cascade slot with its first root, then a 2D histogram of the example with its data
    // selection on and its cascade filter on. Returns the cascade slot and the histogram.
    std::pair<int, int> cascade_and_2d_histogram() {
        const int cascade = make_engaged(VisKind::BehaviouralCascade);
        open_options();
        click(cell("which_3d_bh_root_create_ready"));
        EXPECT_EQ(vs.cascade.tree.behavioural_cascade_roots.size(), 1u);
        const int hist = make_engaged(VisKind::Histogram);
        open_options();
        const Visualisation& h = slot(hist);
        click(cell("which_3d_toggle_divide_ready"));
        EXPECT_TRUE(h.hist_data_selection);
        click(cell("which_3d_channel_y_selected_ready"));
        EXPECT_TRUE(h.hist_is_2d);
        click(cell("which_3d_dr_marked_events_ready"));
        EXPECT_TRUE(h.cascade_filter);
        return {cascade, hist};
    }

    // Every sample of the histogram's range holds 3 when `in_node` says so, else 1.
    void expect_node_3(const Visualisation& h, const std::vector<std::uint8_t>& in_node, const char* when) {
        std::int64_t wrong = 0, moved = 0;
        for (std::int64_t i = h.event_start; i < h.event_end; ++i) {
            const bool in = in_node[static_cast<std::size_t>(i - h.event_start)] != 0;
            moved += in;
            wrong += address(i) != (in ? 3 : 1);
        }
        EXPECT_GT(moved, 0) << when;
        EXPECT_EQ(wrong, 0) << when;
    }
};

TEST_F(HistCellPick, PaintedCellsMoveToTheSubNodeAndARunMovesThemAgain) {
    const auto [cascade, hist] = cascade_and_2d_histogram();
    const Visualisation& h = slot(hist);
    wheel(cell("which_3d_toggle_divide_ready"), 1);
    ASSERT_EQ(h.hist_selection_kind, 2);
    const Binning own = bin(h, 1);
    ASSERT_GT(own.sample.size(), 1000u);

    // The fullest cell and its row's neighbours to the right: the cells painted.
    const auto full = static_cast<int>(std::max_element(own.counts.begin(), own.counts.end()) - own.counts.begin());
    const int c0 = std::min(full % own.bx, own.bx - 4), b0 = full / own.bx;
    const auto count_at = [&](int c, int b) { return own.counts[static_cast<std::size_t>(b * own.bx + c)]; };

    // Hovering with Alt shows the cell's height; without Alt nothing is shown.
    for (const auto& [c, b] : std::vector<std::pair<int, int>>{{c0, b0}, {c0 + 2, b0}, {1, own.by - 2}}) {
        move(cell_pixel(h, c, b), alt);
        ASSERT_TRUE(h.hist_hover_on) << c << ", " << b;
        EXPECT_EQ(h.hover_bin_x, c);
        EXPECT_EQ(h.hover_bin_y, b);
        EXPECT_EQ(h.hist_hover_count, static_cast<float>(count_at(c, b))) << c << ", " << b;
    }
    move(cell_pixel(h, c0, b0));
    EXPECT_FALSE(h.hist_hover_on);
    move(pixel(h.desk_x + h.size * 0.9, h.desk_y), alt);  // inside the slot, right of the grid
    EXPECT_FALSE(h.hist_hover_on);

    // Alt + left: pressed on the first cell and dragged over the next three; Alt + right clears
    // the second; Alt + Ctrl and Alt + Shift paint too. The slot does not turn meanwhile.
    const auto rotation = h.rotation;
    const double spin = h.spin;
    press(cell_pixel(h, c0, b0), PressButton::Left, alt);
    for (int k = 1; k <= 3; ++k) drag_to(cell_pixel(h, c0 + k, b0), PressButton::Left, alt);
    release(cell_pixel(h, c0 + 3, b0), PressButton::Left, alt);
    press(cell_pixel(h, c0 + 1, b0), PressButton::Right, alt);
    release(cell_pixel(h, c0 + 1, b0), PressButton::Right, alt);
    const int b1 = b0 > 0 ? b0 - 1 : b0 + 1;
    press(cell_pixel(h, c0, b1), PressButton::Left, alt_ctrl);
    release(cell_pixel(h, c0, b1), PressButton::Left, alt_ctrl);
    press(cell_pixel(h, c0 + 1, b1), PressButton::Left, alt_shift);
    release(cell_pixel(h, c0 + 1, b1), PressButton::Left, alt_shift);
    EXPECT_EQ(h.rotation, rotation);
    EXPECT_EQ(h.spin, spin);
    EXPECT_EQ(wb.vis.which_3d_engaged, hist + 1);

    const std::set<std::pair<int, int>> painted{{c0, b0}, {c0 + 2, b0}, {c0 + 3, b0}, {c0, b1}, {c0 + 1, b1}};
    ASSERT_EQ(h.hist_selected_cells.size(), 90000u);
    std::set<std::pair<int, int>> held;
    for (std::size_t k = 0; k < h.hist_selected_cells.size(); ++k)
        if (h.hist_selected_cells[k] != 0)
            held.insert({static_cast<int>(k) % h.bins_x, h.bins_y - 1 - static_cast<int>(k) / h.bins_x});
    EXPECT_EQ(held, painted);

    std::vector<std::uint8_t> in_node(static_cast<std::size_t>(h.event_end - h.event_start), 0);
    for (std::size_t i = 0; i < own.sample.size(); ++i) {
        const int cl = own.cell[i];
        if (painted.count({cl % own.bx, cl / own.bx}) != 0) in_node[static_cast<std::size_t>(own.sample[i] - h.event_start)] = 1;
    }

    // The first push opens the root and moves nothing; the second makes node 3 of the cells.
    open_options();
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    for (std::int64_t i = h.event_start; i < h.event_end; ++i) ASSERT_EQ(address(i), 1) << i;
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    ASSERT_EQ(vs.cascade.tree.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3}));
    ASSERT_EQ(vs.cascade.tree.cherry_struct.size(), 1u);
    const CascadeRecord& r = vs.cascade.tree.cherry_struct[0];
    EXPECT_EQ(r.selection_kind, 2);
    ASSERT_EQ(r.selected_cells.size(), 90000u);
    EXPECT_EQ(std::count(r.selected_cells.begin(), r.selected_cells.end(), 1), 5);
    expect_node_3(h, in_node, "after the push");

    // "Run cascade": the root over the window, then a new histogram that picks the same cells.
    engage(cascade);
    open_options();
    const int before = run_cascade();
    ASSERT_EQ(vs.myVizCreated, before + 1);
    const Visualisation& replay = slot(before);
    EXPECT_EQ(replay.hist_selection_kind, 2);
    EXPECT_TRUE(replay.hist_is_2d);
    EXPECT_EQ(replay.hist_selected_cells, h.hist_selected_cells);
    expect_node_3(h, in_node, "after the run");
}

// Island division on the 2D histogram: the water level raised until this test's own labelling
// (cells above the level's share of the fullest, joined through their eight neighbours, numbered
// in row order from the bottom) finds two islands; Alt on the divider cell's wheel chooses island
// 2, and the push moves island 2's samples. Ctrl steps the value of a push (never below 1); in
// line division the wheel alone steps the divider round the grid's edge.
TEST_F(HistCellPick, TheDividerWheelChoosesTheIslandAPushTakes) {
    const auto [cascade, hist] = cascade_and_2d_histogram();
    (void)cascade;
    const Visualisation& h = slot(hist);
    wheel(cell("which_3d_toggle_divide_ready"), -1);
    ASSERT_EQ(h.hist_selection_kind, 0);
    const Binning own = bin(h, 1);
    const std::int64_t top = *std::max_element(own.counts.begin(), own.counts.end());

    const auto label = [&](int percent, std::vector<int>& lab) {
        const double level = static_cast<double>(top) * percent / 100.0;
        lab.assign(own.counts.size(), 0);
        int n = 0;
        for (std::size_t s = 0; s < own.counts.size(); ++s) {
            if (!(static_cast<double>(own.counts[s]) > level) || lab[s] != 0) continue;
            lab[s] = ++n;
            std::vector<std::size_t> todo{s};
            while (!todo.empty()) {
                const std::size_t k = todo.back();
                todo.pop_back();
                const int r = static_cast<int>(k) / own.bx, c = static_cast<int>(k) % own.bx;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int rr = r + dr, cc = c + dc;
                        if (rr < 0 || rr >= own.by || cc < 0 || cc >= own.bx) continue;
                        const auto j = static_cast<std::size_t>(rr * own.bx + cc);
                        if (static_cast<double>(own.counts[j]) > level && lab[j] == 0) lab[j] = n, todo.push_back(j);
                    }
            }
        }
        return n;
    };
    // The level wheel (the hull cell) a notch at a time, up from 50 % and then down, until two
    // islands stand; the histogram finds as many as this test at every level.
    std::vector<int> lab;
    int found = label(h.hist_water_level, lab);
    EXPECT_EQ(h.selection_divider_value, found);
    for (const int notch : {1, -1}) {
        while (found < 2 && h.hist_water_level > 5 && h.hist_water_level < 95) {
            wheel(cell("which_3d_1d2d_find_convex_hull_ready"), notch);
            found = label(h.hist_water_level, lab);
            ASSERT_EQ(h.selection_divider_value, found) << "level " << h.hist_water_level;
        }
        if (found >= 2) break;
        for (int k = 0; k < 45; ++k) wheel(cell("which_3d_1d2d_find_convex_hull_ready"), -1);
        found = label(h.hist_water_level, lab);
    }
    ASSERT_GE(found, 2) << "no level gives two islands";

    // Alt: island 2, never past the last island nor below 1.
    const int islands = h.selection_divider_value;
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), 1, alt);
    EXPECT_EQ(h.hist_island, 2);
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), islands + 2, alt);
    EXPECT_EQ(h.hist_island, islands);
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), -(islands + 2), alt);
    EXPECT_EQ(h.hist_island, 1);
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), 1, alt);
    ASSERT_EQ(h.hist_island, 2);
    // Ctrl: the value of a push, at least 1.
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), -1, ctrl_alone);
    EXPECT_EQ(h.hist_push_marked_event_value, 1);
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), 2, ctrl_alone);
    EXPECT_EQ(h.hist_push_marked_event_value, 3);
    // The wheel alone leaves the divider outside line division, and the slot's size.
    const float size = h.size;
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), 1);
    EXPECT_EQ(h.selection_divider_1, 0);
    EXPECT_EQ(h.size, size);

    std::vector<std::uint8_t> in_node(static_cast<std::size_t>(h.event_end - h.event_start), 0);
    for (std::size_t i = 0; i < own.sample.size(); ++i)
        if (lab[static_cast<std::size_t>(own.cell[i])] == 2) in_node[static_cast<std::size_t>(own.sample[i] - h.event_start)] = 1;
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    click(cell("which_3d_dr_marked_events_ready"), PressButton::Left, ctrl_shift);
    ASSERT_EQ(vs.cascade.tree.cherry_struct.size(), 1u);
    EXPECT_EQ(vs.cascade.tree.cherry_struct[0].chosen_island, 2);
    expect_node_3(h, in_node, "island 2 pushed");

    // Line division: the divider steps, counted round 0 .. 2 (bins x + bins y) - 1.
    wheel(cell("which_3d_toggle_divide_ready"), 1);
    ASSERT_EQ(h.hist_selection_kind, 1);
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), 2);
    EXPECT_EQ(h.selection_divider_1, 2);
    wheel(wheel_cell("which_3d_1d2d_divide_x_ready"), -3);
    EXPECT_EQ(h.selection_divider_1, 2 * (h.bins_x + h.bins_y) - 1);
    EXPECT_EQ(h.size, size);
}

// With more than 300 x 300 bins the selection holds the first 90,000 cells (rows from the top):
// a cell past them is left alone, one before them is painted.
TEST_F(HistCellPick, CellsPastTheSelectionsLastAreLeftAlone) {
    const auto [cascade, hist] = cascade_and_2d_histogram();
    (void)cascade;
    const Visualisation& h = slot(hist);
    wheel(cell("which_3d_toggle_divide_ready"), 1);
    ASSERT_EQ(h.hist_selection_kind, 2);
    wheel(wheel_cell("which_3d_1d2d_hist_bins_x_selected_ready"), 400, ctrl_alone);
    ASSERT_EQ(h.bins_x, 400);
    ASSERT_EQ(h.bins_y, 400);
    const double u = h.size * (H / 3), edge = 0.70588 * u - 1;
    const auto at = [&](const Px& p) {
        const auto c = static_cast<std::int64_t>(std::floor(((p.x - h.screen_x) / u + 0.70588) / 1.41176 * 400));
        const auto r = static_cast<std::int64_t>(std::floor(((p.y - h.screen_y) / u + 0.70588) / 1.41176 * 400));
        return r * 400 + c;
    };
    const Px bottom_left{h.screen_x - static_cast<int>(edge), h.screen_y + static_cast<int>(edge)};
    ASSERT_GE(at(bottom_left), 90000);
    press(bottom_left, PressButton::Left, alt);
    release(bottom_left, PressButton::Left, alt);
    EXPECT_FALSE(h.hist_paint_on);
    EXPECT_EQ(std::count(h.hist_selected_cells.begin(), h.hist_selected_cells.end(), 1), 0);
    const Px top_left{h.screen_x - static_cast<int>(edge), h.screen_y - static_cast<int>(edge)};
    const std::int64_t k = at(top_left);
    ASSERT_LT(k, 90000);
    press(top_left, PressButton::Left, alt);
    release(top_left, PressButton::Left, alt);
    EXPECT_TRUE(h.hist_paint_on);
    ASSERT_EQ(h.hist_selected_cells.size(), 90000u);
    EXPECT_EQ(h.hist_selected_cells[static_cast<std::size_t>(k)], 1);
    EXPECT_EQ(std::count(h.hist_selected_cells.begin(), h.hist_selected_cells.end(), 1), 1);
}

}  // namespace
}  // namespace vekt::testing
