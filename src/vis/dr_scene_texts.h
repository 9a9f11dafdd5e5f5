#pragma once
// The labels of a dead-reckoned track's scene, in the slot's scene units: the longitude, latitude
// and height values along the edges of the square the track was mapped into, the means of the
// error graph and the speed plot, and texts standing at track points (bookmark categories,
// turning points).
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "controls/number_text.h"
#include "frame/track_scene_draw.h"
#include "vis/dr_scene_layers.h"
#include "vis/track_scene.h"

namespace vekt {

// The values an axis over [lo, hi] is labelled at: the multiples of the largest step of 1, 2 or 5
// times a power of ten of which at least two lie in the range. That gives two to four labels,
// except for a range such as 6 .. 14 where no such step does: the step below (2) then gives five.
// A range without extent (or not finite) has no labels.
struct AxisTicks {
    double step = 0;
    std::vector<double> values;
};
AxisTicks nice_axis_ticks(double lo, double hi);

// A value with as many decimals as the step shows ("0.002" for a step of 0.002, "20" for 20).
std::string axis_label_text(double value, double step);

inline constexpr double dr_label_height = 0.08;  // scene units

// The longitude labels below the square, the latitude labels left of it and, for a track with
// heights, the height labels standing at its front left corner. Depth heights (`depth`) are
// labelled as depths, growing downward.
std::vector<TrackText> dr_axis_texts(const DrSceneBox& box, bool depth);

// The means of the error graph's bearing corrections (degrees) and range errors (metres) beside
// its box at their heights, and of the speed plot's VeDBA and GPS speed under its box.
std::vector<TrackText> dr_graph_texts(const DrErrorGraph& error_graph, const DrSpeedPlot& speed_plot);

// A text standing just above and right of scene point `point` (x, y, z per point in `points`);
// nothing when the point is not held.
void add_point_text(std::vector<TrackText>& out, std::span<const double> points, std::size_t point, std::string text,
                    const std::array<float, 4>& colour);

}  // namespace vekt
