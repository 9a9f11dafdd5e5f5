#include "frame/track_scene_draw.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vekt {

namespace {

constexpr double box_hw = 0.16, box_hh = 0.035;  // a number box, scene units
constexpr double row_step = 0.085;               // from one row of boxes to the next
constexpr double caption_room = 0.42;            // captions stand left of the boxes

}  // namespace

std::vector<DrPanelBox> dr_panel_boxes(DrPanelKind kind, bool by_marked_events, double x, double y) {
    std::vector<DrPanelBox> out;
    auto row = [&](std::int32_t box, std::string caption, int r, int column) {
        out.push_back({box, std::move(caption), x + caption_room + column * (2 * box_hw + 0.04), y - r * row_step, box_hw, box_hh});
    };
    if (kind == DrPanelKind::HistLimits) {
        const char* captions[8] = {"X min", "X max", "Y min", "Y max", "X bins", "Y bins", "X bin width", "Y bin width"};
        for (int k = 0; k < 8; ++k) row(k + 1, captions[k], k, 0);
        return out;
    }
    if (kind == DrPanelKind::StartPosition) {
        row(1, "Longitude", 0, 0);
        row(2, "Latitude", 1, 0);
        row(3, "Altitude", 2, 0);
        return out;
    }
    if (!by_marked_events) {
        row(1, "Threshold", 0, 0);
        row(2, "Coefficient", 1, 0);
        return out;
    }
    // One row per marked-event value: its threshold, then its coefficient.
    for (int m = 1; m <= 9; ++m) {
        row(2 * m - 1, "Value " + std::to_string(m), m - 1, 0);
        row(2 * m, "", m - 1, 1);
    }
    return out;
}

CellFrame dr_panel_frame(DrPanelKind kind, bool by_marked_events, double x, double y, int W, int H) {
    // The backdrop's extent, layout units.
    double x0 = x - dr_panel_margin, x1 = x, y0 = y, y1 = y + dr_panel_backdrop_top;
    for (const DrPanelBox& b : dr_panel_boxes(kind, by_marked_events, x, y)) {
        x1 = std::max(x1, b.x + b.hw + dr_panel_margin);
        y0 = std::min(y0, b.y - b.hh - dr_panel_margin);
    }
    const double R = 1.5 * static_cast<double>(W) / static_cast<double>(H > 0 ? H : 1);
    const double k =
        std::max(1.0, std::min({cell_scale(dr_panel_value_height, H), 2.0 * R / (x1 - x0), 3.0 / (y1 - y0)}));
    if (k <= 1.0) return {x, y, 1.0, 1.0};
    // Grown about (x, y), then moved by (dx, dy) back inside the view: the same as growing about
    // the one point that the move leaves in place, (x, y) + (dx, dy) / (1 - k).
    const auto back_inside = [k](double place, double lo, double hi, double edge) {
        const double g0 = place + k * (lo - place), g1 = place + k * (hi - place);
        return g0 < -edge ? -edge - g0 : g1 > edge ? edge - g1 : 0.0;
    };
    const double dx = back_inside(x, x0, x1, R), dy = back_inside(y, y0, y1, 1.5);
    return {x + dx / (1.0 - k), y + dy / (1.0 - k), k, k};
}

std::vector<DrPanelBox> dr_panel_drawn_boxes(DrPanelKind kind, bool by_marked_events, double x, double y, int W, int H) {
    const CellFrame f = dr_panel_frame(kind, by_marked_events, x, y, W, H);
    std::vector<DrPanelBox> boxes = dr_panel_boxes(kind, by_marked_events, x, y);
    for (DrPanelBox& b : boxes) {
        b.x = f.x(b.x);
        b.y = f.y(b.y);
        b.hw *= f.kx;
        b.hh *= f.ky;
    }
    return boxes;
}

std::int32_t dr_panel_box_at(DrPanelKind kind, bool by_marked_events, double x, double y, int W, int H, double sx,
                             double sy) {
    for (const DrPanelBox& b : dr_panel_drawn_boxes(kind, by_marked_events, x, y, W, H))
        if (std::abs(sx - b.x) <= b.hw && std::abs(sy - b.y) <= b.hh) return b.box;
    return 0;
}

}  // namespace vekt
