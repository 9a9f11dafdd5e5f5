/*
 * Lays out the number boxes of a panel and finds the box under a point. The hit test rebuilds the
 * same layout, so both must be called with the same kind, mode and origin. Box numbers start at 1,
 * which leaves 0 for a miss.
 */
#include "view/track_scene_draw.h"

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
        // The position is the box's centre. From an origin of 0, 0 column 1 lies at 0.42 + 0.36 =
        // 0.78 and row 2 at -0.17.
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
        // Odd numbers are thresholds, even ones coefficients: value 3 has boxes 5 and 6.
        row(2 * m - 1, "Value " + std::to_string(m), m - 1, 0);
        row(2 * m, "", m - 1, 1);
    }
    return out;
}

// Edges count as inside; the gaps of 0.04 between columns and 0.015 between rows give 0.
std::int32_t dr_panel_box_at(DrPanelKind kind, bool by_marked_events, double x, double y, double sx, double sy) {
    for (const DrPanelBox& b : dr_panel_boxes(kind, by_marked_events, x, y))
        if (std::abs(sx - b.x) <= b.hw && std::abs(sy - b.y) <= b.hh) return b.box;
    return 0;
}

}  // namespace vekt
