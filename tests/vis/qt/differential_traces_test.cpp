// A differential drawn in the view as a user makes it: the example recording chosen and loaded,
// "Accel X" ticked among the available channels, "Add", "Process channels", a colour picked and
// the amplitude slider moved; the frame then shows the differential in its colour at the heights
// its values give (computed here from the decoded channel and the trace mapping), and unticking
// its entry of "Display differentials of these channels" removes it.
#include <QImage>
#include <QListWidget>
#include <QSlider>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// Within 28 of the colour in each component: between the white lines their band's light fill
// lies over the traces.
bool is_colour(QRgb p, int r, int g, int b) {
    return std::abs(qRed(p) - r) < 28 && std::abs(qGreen(p) - g) < 28 && std::abs(qBlue(p) - b) < 28;
}

// Pixel row of scene height y: one scene unit is H/3 rows, y up, zero at row H div 2.
int row_of(double y, int H) { return static_cast<int>(std::lround(H / 2 - y * H / 3.0)); }

TEST(DifferentialTraces, AProcessedDifferentialIsDrawnAtItsValuesInItsColourAndUntickingItRemovesIt) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    const std::int64_t n = wb.store.target_events;
    ASSERT_GT(n, 1000);

    // "Accel X" (entry 4 of the available channels) with the default range 5, added and processed.
    show_page_of(w, "differential_channels_channels_enable_cbl");
    auto* available = qobject_cast<QListWidget*>(w.widget("differential_channels_channels_enable_cbl"));
    ASSERT_NE(available, nullptr);
    ASSERT_EQ(available->item(4)->text().toStdString(), "Accel X");
    available->item(4)->setCheckState(Qt::Checked);
    click(w, "differential_channels_add_button");
    click(w, "differential_channels_process_button");
    settle(100);
    auto* view_list = qobject_cast<QListWidget*>(w.widget("differential_channels_channels_view_cbl"));
    ASSERT_NE(view_list, nullptr);
    ASSERT_EQ(view_list->count(), 1);
    EXPECT_EQ(view_list->item(0)->text().toStdString(), "Accel X (R=5)");
    EXPECT_EQ(view_list->item(0)->checkState(), Qt::Checked);

    // Magenta from the colour picker; amplitude 1000, so a value v sits v x 1000 x 0.01 x 0.1 = v
    // scene units above the zero line, which the offset 500 puts in the middle of the view.
    win.t.fakes.prompts.colours.push_back(Rgb{255, 0, 255});
    click(w, "differential_channels_pick_colour_button");
    show_page_of(w, "differential_channels_amplitude_slider");
    auto* amplitude = qobject_cast<QSlider*>(w.widget("differential_channels_amplitude_slider"));
    ASSERT_NE(amplitude, nullptr);
    amplitude->setValue(1000);
    settle(100);
    ASSERT_EQ(wb.controls.value("differential_channels_amplitude_slider"), 1000);

    // The differential written out: (x[i + 2] - x[i - 2]) / 4096 for i = 3 .. n - 3, else 0.
    const std::int32_t* x = wb.store.channel(0);
    std::vector<double> d(static_cast<std::size_t>(n), 0.0);
    for (std::int64_t i = 3; i < n - 2; ++i) d[static_cast<std::size_t>(i)] = (x[i + 2] - x[i - 2]) / 4096.0;

    const int W = win.W(), H = win.H();
    const QImage shown = frame(w);
    const std::int64_t L = wb.traces.window.Left_extreme_value, R = wb.traces.window.Right_extreme_value;
    ASSERT_EQ(L, 0);
    ASSERT_EQ(R, n - 1);
    const double per_column = static_cast<double>(n) / (column_at(1.0, W, H) - column_at(0.0, W, H));
    auto extremes = [&](double centre, double half) {
        const auto a = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(centre - half)), 0, n - 1);
        const auto b = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(centre + half)), 0, n - 1);
        const auto [lo, hi] = std::minmax_element(d.begin() + a, d.begin() + b + 1);
        return std::pair<double, double>{*lo, *hi};
    };
    int columns = 0, lit = 0, placed = 0, spread = 0;
    for (int px = column_at(0.15, W, H); px <= column_at(0.7, W, H); px += 3) {
        const double centre = fraction_at(px, W, H) * static_cast<double>(n);
        std::vector<int> rows;
        for (int y = 0; y < H; ++y)
            if (is_colour(shown.pixel(px, y), 255, 0, 255)) rows.push_back(y);
        // Every lit pixel lies between the extremes of the samples around the column...
        const auto [lo, hi] = extremes(centre, std::max(3.0, 3 * per_column));
        ++columns;
        // (the white-line texts lie over parts of the traces; the columns taken start right of
        // the trace's name and end left of the value box)
        if (rows.empty()) continue;
        ++lit;
        const bool inside = rows.front() >= row_of(hi, H) - 2 && rows.back() <= row_of(lo, H) + 2;
        spread += inside;
        // ... and the samples under the column are lit.
        const auto [clo, chi] = extremes(centre, std::max(0.5, 0.5 * per_column));
        const int top = row_of(chi, H), bottom = row_of(clo, H);
        placed += std::any_of(rows.begin(), rows.end(), [&](int y) { return y >= top - 2 && y <= bottom + 2; });
    }
    ASSERT_GT(columns, 20);
    EXPECT_GE(lit, columns * 2 / 3);
    EXPECT_GE(spread, lit * 98 / 100);
    EXPECT_GE(placed, lit * 95 / 100);

    // Unticked in the view list: no pixel of the differential's colour is left in the traces.
    show_page_of(w, "differential_channels_channels_view_cbl");
    view_list->item(0)->setCheckState(Qt::Unchecked);
    settle(100);
    EXPECT_FALSE(wb.controls.state("differential_channels_channels_view_cbl").item_checked.at(0));
    const QImage hidden = frame(w);
    int left = 0;
    for (int px = column_at(0.0, W, H); px <= column_at(1.0, W, H); ++px)
        for (int y = 0; y < H; ++y) left += is_colour(hidden.pixel(px, y), 255, 0, 255);
    EXPECT_EQ(left, 0);

    // Ticked again, it is back.
    view_list->item(0)->setCheckState(Qt::Checked);
    settle(100);
    const QImage again = frame(w);
    int back = 0;
    for (int px = column_at(0.4, W, H); px <= column_at(0.95, W, H); ++px)
        for (int y = 0; y < H; ++y) back += is_colour(again.pixel(px, y), 255, 0, 255);
    EXPECT_GT(back, 50);
}

}  // namespace
}  // namespace vekt::testing
