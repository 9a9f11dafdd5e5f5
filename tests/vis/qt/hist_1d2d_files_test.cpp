// The 1D/2D histogram's curves and files the user's way: the example recording loaded, a
// histogram made with the selector ring, its option cells pressed, and the files it writes read
// back here and compared with counts taken here from the channel the slot reads (Accel X
// smoothed, channel 14 over 4096; Accel Y smoothed, channel 15 over 4096).
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_rows.h"
#include "support/view_hand.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }
// The histogram's -1 .. 1 square is drawn in the middle 0.70588 of the slot's size.
constexpr double grid_half = 0.70588;
QPoint slot_pixel(const Visualisation& v, double x, double y, int W, int H) {
    return pixel_of(v.desk_x + v.size * grid_half * x, v.desk_y + v.size * grid_half * y, W, H);
}

std::vector<double> channel_values(const Workbench& wb, int channel, std::int64_t from, std::int64_t to) {
    std::vector<double> v;
    for (std::int64_t i = from; i < to; ++i) v.push_back(wb.store.at(channel, i) / 4096.0);
    return v;
}

// Counts over equal bins between lo and hi (the maximum raised by 0.0001 of the range, so the
// largest value lands in the last bin), the way numpy's histogram counts.
struct Binned {
    double lo, hi;
    std::vector<std::int64_t> counts;  // row * bins_x + column
};
Binned count_2d(const std::vector<double>& x, const std::vector<double>* y, int bx, int by) {
    const auto [ax, bxv] = std::minmax_element(x.begin(), x.end());
    const double lo = *ax, hi = *bxv + 0.0001 * (*bxv - *ax);
    double ylo = 0, yhi = 1;
    if (y != nullptr) {
        const auto [ay, byv] = std::minmax_element(y->begin(), y->end());
        ylo = *ay, yhi = *byv + 0.0001 * (*byv - *ay);
    }
    const int rows = y ? by : 1;
    Binned b{lo, hi, std::vector<std::int64_t>(static_cast<std::size_t>(bx * rows), 0)};
    for (std::size_t i = 0; i < x.size(); ++i) {
        int c = static_cast<int>(std::floor((x[i] - lo) / (hi - lo) * bx));
        int r = y ? static_cast<int>(std::floor(((*y)[i] - ylo) / (yhi - ylo) * by)) : 0;
        c = std::min(c, bx - 1), r = std::min(r, rows - 1);
        ++b.counts[static_cast<std::size_t>(r * bx + c)];
    }
    return b;
}


class HistFiles : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    TempDir out;

    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    void open_options_page() {
        click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
        click_at(view, menu_cell(1, 0, W, H));
    }
    // The export boxes of the save page: the working folder, the base name and the counter.
    void name_files(const char* counter) {
        wb.controls.set_text("textBox3", out.path().string());
        wb.controls.set_text("split_filename", "hx");
        wb.controls.set_text("split_counter", counter);
    }
};

// The cumulative-frequency cell draws the running sum over the bars, and the 1D export cell
// writes one row per bin with its range, count and running sum, then the bin where the running
// sum passes 95 % of the total; the grid export cell writes the same counts as the grid's row.
TEST_F(HistFiles, CumulativeCurveAndThe1dFilesHoldTheCountsOfTheRange) {
    const int v = win.make_engaged(VisKind::Histogram);
    open_options_page();
    ASSERT_TRUE(wb.interaction().menu.which_3d_reset_ready_hold);
    const Visualisation& z = slot(v);
    const auto x = channel_values(wb, 14, z.event_start, z.event_end);
    const Binned want = count_2d(x, nullptr, 30, 1);
    std::vector<std::int64_t> running(30);
    std::int64_t sum = 0;
    for (int i = 0; i < 30; ++i) running[static_cast<std::size_t>(i)] = sum += want.counts[static_cast<std::size_t>(i)];
    int bin95 = 0;
    while (static_cast<double>(running[static_cast<std::size_t>(bin95)]) <= 0.95 * static_cast<double>(sum)) ++bin95;

    click_at(view, menu_cell(2, 7, W, H));
    ASSERT_TRUE(z.hist_cumulative_frequency);
    EXPECT_EQ(z.hist_cumulative_95_bin, bin95);
    {
        // The curve rises through the bar centres: probed half way between two centres, where
        // no bar edge can stand in for it.
        const QImage img = frame(*win.w);
        int probed = 0, hit = 0;
        for (int c = 2; c < 27; c += 3) {
            const double a = -1 + 2.0 * running[static_cast<std::size_t>(c)] / sum;
            const double b = -1 + 2.0 * running[static_cast<std::size_t>(c + 1)] / sum;
            const double xc = -1 + (c + 1.0) * 2.0 / 30;
            if (std::abs(z.size * grid_half * xc) < 0.05) continue;  // the slot's handle
            ++probed;
            hit += count_colour(img, slot_pixel(z, xc, (a + b) / 2, W, H), 2, 51, 230, 255) > 0;
        }
        EXPECT_GE(probed, 5);
        EXPECT_EQ(hit, probed);
    }

    name_files("7");
    click_at(view, menu_cell(2, 13, W, H));
    const std::string cumu = out.file("hx_x_hist_and_cumu_freq_7.csv");
    ASSERT_TRUE(std::filesystem::exists(cumu));
    EXPECT_EQ(wb.controls.text("split_counter"), "8");
    const auto rows = lines_of(read_text_file(cumu));
    ASSERT_EQ(rows.size(), 3u + 30u + 2u);
    EXPECT_EQ(rows[0], "1D Histogram");
    EXPECT_EQ(rows[2], "Bin #,Bin,Frequency,Cumulative Frequency");
    const double w = (want.hi - want.lo) / 30;
    for (int i = 0; i < 30; ++i) {
        const auto f = fields_of(rows[static_cast<std::size_t>(3 + i)]);
        ASSERT_EQ(f.size(), 4u) << rows[static_cast<std::size_t>(3 + i)];
        EXPECT_EQ(f[0], std::to_string(i));
        double lo = 0, hi = 0;
        ASSERT_EQ(std::sscanf(f[1].c_str(), "%lf to %lf", &lo, &hi), 2) << f[1];
        EXPECT_NEAR(lo, want.lo + i * w, 1e-6);
        EXPECT_NEAR(hi, want.lo + (i + 1) * w, 1e-6);
        EXPECT_EQ(std::stoll(f[2]), want.counts[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(std::stoll(f[3]), running[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(rows[34], "95% Cumulative frequency at bin #" + std::to_string(bin95));

    click_at(view, menu_cell(2, 15, W, H));
    const std::string grid = out.file("2D_hist_plot_data_hx_data_8.csv");
    ASSERT_TRUE(std::filesystem::exists(grid));
    EXPECT_EQ(wb.controls.text("split_counter"), "9");
    const auto g = lines_of(read_text_file(grid));
    ASSERT_EQ(g.size(), 15u);
    EXPECT_EQ(g[3], "X Axis label:,Accel X smooth");
    EXPECT_EQ(g[7], "Histogram range x minimum/maximum," + [&] {
        char b[64];
        std::snprintf(b, sizeof b, "%.8g,%.8g", want.lo, want.hi);
        return std::string(b);
    }());
    EXPECT_EQ(g[10], "Histogram total," + std::to_string(sum));
    const auto cells = fields_of(g[14]);
    ASSERT_EQ(cells.size(), 2u + 30u) << g[14];
    for (int i = 0; i < 30; ++i) EXPECT_EQ(std::stoll(cells[static_cast<std::size_t>(2 + i)]), want.counts[static_cast<std::size_t>(i)]) << i;
}

// Two dimensions: the hull cell outlines the occupied cells and its Ctrl press writes the level
// table: at level 0 all the data lies above the level and every occupied cell counts; at level
// 100 nothing lies above; in between the share is the excess over the level computed here. The
// grid file holds the rows from the top.
TEST_F(HistFiles, HullLevelTableAndTheGridFromTheTop) {
    const int v = win.make_engaged(VisKind::Histogram);
    open_options_page();
    const Visualisation& z = slot(v);
    click_at(view, menu_cell(2, 1, W, H));
    ASSERT_TRUE(z.hist_is_2d);
    // White pixels in the slot's box, before and after the hull is switched on.
    const auto white_in_slot = [&] {
        const QImage img = frame(*win.w);
        int white = 0;
        for (int px = slot_pixel(z, -1, 0, W, H).x(); px <= slot_pixel(z, 1, 0, W, H).x(); ++px)
            for (int py = slot_pixel(z, 0, 1, W, H).y(); py <= slot_pixel(z, 0, -1, W, H).y(); ++py)
                white += near_colour(img.pixel(px, py), 255, 255, 255);
        return white;
    };
    const int white_before = white_in_slot();
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_TRUE(z.hist_convex_hull);
    const auto x = channel_values(wb, 14, z.event_start, z.event_end);
    const auto y = channel_values(wb, 15, z.event_start, z.event_end);
    const Binned want = count_2d(x, &y, 30, 30);
    const double top = static_cast<double>(*std::max_element(want.counts.begin(), want.counts.end()));
    double total = 0;
    std::int64_t occupied = 0;
    for (auto c : want.counts) total += static_cast<double>(c), occupied += c > 0;

    // The outline is white, drawn over the floor of the 2D cells.
    EXPECT_GT(white_in_slot(), white_before + 20);

    name_files("1");
    click_at(view, menu_cell(2, 13, W, H), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(z.hist_convex_hull);  // Ctrl writes, it does not switch
    const auto rows = lines_of(read_text_file(out.file("hx_convex_hull_1.csv")));
    ASSERT_EQ(rows.size(), 3u + 101u + 1u);
    EXPECT_EQ(rows[0], "Convex hull % data and % hull occupancy");
    EXPECT_EQ(rows[2], "Level,% data,% hull occupancy");
    double hull_cells = 0;
    for (int k = 0; k <= 100; ++k) {
        const auto f = fields_of(rows[static_cast<std::size_t>(3 + k)]);
        ASSERT_EQ(f.size(), 3u);
        const double cut = top * k / 100.0;
        double excess = 0;
        std::int64_t points = 0;
        for (auto c : want.counts)
            if (static_cast<double>(c) >= cut) excess += static_cast<double>(c) - cut, points += c > 0;
        EXPECT_NEAR(std::stod(f[1]), excess / total * 100.0, 1e-5) << k;
        if (k == 0) {
            ASSERT_GT(std::stod(f[2]), 0.0);
            hull_cells = static_cast<double>(points) * 100.0 / std::stod(f[2]);
            // The hull holds every occupied cell.
            EXPECT_GE(hull_cells + 0.5, static_cast<double>(occupied));
        }
        EXPECT_NEAR(std::stod(f[2]), static_cast<double>(points) / hull_cells * 100.0, 1e-4) << k;
    }
    EXPECT_NEAR(std::stod(fields_of(rows[103])[1]), 0.0, 1e-9);

    // The grid file of the engaged histogram.
    click_at(view, menu_cell(2, 15, W, H));
    const auto g = lines_of(read_text_file(out.file("2D_hist_plot_data_hx_data_2.csv")));
    const auto names = std::count_if(g.begin(), g.end(), [](const std::string& l) { return l.rfind("Histogram name,", 0) == 0; });
    EXPECT_EQ(names, 1);
    // The first block's grid: 30 rows from the top, the top row led by the y label.
    const auto first = std::find_if(g.begin(), g.end(), [](const std::string& l) { return l.rfind("Accel Y smooth,", 0) == 0; });
    ASSERT_NE(first, g.end());
    for (int r = 0; r < 30; ++r) {
        const auto f = fields_of(*(first + r));
        ASSERT_EQ(f.size(), 32u);
        for (int c = 0; c < 30; ++c)
            ASSERT_EQ(std::stoll(f[static_cast<std::size_t>(2 + c)]), want.counts[static_cast<std::size_t>((29 - r) * 30 + c)])
                << r << "," << c;
    }
}

// The 3D histogram's export cell writes, for each x bin, a table of its cells with z across and y
// down; the counts equal those taken here (Accel X, Y, Z smoothed, 25 bins, the index rule
// i = int((v + h - min) / (max - min) x (n - 1)) with h half a bin).
TEST_F(HistFiles, ThreeDHistogramFileHoldsEveryCell) {
    const int v = win.make_engaged(VisKind::Histogram3d);
    const Visualisation& z = slot(v);
    const int n = 25;
    ASSERT_EQ(z.hist3d_bins, n);
    std::vector<double> a[3];
    for (std::int64_t i = z.event_start; i < z.event_end; ++i)
        for (int k = 0; k < 3; ++k) a[k].push_back(wb.store.at(14 + k, i) / 4096.0);
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = *std::min_element(a[k].begin(), a[k].end()), hi[k] = *std::max_element(a[k].begin(), a[k].end());
    std::vector<std::int64_t> want(static_cast<std::size_t>(n * n * n), 0);
    for (std::size_t i = 0; i < a[0].size(); ++i) {
        int idx[3];
        for (int k = 0; k < 3; ++k) idx[k] = static_cast<int>((a[k][i] + (hi[k] - lo[k]) / n * 0.5 - lo[k]) / (hi[k] - lo[k]) * (n - 1));
        ++want[static_cast<std::size_t>((idx[2] * n + idx[1]) * n + idx[0])];
    }

    open_options_page();
    name_files("5");
    click_at(view, menu_cell(2, 10, W, H));
    const auto rows = lines_of(read_text_file(out.file("3d_hist_hx_data_5.csv")));
    EXPECT_EQ(wb.controls.text("split_counter"), "6");
    ASSERT_EQ(rows.size(), 4u + static_cast<std::size_t>(n) * (4u + static_cast<std::size_t>(n)));
    EXPECT_EQ(rows[0], "Number of bins (X/Y/Z) = 25");
    std::size_t r = 4;
    for (int ix = 0; ix < n; ++ix) {
        EXPECT_TRUE(rows[r].empty() && rows[r + 1].empty());
        EXPECT_EQ(rows[r + 2].rfind("X bin ", 0), 0u) << rows[r + 2];
        EXPECT_EQ(fields_of(rows[r + 3]).size(), 1u + static_cast<std::size_t>(n));
        r += 4;
        for (int iy = 0; iy < n; ++iy, ++r) {
            const auto f = fields_of(rows[r]);
            ASSERT_EQ(f.size(), 1u + static_cast<std::size_t>(n)) << rows[r];
            for (int iz = 0; iz < n; ++iz)
                ASSERT_EQ(std::stoll(f[static_cast<std::size_t>(1 + iz)]), want[static_cast<std::size_t>((iz * n + iy) * n + ix)])
                    << ix << "," << iy << "," << iz;
        }
    }

    // Asked again over the same name: the question comes, and No leaves the file as it was.
    const std::string kept = read_text_file(out.file("3d_hist_hx_data_5.csv"));
    name_files("5");
    win.t.fakes.prompts.answers.push_back(Answer::No);
    std::filesystem::resize_file(out.file("3d_hist_hx_data_5.csv"), 10);
    click_at(view, menu_cell(2, 10, W, H));
    EXPECT_EQ(win.t.fakes.prompts.last_text(), "Overwrite existing 3d_hist file? (hx, csv)");
    EXPECT_EQ(std::filesystem::file_size(out.file("3d_hist_hx_data_5.csv")), 10u);
    EXPECT_EQ(wb.controls.text("split_counter"), "5");
    EXPECT_FALSE(kept.empty());
}

}  // namespace
}  // namespace vekt::testing
