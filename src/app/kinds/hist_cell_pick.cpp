#include "app/kinds/hist_cell_pick.h"

#include <cmath>
#include <cstddef>

#include "app/common/workbench.h"
#include "vis/hist_1d2d.h"
#include "vis/vis_slots.h"

namespace vekt {

namespace {

// The engaged slot when it is a 2D histogram in cell selection and the keys held pick cells
// (Alt alone, Alt + Ctrl, Alt + Shift), else -1.
int picking_slot(const Workbench& wb, const Modifiers& m) {
    const std::int32_t e = wb.vis.which_3d_engaged;
    if (e < 1 || e > wb.vis.myVizCreated) return -1;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(e - 1)];
    if (z.kind != VisKind::Histogram || !z.hist_is_2d || !z.hist_data_selection || z.hist_selection_kind != 2) return -1;
    if (!m.alt || (m.ctrl && m.shift)) return -1;
    return e - 1;
}

// The cell under the pointer: column from the left, row from the top; outside the grid when
// either lies outside 0 .. bins - 1.
struct CellAt {
    int column = -1, row = -1;
    bool inside = false;
};
CellAt cell_at(const Visualisation& z, const PointerInput& in) {
    CellAt c;
    const double u = static_cast<double>(z.size) * (in.H / 3);
    if (!(u > 0) || z.bins_x < 1 || z.bins_y < 1) return c;
    const double dx = in.px - z.screen_x, dy = in.py - z.screen_y;
    const double span = 2 * hist_grid_half;
    const double fc = std::floor((dx / u + hist_grid_half) / span * z.bins_x);
    const double fr = std::floor((dy / u + hist_grid_half) / span * z.bins_y);
    c.inside = fc >= 0 && fc < z.bins_x && fr >= 0 && fr < z.bins_y;
    if (c.inside) {
        c.column = static_cast<int>(fc);
        c.row = static_cast<int>(fr);
    }
    return c;
}

// The hovered cell's height from the slot's last build (row from the bottom).
void hover(Workbench& wb, int v, const CellAt& c) {
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    z.hist_hover_on = false;
    if (!c.inside) return;
    const HistGrid& g = wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist.grid;
    const int b = z.bins_y - c.row - 1;
    if (g.bins_x != z.bins_x || g.rows != z.bins_y) return;  // bins changed since the build
    const std::size_t k = static_cast<std::size_t>(b) * static_cast<std::size_t>(z.bins_x) + static_cast<std::size_t>(c.column);
    if (k >= g.heights.size()) return;
    z.hist_hover_count = static_cast<float>(g.heights[k]);
    z.hover_bin_x = c.column;
    z.hover_bin_y = b;
    z.hist_hover_on = true;
}

// The left button selects the cell, the right one clears it. A cell past the selection's 90,000
// (more than 300 x 300 bins) cannot be held and is left alone.
void paint(Visualisation& z, const CellAt& c, bool select) {
    z.hist_paint_on = false;
    if (!c.inside) return;
    const std::int64_t k = static_cast<std::int64_t>(c.row) * z.bins_x + c.column;
    if (k >= hist_selection_cells) return;
    z.hist_paint_col = c.column;
    z.hist_paint_row = c.row;
    z.hist_paint_on = true;
    auto& cells = z.hist_selected_cells;
    if (cells.size() < static_cast<std::size_t>(hist_selection_cells)) {
        if (!select) {
            if (static_cast<std::size_t>(k) < cells.size()) cells[static_cast<std::size_t>(k)] = 0;
            return;
        }
        cells.resize(static_cast<std::size_t>(hist_selection_cells), 0);
    }
    cells[static_cast<std::size_t>(k)] = select ? 1 : 0;
}

void request_frame(Workbench& wb) {
    wb.requests.opengl_state_change = true;
    wb.vis.mouse_move = true;
}

}  // namespace

bool hist_cell_pick_move(Workbench& wb, const PointerInput& in) {
    const int v = picking_slot(wb, in.mods);
    if (v < 0) {
        // Keys let go or the selection switched off: nothing stays shown as hovered.
        const std::int32_t e = wb.vis.which_3d_engaged;
        if (e >= 1 && e <= wb.vis.myVizCreated) {
            Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(e - 1)];
            if (z.hist_hover_on) request_frame(wb);
            z.hist_hover_on = false;
            z.hist_paint_on = false;
        }
        return false;
    }
    calculate_xy_object_position(wb.vis, in.W, in.H);
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const CellAt c = cell_at(z, in);
    if (!in.left && !in.right)
        hover(wb, v, c);
    else
        paint(z, c, in.left);
    request_frame(wb);
    return true;
}

bool hist_cell_pick_press(Workbench& wb, const PointerInput& in, PressButton button) {
    if (button != PressButton::Left && button != PressButton::Right) return false;
    const int v = picking_slot(wb, in.mods);
    if (v < 0) return false;
    calculate_xy_object_position(wb.vis, in.W, in.H);
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    z.hist_hover_on = false;
    paint(z, cell_at(z, in), button == PressButton::Left);
    request_frame(wb);
    return true;
}

}  // namespace vekt
