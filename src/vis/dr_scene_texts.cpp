#include "vis/dr_scene_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace vekt {

namespace {

constexpr std::array<float, 4> label_white{1.f, 1.f, 1.f, 1.f};
constexpr double edge_gap = 0.06;  // scene units between an edge and its labels

// Decimals a step of this size needs to show its values apart.
int step_decimals(double step) { return std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9))); }

}  // namespace

AxisTicks nice_axis_ticks(double lo, double hi) {
    AxisTicks t;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return t;
    // Down the ladder 10^e, 5 x 10^(e-1), 2 x 10^(e-1), 10^(e-1), ... from a step no shorter than
    // the range, which holds at most two labels; each step down at most 2.5 times smaller.
    const int e = static_cast<int>(std::ceil(std::log10(hi - lo)));
    constexpr double leads[] = {1, 5, 2};
    for (int i = 0; i < 3 * 40; ++i) {
        const int lead = i % 3;
        const int power = e - i / 3 - (lead == 0 ? 0 : 1);
        const double step = leads[lead] * std::pow(10.0, power);
        const double first = std::ceil(lo / step - 1e-9), last = std::floor(hi / step + 1e-9);
        if (last - first + 1 < 2) continue;
        t.step = step;
        for (double k = first; k <= last; ++k) t.values.push_back(k * step);
        return t;
    }
    return t;
}


std::string axis_label_text(double value, double step) { return fixed_text(value, step > 0 ? step_decimals(step) : 0); }

std::vector<TrackText> dr_axis_texts(const DrSceneBox& box, bool depth) {
    std::vector<TrackText> out;
    const double h = dr_label_height;
    const double floor_z = box.flat ? 0.0 : -box.vertical_scale;
    const double bottom = box.scene_y(box.latitude_min), left = box.scene_x(box.longitude_min);
    const AxisTicks lon = nice_axis_ticks(box.longitude_min, box.longitude_max);
    for (const double v : lon.values) {
        std::string s = axis_label_text(v, lon.step);
        const double w = track_text_width(s, h);
        out.push_back({std::move(s), box.scene_x(v) - w / 2, bottom - edge_gap - h, floor_z, h, false, label_white});
    }
    const AxisTicks lat = nice_axis_ticks(box.latitude_min, box.latitude_max);
    for (const double v : lat.values) {
        std::string s = axis_label_text(v, lat.step);
        const double w = track_text_width(s, h);
        out.push_back({std::move(s), left - edge_gap - w, box.scene_y(v) - h / 2, floor_z, h, false, label_white});
    }
    if (box.flat) return out;
    const AxisTicks z = nice_axis_ticks(box.height_min, box.height_max);
    for (const double v : z.values) {
        // A depth is written as metres down: the labels grow toward the floor.
        std::string s = axis_label_text(depth ? -v : v, z.step);
        const double w = track_text_width(s, h);
        out.push_back({std::move(s), left - edge_gap - w, bottom, box.scene_z(v) - h / 2, h, true, label_white});
    }
    return out;
}

std::vector<TrackText> dr_graph_texts(const DrErrorGraph& g, const DrSpeedPlot& p) {
    std::vector<TrackText> out;
    const double h = dr_label_height;
    if (g.segments > 0) {
        // The means were taken of the values scaled to -1 .. 1; in their own units they are the
        // same fraction of the way between the extremes.
        const SceneBox& b = dr_error_graph_box;
        const auto own = [](double scaled, double lo, double hi) { return lo + (scaled + 1.0) / 2.0 * (hi - lo); };
        out.push_back({"mean " + fixed_text(own(g.bearing_mean, g.bearing_min, g.bearing_max), 1) + " deg",
                       b.x + b.hw + edge_gap, b.y + b.hh * g.bearing_mean - h / 2, 0.0, h, false, {0.f, 1.f, 0.f, 1.f}});
        out.push_back({"mean " + fixed_text(own(g.range_mean, g.range_min, g.range_max), 1) + " m", b.x + b.hw + edge_gap,
                       b.y + b.hh * g.range_mean - h / 2, 0.0, h, false, {0.8f, 0.2f, 0.3f, 1.f}});
    }
    if (p.dr_speed_plot_count > 0) {
        const SceneBox& b = dr_speed_plot_box;
        const double y = b.y - b.hh - edge_gap - h;
        out.push_back({"mean VeDBA " + fixed_text(p.vedba_mean, 3) + " g", b.x - b.hw, y, 0.0, h, false, label_white});
        out.push_back({"mean speed " + fixed_text(p.speed_mean, 2), b.x - b.hw, y - 1.5 * h, 0.0, h, false, label_white});
    }
    return out;
}

void add_point_text(std::vector<TrackText>& out, std::span<const double> points, std::size_t point, std::string text,
                    const std::array<float, 4>& colour) {
    if (3 * point + 2 >= points.size()) return;
    const double* p = points.data() + 3 * point;
    out.push_back({std::move(text), p[0] + 0.02, p[1] + 0.02, p[2], dr_label_height, false, colour});
}

}  // namespace vekt
