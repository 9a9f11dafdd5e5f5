// The 1D/2D histogram's limits panel, its 1D cut, the data above a water level and the file of
// every histogram, worked through the view's own handlers on the example recording: the slot made
// with the ring, its cells pressed and its wheel rows turned where the menu puts them, numbers
// typed into the panel's boxes, and the counts and files compared with counts taken here from the
// channels the slot reads (Accel X smoothed, channel 14 over 4096; Accel Y smoothed, channel 15).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/view/view_input.h"
#include "support/csv_rows.h"
#include "support/marked_events_file.h"
#include "support/slot_options_hand.h"
#include "frame/track_scene_draw.h"
#include "vis/hist_1d2d.h"
#include "vis/hist_3d.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

constexpr Modifiers alt{false, false, true}, shift_alt{false, true, true};


// Counts over `bins` equal bins from lo to hi; hi itself lands in the last bin when `closed`,
// else outside (numpy's last edge is closed; the 1D locked range is half open).
std::vector<std::int64_t> count_1d(const std::vector<double>& x, double lo, double hi, int bins, bool closed) {
    std::vector<std::int64_t> c(static_cast<std::size_t>(bins), 0);
    const double w = (hi - lo) / bins;
    for (const double v : x) {
        if (v < lo || v > hi || (!closed && v == hi)) continue;
        const int k = std::min(static_cast<int>(std::floor((v - lo) / w)), bins - 1);
        ++c[static_cast<std::size_t>(k)];
    }
    return c;
}

struct Range {
    double lo, hi;
};
// The automatic range: the maximum raised by 0.0001 of the range.
Range auto_range(const std::vector<double>& v) {
    const auto [a, b] = std::minmax_element(v.begin(), v.end());
    return {*a, *b + 0.0001 * (*b - *a)};
}
// The 2D counts over the automatic ranges, row * bins_x + column.
std::vector<std::int64_t> count_2d(const std::vector<double>& x, const std::vector<double>& y, int bx, int by) {
    const Range rx = auto_range(x), ry = auto_range(y);
    std::vector<std::int64_t> c(static_cast<std::size_t>(bx * by), 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int k = std::min(static_cast<int>(std::floor((x[i] - rx.lo) / ((rx.hi - rx.lo) / bx))), bx - 1);
        const int r = std::min(static_cast<int>(std::floor((y[i] - ry.lo) / ((ry.hi - ry.lo) / by))), by - 1);
        ++c[static_cast<std::size_t>(r * bx + k)];
    }
    return c;
}


class HistHand : public SlotOptionsHand {
protected:
    TempDir dir;

    void SetUp() override {
        SlotOptionsHand::SetUp();
        view_focus_changed(wb, true);
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "hh");
        wb.controls.set_text("split_counter", "1");
    }
    const Hist1d2dScene& scene(int v) const { return vs.slot_blocks[static_cast<std::size_t>(v)].hist; }
    std::vector<double> values(int channel, const Visualisation& z) const {
        std::vector<double> v;
        for (std::int64_t i = z.event_start; i < z.event_end; ++i) v.push_back(wb.store.at(channel, i) / 4096.0);
        return v;
    }
    // Box b of the open limits panel pressed, the text typed and Enter pressed.
    void type_into_box(int b, const std::string& text) {
        const HistLimitsPanel& p = vs.hist_limits_panel;
        ASSERT_TRUE(p.which_3d_view_1d2d_hist_limits);
        const auto boxes = dr_panel_drawn_boxes(DrPanelKind::HistLimits, false, p.which_3d_1d2d_hist_limits_panel_x,
                                                p.which_3d_1d2d_hist_limits_panel_y, W, H);
        ASSERT_EQ(boxes.size(), 8u);
        const DrPanelBox& box = boxes[static_cast<std::size_t>(b - 1)];
        ASSERT_EQ(box.box, b);
        click(pixel(box.x, box.y));
        ASSERT_EQ(p.which_3d_view_1d2d_hist_limits_box, b);
        for (const char ch : text) panel1_KeyDown(wb, ch, none);
        panel1_KeyDown(wb, key_enter, none);
    }
    // The user's marks over the whole file, brought in from their own file through the chooser.
    void load_marks(const std::vector<std::uint8_t>& marks) {
        write_gme(dir.file("marks.gme"), marks);
        b.fakes.files.choices.push_back({true, dir.file("marks.gme"), 0});
        b.fakes.prompts.answers.push_back(Answer::Yes);
        wb.controls.table().at("load_global_marked_events_button").on_click(wb);
        run_pipeline(wb);
    }
    std::string newest(const std::string& prefix) const {
        std::string found;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) found = e.path().string();
        return found;
    }
};

// The range cell opens the panel at the pointer; numbers typed into its boxes become the user's
// limits and bins (the bin width following), and with the ranges locked the histogram counts
// inside them: x_min <= x < x_max in bins of (max - min) / bins. A bin width typed moves the
// maximum; one below 0 is refused with a message and the box stays chosen; an empty box commits 0,
// which for the bins is 1.
TEST_F(HistHand, LimitsPanelTypedNumbersAreTheRangesCounted) {
    const int v = make_engaged(VisKind::Histogram);
    open_options();
    const Visualisation& z = slot(v);
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    ASSERT_TRUE(vs.hist_limits_panel.which_3d_view_1d2d_hist_limits);
    const Px at = cell("which_3d_1d2d_hist_set_xy_range_selected_ready");
    EXPECT_NEAR(vs.hist_limits_panel.which_3d_1d2d_hist_limits_panel_x, (at.x - W / 2) * 3.0 / H, 1e-9);

    type_into_box(1, "-0.25");
    EXPECT_FALSE(vs.hist_limits_panel.which_3d_view_1d2d_hist_limits);  // a commit closes the panel
    EXPECT_DOUBLE_EQ(z.hist_limits[8], -0.25);
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    type_into_box(2, "0.35");
    EXPECT_DOUBLE_EQ(z.hist_limits[9], 0.35);
    EXPECT_DOUBLE_EQ(z.hist_user_bin_width_x, 0.6 / 30);
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    type_into_box(5, "20");
    EXPECT_EQ(z.bins_x, 20);

    click(cell("which_3d_1d2d_hist_lock_ranges_selected_ready"));
    ASSERT_TRUE(z.hist_lock_ranges);
    const auto x = values(14, z);
    auto want = count_1d(x, -0.25, 0.35, 20, false);
    ASSERT_EQ(scene(v).grid.counts.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(scene(v).grid.counts[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]) << i;

    // A width of 0.05 over 20 bins: the maximum moves to -0.25 + 1.0.
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    type_into_box(7, "0.05");
    EXPECT_DOUBLE_EQ(z.hist_limits[9], -0.25 + 20 * 0.05);
    want = count_1d(x, -0.25, 0.75, 20, false);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(scene(v).grid.counts[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]) << i;

    // A negative width: the message, the box still chosen, nothing changed.
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    type_into_box(7, "-1");
    EXPECT_EQ(b.fakes.prompts.last_text(), "A bin width cannot be below 0.");
    EXPECT_EQ(vs.hist_limits_panel.which_3d_view_1d2d_hist_limits_box, 7);
    EXPECT_DOUBLE_EQ(z.hist_limits[9], 0.75);
    // Delete empties the box; Enter commits 0, which as a width is 1.
    panel1_KeyDown(wb, key_delete, none);
    panel1_KeyDown(wb, key_enter, none);
    EXPECT_DOUBLE_EQ(z.hist_user_bin_width_x, 1.0);
    EXPECT_DOUBLE_EQ(z.hist_limits[9], -0.25 + 20.0);

    // The y bins of an empty box: 0 becomes 1; more than 400 becomes 400.
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    type_into_box(6, "");
    EXPECT_EQ(z.bins_y, 1);
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    type_into_box(6, "9999");
    EXPECT_EQ(z.bins_y, 400);

    // Pressed again, the cell closes the panel; letting go of the slot closes it too.
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    ASSERT_TRUE(vs.hist_limits_panel.which_3d_view_1d2d_hist_limits);
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    EXPECT_FALSE(vs.hist_limits_panel.which_3d_view_1d2d_hist_limits);
    click(cell("which_3d_1d2d_hist_set_xy_range_selected_ready"));
    click(background(), PressButton::Right, ctrl);
    EXPECT_FALSE(vs.hist_limits_panel.which_3d_view_1d2d_hist_limits);
}

// The 1D cut of a 2D histogram: its cell shows the cut (outlined over the row, in yellow), the
// wheel steps its row within the rows, and Alt on the cell writes the row's file at the release:
// the x bin edges and the row's counts, led by the y label only when the row is the top one.
TEST_F(HistHand, OneDCutDrawsStepsAndWritesItsRow) {
    const int v = make_engaged(VisKind::Histogram);
    open_options();
    const Visualisation& z = slot(v);
    click(cell("which_3d_channel_y_selected_ready"));
    ASSERT_TRUE(z.hist_is_2d);
    const auto lines_before = scene(v).lines.ends.size();
    click(cell("which_3d_1d_cut_2d_hist_ready"));
    ASSERT_TRUE(z.hist_1d_cut);
    const HistLines& l = scene(v).lines;
    ASSERT_GT(l.ends.size(), lines_before);
    EXPECT_EQ(l.colours[l.colours.size() - 4], 1.0f);
    EXPECT_EQ(l.colours[l.colours.size() - 2], 0.0f);  // yellow: red and green, no blue

    wheel(cell("which_3d_1d_cut_2d_hist_ready"), 2);
    ASSERT_EQ(z.hist_1d_cut_bin, 2);
    wheel(cell("which_3d_1d_cut_2d_hist_ready"), -5);
    ASSERT_EQ(z.hist_1d_cut_bin, 0);
    wheel(cell("which_3d_1d_cut_2d_hist_ready"), 7);
    ASSERT_EQ(z.hist_1d_cut_bin, 7);

    const auto x = values(14, z), y = values(15, z);
    const auto want = count_2d(x, y, 30, 30);
    const Range rx = auto_range(x), ry = auto_range(y);
    const auto check_file = [&](int row) {
        const std::string path = newest("1D_hist_cut_plot_data_hh_data_");
        ASSERT_FALSE(path.empty());
        const auto rows = lines_of(read_text_file(path));
        std::filesystem::remove(path);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_TRUE(rows[0].empty());
        EXPECT_EQ(rows[3], "X Axis label:,Accel X smooth");
        EXPECT_EQ(rows[4], "Y Axis label:,Accel Y smooth");
        const auto edges = fields_of(rows[5]);
        ASSERT_EQ(edges.size(), 2u + 30u);
        double lo = 0, hi = 0;
        ASSERT_EQ(std::sscanf(edges[2].c_str(), "%lf to %lf", &lo, &hi), 2);
        EXPECT_NEAR(lo, rx.lo, 1e-5);
        EXPECT_NEAR(hi, rx.lo + (rx.hi - rx.lo) / 30, 1e-5);
        const auto f = fields_of(rows[6]);
        ASSERT_EQ(f.size(), 2u + 30u) << rows[6];
        EXPECT_EQ(f[0], row == 29 ? "Accel Y smooth" : "");
        ASSERT_EQ(std::sscanf(f[1].c_str(), "%lf to %lf", &hi, &lo), 2);
        EXPECT_NEAR(lo, ry.lo + row * (ry.hi - ry.lo) / 30, 1e-5);
        for (int c = 0; c < 30; ++c)
            EXPECT_EQ(std::stoll(f[static_cast<std::size_t>(2 + c)]), want[static_cast<std::size_t>(row * 30 + c)]) << row << "," << c;
    };
    click(cell("which_3d_1d_cut_2d_hist_ready"), PressButton::Left, alt);
    EXPECT_TRUE(z.hist_1d_cut);  // Alt writes, it does not switch
    EXPECT_EQ(wb.controls.text("split_counter"), "2");
    check_file(7);
    // Past the top the row stays at the last one.
    wheel(cell("which_3d_1d_cut_2d_hist_ready"), 40);
    ASSERT_EQ(z.hist_1d_cut_bin, 29);
    click(cell("which_3d_1d_cut_2d_hist_ready"), PressButton::Left, alt);
    check_file(29);

    click(cell("which_3d_1d_cut_2d_hist_ready"));
    EXPECT_FALSE(z.hist_1d_cut);
    EXPECT_EQ(scene(v).lines.ends.size(), lines_before);
}

// The data above a water level: with the hull on, Shift + Alt on the hull cell's wheel turns the
// level curve off; the plain wheel then chooses the threshold among the counts, from the largest
// down (a notch toward the user one lower); the grid file ends with the chosen threshold, the
// largest count and every cell's count above the threshold, rows from the top.
TEST_F(HistHand, DataAboveTheWaterLevelFollowsTheGridInItsFile) {
    const int v = make_engaged(VisKind::Histogram);
    open_options();
    const Visualisation& z = slot(v);
    click(cell("which_3d_channel_y_selected_ready"));
    click(cell("which_3d_1d2d_find_convex_hull_ready"));
    ASSERT_TRUE(z.hist_convex_hull);
    wheel(cell("which_3d_1d2d_find_convex_hull_ready"), 1, shift_alt);
    ASSERT_FALSE(z.hist_level_curve);
    const auto x = values(14, z), y = values(15, z);
    const auto want = count_2d(x, y, 30, 30);
    const std::int64_t top = *std::max_element(want.begin(), want.end());
    ASSERT_GT(top, 10);
    EXPECT_EQ(z.hist_max_count, top);
    EXPECT_EQ(z.hist_water_level_fine, 0);
    wheel(cell("which_3d_1d2d_find_convex_hull_ready"), -4);
    ASSERT_EQ(z.hist_water_level_fine, 4);
    const std::int64_t t = top - 4;
    // The share of the data above it, as the level table has it.
    double above = 0, total = 0;
    for (const auto c : want) {
        total += static_cast<double>(c);
        if (c > t) above += static_cast<double>(c - t);
    }
    EXPECT_NEAR(scene(v).water.percent[4], 100.0 * above / total, 1e-9);
    // Turned far up, the threshold stops at the largest count; far down, at 0.
    wheel(cell("which_3d_1d2d_find_convex_hull_ready"), 50);
    EXPECT_EQ(z.hist_water_level_fine, 0);
    wheel(cell("which_3d_1d2d_find_convex_hull_ready"), -4);

    click(cell("which_3d_1d2d_hist_export_ready"));
    const auto rows = lines_of(read_text_file(dir.file("2D_hist_plot_data_hh_data_1.csv")));
    const auto head = std::find(rows.begin(), rows.end(), "Data above water level");
    ASSERT_NE(head, rows.end());
    EXPECT_TRUE((head - 1)->empty());
    EXPECT_EQ(*(head + 1), "Water level at," + std::to_string(t));
    EXPECT_EQ(*(head + 2), "Max peak height," + std::to_string(top));
    for (int r = 0; r < 30; ++r) {
        const auto f = fields_of(*(head + 3 + r));
        ASSERT_EQ(f.size(), 31u) << *(head + 3 + r);
        EXPECT_TRUE(f[0].empty());
        for (int c = 0; c < 30; ++c) {
            const std::int64_t n = want[static_cast<std::size_t>((29 - r) * 30 + c)];
            EXPECT_EQ(std::stoll(f[static_cast<std::size_t>(1 + c)]), n > t ? n - t : 0) << r << "," << c;
        }
    }
    EXPECT_EQ(rows.back(), ",");

    // The level curve back on: the block is gone.
    wheel(cell("which_3d_1d2d_find_convex_hull_ready"), 1, shift_alt);
    ASSERT_TRUE(z.hist_level_curve);
    click(cell("which_3d_1d2d_hist_export_ready"));
    const auto again = lines_of(read_text_file(dir.file("2D_hist_plot_data_hh_data_2.csv")));
    EXPECT_EQ(std::find(again.begin(), again.end(), "Data above water level"), again.end());
}

// Ctrl on the histogram's export cell writes every histogram, in slot order, into one file: each
// block's name, total and grid rows those of its own slot.
TEST_F(HistHand, CtrlWritesEveryHistogramInOneFile) {
    const int a = make_engaged(VisKind::Histogram);
    const int d = make_engaged(VisKind::DotPlot3d);  // not a histogram: left out
    const int c = make_engaged(VisKind::Histogram);
    open_options();
    click(cell("which_3d_channel_y_selected_ready"));
    ASSERT_TRUE(slot(c).hist_is_2d);
    click(cell("which_3d_1d2d_hist_export_ready"), PressButton::Left, ctrl);
    const auto rows = lines_of(read_text_file(dir.file("2D_hist_plot_data_hh_data_1.csv")));
    EXPECT_EQ(wb.controls.text("split_counter"), "2");
    std::vector<std::size_t> blocks;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rfind("Histogram name,", 0) == 0) blocks.push_back(i);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(rows[blocks[0]], "Histogram name," + slot(a).name);
    EXPECT_EQ(rows[blocks[1]], "Histogram name," + slot(c).name);
    EXPECT_NE(slot(d).kind, VisKind::Histogram);

    // The 1D block: one grid row with the counts of its range.
    const auto xa = values(14, slot(a));
    const Range ra = auto_range(xa);
    const auto wa = count_1d(xa, ra.lo, ra.hi, 30, true);
    EXPECT_EQ(rows[blocks[0] + 9], "Histogram total," + std::to_string(xa.size()));
    const auto g1 = fields_of(rows[blocks[0] + 13]);
    ASSERT_EQ(g1.size(), 32u) << rows[blocks[0] + 13];
    for (int i = 0; i < 30; ++i) EXPECT_EQ(std::stoll(g1[static_cast<std::size_t>(2 + i)]), wa[static_cast<std::size_t>(i)]) << i;
    // The 2D block: 30 rows from the top.
    const auto wc = count_2d(values(14, slot(c)), values(15, slot(c)), 30, 30);
    for (int r = 0; r < 30; ++r) {
        const auto f = fields_of(rows[blocks[1] + 13 + static_cast<std::size_t>(r)]);
        ASSERT_EQ(f.size(), 32u);
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ(std::stoll(f[static_cast<std::size_t>(2 + k)]), wc[static_cast<std::size_t>((29 - r) * 30 + k)]) << r << "," << k;
    }
    // Without Ctrl only the engaged histogram.
    click(cell("which_3d_1d2d_hist_export_ready"));
    const auto one = lines_of(read_text_file(dir.file("2D_hist_plot_data_hh_data_2.csv")));
    EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const std::string& l) { return l.rfind("Histogram name,", 0) == 0; }), 1);
}

// The marked-event filter of the histograms: the wheel over the marked-event cell chooses the
// event, and the 3D and the 1D histogram then count only the samples that carry it, their
// automatic ranges taken over those samples alone; an event no sample carries leaves nothing to
// count, and the slot says so.
TEST_F(HistHand, MarkedEventFilterKeepsOnlyTheChosenEvent) {
    const std::int64_t N = wb.split.total_events;
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(N), 0);
    for (std::int64_t i = 0; i < N; ++i) marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i / 250) % 3);
    load_marks(marks);
    ASSERT_EQ(wb.store.at(87, 260), 1);

    const int v = make_engaged(VisKind::Histogram3d);
    open_options();
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.marked_events_value, 0);
    wheel(cell("which_3d_dr_marked_events_ready"), 1);
    ASSERT_EQ(z.marked_events_value, 1);
    // The samples of the range that carry event 1, their three axes (Accel X, Y, Z smoothed).
    std::vector<double> a[3];
    for (std::int64_t i = z.event_start; i < z.event_end; ++i)
        if (wb.store.at(87, i) == 1)
            for (int k = 0; k < 3; ++k) a[k].push_back(wb.store.at(14 + k, i) / 4096.0);
    ASSERT_GT(a[0].size(), 100u);
    const int n = z.hist3d_bins;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = *std::min_element(a[k].begin(), a[k].end()), hi[k] = *std::max_element(a[k].begin(), a[k].end());
    std::vector<std::int32_t> want(static_cast<std::size_t>(n * n * n), 0);
    for (std::size_t i = 0; i < a[0].size(); ++i) {
        int idx[3];
        for (int k = 0; k < 3; ++k) idx[k] = static_cast<int>((a[k][i] + (hi[k] - lo[k]) / n * 0.5 - lo[k]) / (hi[k] - lo[k]) * (n - 1));
        ++want[static_cast<std::size_t>((idx[2] * n + idx[1]) * n + idx[0])];
    }
    const Hist3dScene& h3 = vs.slot_blocks[static_cast<std::size_t>(v)].hist3d;
    EXPECT_EQ(h3.grid.total, static_cast<std::int64_t>(a[0].size()));
    EXPECT_EQ(h3.grid.counts, want);
    EXPECT_DOUBLE_EQ(z.auto_limits[0], lo[0]);
    EXPECT_DOUBLE_EQ(z.auto_limits[5], hi[2]);

    // Event 9 is on no sample.
    wheel(cell("which_3d_dr_marked_events_ready"), 8);
    ASSERT_EQ(z.marked_events_value, 9);
    EXPECT_EQ(h3.grid.total, 0);
    EXPECT_EQ(h3.status, "No sample of the range passes the slot's filters: nothing drawn");

    // The 1D histogram, filtered by event 2.
    const int w = make_engaged(VisKind::Histogram);
    open_options();
    const Visualisation& y = slot(w);
    wheel(cell("which_3d_dr_marked_events_ready"), 2);
    ASSERT_EQ(y.marked_events_value, 2);
    std::vector<double> x2;
    for (std::int64_t i = y.event_start; i < y.event_end; ++i)
        if (wb.store.at(87, i) == 2) x2.push_back(wb.store.at(14, i) / 4096.0);
    const Range r = auto_range(x2);
    const auto want1 = count_1d(x2, r.lo, r.hi, 30, true);
    ASSERT_EQ(scene(w).grid.counts.size(), 30u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(scene(w).grid.counts[static_cast<std::size_t>(i)], want1[static_cast<std::size_t>(i)]) << i;
    EXPECT_DOUBLE_EQ(y.hist_limits[0], r.lo);
    EXPECT_EQ(y.hist_total_count, static_cast<std::int32_t>(x2.size()));
}

}  // namespace
}  // namespace vekt::testing
