#pragma once
// Texts of the view's data files: the points of an XYZ plot and the sequences of a node-to-node
// graph. Comma separated, rows ended by CR LF, numbers in the C locale.
#include <cstdint>
#include <span>
#include <string>

#include "vis/node_graph.h"

namespace vekt {

// The columns of the XYZ plot's point file. Without `subtract` each row is the point's scene
// x, y, z divided by `sphere_size`. With it each row holds the unsmoothed axis values, their
// differences from the smoothed acceleration at the point's sample, with `force` the differences
// times `mass` x 9.81 and, with `depth`, the depth,
// the depth-difference value d, d / sin(pitch), the pitch (degrees) and the differences times d;
// every value followed by ",". Per-point spans hold one entry per point (missing entries are 0).
struct DotPointsColumns {
    std::span<const double> xyz;  // scene coordinates, 3 per point
    double sphere_size = 1.0;
    bool subtract = false;
    bool force = false;
    double mass = 0.1;
    bool depth = false;
    std::span<const double> raw_x, raw_y, raw_z;
    std::span<const double> smooth_x, smooth_y, smooth_z;
    std::span<const double> depth_m, depth_diff, pitch_deg;
};
std::string dot_points_export_text(const DotPointsColumns& c);

// "Total number of sequences, " S, every sequence as triplets (node, samples, variability) of all
// its entries but the last, then the distinct sequences each opened by "New sequence" with the
// sequences of that kind in their order.
std::string node_pattern_export_text(const NodeGraph& g);

}  // namespace vekt
