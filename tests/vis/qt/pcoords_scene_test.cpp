// Parallel coordinates (kind 16) the user's way: the example recording loaded, the slot made
// with the selector ring; its axes' limits and lines checked against the channels of its range
// read here (acceleration X, Y, Z, magnetometer X less its offset, normalised X, magnetometer Y
// less its offset, each / 4096), and its lines found drawn in the slot's box.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/view_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

bool coloured(QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

TEST(PcoordsScene, TheRingMakesLinesOfTheSixDefaultAxesAndDrawsThem) {
    Window win("1000000");
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();
    const QImage was = frame(*win.w);
    const int v = win.make_engaged(VisKind::ParallelCoordinates);
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    ASSERT_EQ(z.kind, VisKind::ParallelCoordinates);
    const ParallelCoords& pc = wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords.pc;
    ASSERT_EQ(pc.axes, 6);
    ASSERT_LT(z.event_start + 100, z.event_end);

    const double magx = std::stod(wb.controls.text("geomag_offset_x_tb"));
    const double magy = std::stod(wb.controls.text("geomag_offset_y_tb"));
    const int channels[6] = {0, 1, 2, 3, 73, 4};
    const double offsets[6] = {0, 0, 0, magx, 0, magy};
    // The range's samples, its last one left out.
    for (int a = 0; a < 6; ++a) {
        double lo = 0, hi = 0;
        for (std::int64_t i = z.event_start; i < z.event_end; ++i) {
            const double x = (wb.store.at(channels[a], i) - offsets[a]) / 4096.0;
            lo = i == z.event_start ? x : std::min(lo, x);
            hi = i == z.event_start ? x : std::max(hi, x);
        }
        EXPECT_DOUBLE_EQ(pc.axis_min[static_cast<std::size_t>(a)], lo) << "axis " << a;
        EXPECT_DOUBLE_EQ(pc.axis_max[static_cast<std::size_t>(a)], hi) << "axis " << a;
        EXPECT_DOUBLE_EQ(z.pcoords_axis_range[static_cast<std::size_t>(2 * a + 1)], hi) << "axis " << a;
    }
    const std::int64_t n = z.event_end - z.event_start;
    const std::int64_t step = n > 10000 ? n / 10000 : 1;
    EXPECT_EQ(pc.step, step);
    EXPECT_EQ(static_cast<std::int64_t>(pc.line_samples.size()), (n + step - 1) / step);
    // A line's place on each axis: (value - min) / (max - min) x 2 - 1.
    const std::int64_t i = pc.line_samples[pc.line_samples.size() / 2];
    for (int a = 0; a < 6; ++a) {
        const auto k = static_cast<std::size_t>(a);
        if (!(pc.axis_max[k] > pc.axis_min[k])) continue;
        const double x = (wb.store.at(channels[a], i) - offsets[a]) / 4096.0;
        EXPECT_NEAR(pc.line_y[pc.line_samples.size() / 2 * 6 + k], (x - pc.axis_min[k]) / (pc.axis_max[k] - pc.axis_min[k]) * 2 - 1, 1e-6);
    }
    EXPECT_EQ(z.pcoords_mode, static_cast<std::int32_t>(pc.vertices.size() / 3));
    EXPECT_TRUE(wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords.status.empty());

    // Drawn: coloured pixels in the slot's box that were not there before the slot.
    const QImage img = frame(*win.w);
    const QPoint a = pixel_of(z.desk_x - z.size, z.desk_y + z.size, W, H), b = pixel_of(z.desk_x + z.size, z.desk_y - z.size, W, H);
    int changed = 0;
    for (int py = std::max(a.y(), 0); py <= std::min(b.y(), img.height() - 1); ++py)
        for (int px = std::max(a.x(), 0); px <= std::min(b.x(), img.width() - 1); ++px)
            changed += coloured(img.pixel(px, py)) && img.pixel(px, py) != was.pixel(px, py);
    EXPECT_GT(changed, 200);
}

}  // namespace
}  // namespace vekt::testing
