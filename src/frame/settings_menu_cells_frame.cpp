/*
 * Lists the frame, axes, cogs and grid cells, which many kinds share, and returns them as a span.
 * The kind set of a row alone decides where it appears, as no row has a condition on the slot or
 * the page.
 */
#include "frame/settings_menu_cells_frame.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell

// The kinds whose scene has the frame (sphere), the axes, and the cogs and grid.
constexpr KindSet framed =
    kinds_of({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::OrientationSphere, VisKind::Histogram3d, VisKind::GpsScene,
              VisKind::PointCompass, VisKind::RotationCorrection, VisKind::DeviceOrientation});
// The framed kinds plus the Dubai plot and the node-to-node graph. The Dubai plot stays out of the
// framed set because its own logarithm cell sits at (0, 1), where the frame cell would be.
constexpr KindSet with_axes =
    kinds_of({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::Dubai, VisKind::OrientationSphere, VisKind::Histogram3d,
              VisKind::GpsScene, VisKind::PointCompass, VisKind::RotationCorrection, VisKind::DeviceOrientation, VisKind::NodeToNode});
// The framed kinds less the orientation sphere, the rotation correction and the device
// orientation.
constexpr KindSet with_cogs =
    kinds_of({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::Histogram3d, VisKind::GpsScene, VisKind::PointCompass});

constexpr MenuCell frame_cells[] = {
    {"which_3d_sphere_ready", 0, 1, h, h, framed, nullptr, "F",
     "Frame: cycle the frame style (right click: hold its values for the wheel)"},
    {"which_3d_vector_ready", 0, 2, h, h, with_axes, nullptr, "X",
     "Show or hide the axes (right click: hold the vectors' values; Ctrl + right click: the axes' values)"},
    {"which_3d_cogs_ready", 0, 3, h, h, with_cogs, nullptr, "G",
     "Show or hide the cogs (right click: hold their values for the wheel)"},
    {"which_3d_quads_ready", 0, 4, h, h, with_cogs, nullptr, "Q",
     "Grid intensity: cycle (right click: hold the frame's values for the wheel)"},
};

}  // namespace

std::span<const MenuCell> settings_menu_frame_cells() { return frame_cells; }

}  // namespace vekt
