#pragma once
// Cells drawn over the traces (the bar, the corner row, the in-view panels, the settings menus,
// the split navigator, the track panel) are laid out in scene units, which shrink with the view:
// a caption 0.035 units high is 6 pixels on a 1366 x 768 screen. Each such group is laid out in
// its own layout units and drawn through a `CellFrame`, which grows the group about a fixed
// anchor until its smallest text stands `readable_text_pixels` high. A group that would then
// leave the view grows less across than up: its glyphs narrow with it (`kx` below `ky`), so a
// caption still fits its cell. The hover test maps the pointer back through the same frame, so
// the drawn cell and the cell under the pointer are always one.
#include <algorithm>

#include "frame/stroke_text.h"

namespace vekt {

// How much a group whose smallest text is `text_height` scene units must grow on a view
// `view_height_px` high for that text to stand readable (never below 1).
inline double cell_scale(double text_height, int view_height_px) {
    return std::max(1.0, readable_text_pixels * 3.0 / (text_height * std::max(view_height_px, 1)));
}

// Layout units to scene units: the anchor (ax, ay) stays put, the rest grows by kx across and
// ky up. `to_layout` undoes it for the pointer.
struct CellFrame {
    double ax = 0, ay = 0, kx = 1, ky = 1;
    double x(double lx) const { return ax + kx * (lx - ax); }
    double y(double ly) const { return ay + ky * (ly - ay); }
    double lx(double sx) const { return ax + (sx - ax) / kx; }
    double ly(double sy) const { return ay + (sy - ay) / ky; }
};

}  // namespace vekt
