// The trace-control cell as a user works it: the example recording loaded, Ctrl + right press on
// the cell switches every trace off, the wheel over it chooses the pitch, roll or heading row and
// Ctrl + left press switches that row's trace on. The frame then shows the trace in its colour
// where the decoded angles put it, computed here from the channels and the row's defaults
// (amplitude 0.3, offset 0.3 so the zero line lies at 0.3 x 3 - 1.5 = -0.6, the row's scale;
// pitch plots angle / 360, roll and heading the angle's cosine).
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/view/frame_request.h"
#include "colours2d/colour_scheme.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// Within 28 of the colour in each component: between the white lines their band's light fill
// lies over the traces.
bool is_colour(QRgb p, const std::array<int, 3>& c) {
    return std::abs(qRed(p) - c[0]) < 28 && std::abs(qGreen(p) - c[1]) < 28 && std::abs(qBlue(p) - c[2]) < 28;
}

// The row's traces: the raw angle or the smoothed one (a moving mean of it, so it lies within the
// raw angles about each column) drawn over it.
struct TraceColours {
    std::array<int, 3> raw, smoothed;
    bool operator()(QRgb p) const { return is_colour(p, raw) || is_colour(p, smoothed); }
};

int row_of(double y, int H) { return static_cast<int>(std::lround(H / 2 - y * H / 3.0)); }

// The trace-control cell: 0.08 scene units in from the view's left edge, at height -0.9.
QPoint trace_control_cell(int W, int H) { return pixel_of(0.08 - 3.0 * (W / 2) / static_cast<double>(H), -0.9, W, H); }

struct AngleRow {
    const char* name;
    int row;          // wheel notches toward the user from the first row
    int channel;      // the raw angle
    double divisor;   // channel units per degree
    bool cosine;      // plotted as cos(angle) rather than angle / 360
    double scale;     // the row's scale factor
    int colour_role;  // the raw trace's colour in the 2D colour scheme
    int smoothed_role;  // the smoothed trace's, drawn over the raw one
};

std::array<int, 3> role_rgb(const Workbench& wb, int role) {
    const auto c = wb.colours2d.scheme.role_f(role);
    return {static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
            static_cast<int>(std::lround(c[2] * 255))};
}

int pixels_of(const QImage& img, const TraceColours& c, int x0, int x1) {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = 0; y < img.height(); ++y) n += c(img.pixel(x, y));
    return n;
}

TEST(TraceRowSwitch, PitchRollAndHeadingAreSwitchedOnAtTheTraceControlCellAndDrawnAtTheirAngles) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    const std::int64_t n = wb.store.target_events;
    ASSERT_GT(n, 1000);
    const int W = win.W(), H = win.H();
    const QPoint cell = trace_control_cell(W, H);
    const QPoint away = pixel_of(0.0, 1.2, W, H);

    const AngleRow rows[] = {
        {"Pitch", 8, 140, 500.0, false, 5.0, 45, 85},
        {"Roll", 9, 61, 500.0, true, 5.0, 82, 86},
        {"Heading", 10, 133, 4096.0, true, 1.0, 81, 87},
    };
    for (const AngleRow& k : rows) {
        SCOPED_TRACE(k.name);
        const TraceColours colour{role_rgb(wb, k.colour_role), role_rgb(wb, k.smoothed_role)};
        // Every trace off, then the row chosen with the wheel (up to the first row, then down).
        click_at(win.view(), cell, Qt::RightButton, Qt::ControlModifier);
        for (int i = 0; i < 40; ++i) wheel(win.view(), cell, true);
        for (int i = 0; i < k.row; ++i) wheel(win.view(), cell, false);
        move(win.view(), away);
        const QImage off = frame(w);
        const int x0 = column_at(0.0, W, H), x1 = column_at(1.0, W, H);
        EXPECT_EQ(pixels_of(off, colour, x0, x1), 0);

        move(win.view(), cell);
        click_at(win.view(), cell, Qt::LeftButton, Qt::ControlModifier);
        move(win.view(), away);
        const QImage shown = frame(w);

        // The angle trace as this test computes it, in scene units.
        const std::int32_t* a = wb.store.channel(k.channel);
        std::vector<double> y(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) {
            const double deg = a[i] / k.divisor;
            const double v = k.cosine ? std::cos(deg * 3.14159265358979323846 / 180.0) : deg / 360.0;
            y[static_cast<std::size_t>(i)] = (0.3 * 3 - 1.5) + v * 0.3 * k.scale;
        }
        const double per_column = static_cast<double>(n) / (x1 - x0);
        auto extremes = [&](double centre, double half) {
            const auto lo_i = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(centre - half)), 0, n - 1);
            const auto hi_i = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(centre + half)), 0, n - 1);
            const auto [lo, hi] = std::minmax_element(y.begin() + lo_i, y.begin() + hi_i + 1);
            return std::pair<double, double>{*lo, *hi};
        };
        int columns = 0, lit = 0, inside = 0, placed = 0;
        for (int px = column_at(0.05, W, H); px <= column_at(0.7, W, H); px += 3) {
            const double centre = fraction_at(px, W, H) * static_cast<double>(n);
            std::vector<int> lit_rows;
            for (int r = 0; r < H; ++r)
                if (colour(shown.pixel(px, r))) lit_rows.push_back(r);
            ++columns;
            if (lit_rows.empty()) continue;
            ++lit;
            const auto [lo, hi] = extremes(centre, std::max(3.0, 3 * per_column));
            inside += lit_rows.front() >= row_of(hi, H) - 2 && lit_rows.back() <= row_of(lo, H) + 2;
            const auto [clo, chi] = extremes(centre, std::max(0.5, 0.5 * per_column));
            const int top = row_of(chi, H), bottom = row_of(clo, H);
            placed += std::any_of(lit_rows.begin(), lit_rows.end(), [&](int r) { return r >= top - 2 && r <= bottom + 2; });
        }
        ASSERT_GT(columns, 20);
        EXPECT_GE(lit, columns * 2 / 3);
        EXPECT_GE(inside, lit * 95 / 100);
        EXPECT_GE(placed, lit * 95 / 100);

        // A second Ctrl + left press switches it off again.
        move(win.view(), cell);
        click_at(win.view(), cell, Qt::LeftButton, Qt::ControlModifier);
        move(win.view(), away);
        EXPECT_EQ(pixels_of(frame(w), colour, x0, x1), 0);
    }
}

// The cell names the chosen row and, while hovered, says what its presses do; a plain left press
// locks the trace controls on the row and lights the cell.
TEST(TraceRowSwitch, TheCellNamesTheChosenRowAndLightsWhileLocked) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    const int W = win.W(), H = win.H();
    const QPoint cell = trace_control_cell(W, H);
    move(win.view(), cell);
    EXPECT_NE(make_render_state(wb).help_line.find("Ctrl + Left click to toggle graph item"), std::string::npos);
    for (int i = 0; i < 8; ++i) wheel(win.view(), cell, false);
    EXPECT_EQ(make_render_state(wb).trace_control_row, "Pitch");

    const QPoint away = pixel_of(0.0, 1.2, W, H);
    move(win.view(), away);
    // The cell's own pixels: dark grey while unlocked, the lit green of an open panel's button
    // once a left press has locked the controls.
    const int half = std::max(1, static_cast<int>(0.02 * H / 3.0));
    EXPECT_EQ(count_colour(frame(w), cell, half, 26, 89, 26), 0);
    move(win.view(), cell);
    click_at(win.view(), cell);
    move(win.view(), away);
    EXPECT_GT(count_colour(frame(w), cell, half, 26, 89, 26), half * half);
}

}  // namespace
}  // namespace vekt::testing
