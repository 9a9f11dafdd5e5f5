/*
 * Runs the panel in which limits, bins and bin widths of the engaged 1D/2D histogram are typed.
 * The menu cell opens it at the pointer, a press chooses a box, keys build up the typed text, and
 * a commit writes the number into the slot, closes the panel and rebuilds the histogram. The
 * chosen box (1 .. 8, 0 for none) and the position are kept in hist_limits_panel, the text in the
 * interaction state. Drawing, presses, typing and commits do nothing unless panel_slot finds the
 * panel open on a histogram.
 */
#include "app/kinds/hist_limits_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/common/number_typing.h"
#include "controls/number_text.h"
#include "app/common/workbench.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "vis/hist_1d2d.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

constexpr std::size_t typed_limit = 10;

// The engaged slot when it is a 1D/2D histogram with its limits panel open, else -1.
int panel_slot(const Workbench& wb) {
    if (!wb.vis.hist_limits_panel.which_3d_view_1d2d_hist_limits) return -1;
    const int v = wb.vis.which_3d_engaged - 1;
    if (v < 0 || v >= wb.vis.myVizCreated) return -1;
    return wb.vis.myViz[static_cast<std::size_t>(v)].kind == VisKind::Histogram ? v : -1;
}

}  // namespace

bool hist_limits_panel_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || p.mods.ctrl) return false;
    HistLimitsPanel& h = wb.vis.hist_limits_panel;
    h.which_3d_view_1d2d_hist_limits = !h.which_3d_view_1d2d_hist_limits;
    h.which_3d_view_1d2d_hist_limits_box = 0;
    // Positions are in units of a third of the view's height, from its centre, with y upwards; the
    // max keeps a height of 0 from dividing. In a 1600 x 900 view a press at (1100, 450) gives x =
    // 300 / 900 * 3 = 1.0 and y = -0.4, a little below the pointer.
    const double H = std::max(p.H, 1);
    h.which_3d_1d2d_hist_limits_panel_x = ((p.px - p.W / 2) / H) * 3.0;
    h.which_3d_1d2d_hist_limits_panel_y = -((p.py - p.H / 2) / H) * 3.0 - 0.4;
    return true;
}

DrPanelDraw hist_limits_panel_draw(const Workbench& wb) {
    DrPanelDraw d;
    const int v = panel_slot(wb);
    if (v < 0) return d;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const HistLimitsPanel& h = wb.vis.hist_limits_panel;
    d.open = true;
    d.kind = DrPanelKind::HistLimits;
    d.x = h.which_3d_1d2d_hist_limits_panel_x;
    d.y = h.which_3d_1d2d_hist_limits_panel_y;
    d.selected = h.which_3d_view_1d2d_hist_limits_box;
    d.typed = wb.interaction().which_3d_input_string;
    const auto& L = z.hist_limits;
    // The order has to match the box numbers of hist_limits_panel_commit: 1 .. 4 the user's
    // limits, 5 and 6 the bins, 7 and 8 the bin widths.
    d.values = {number_text(L[8], 10), number_text(L[9], 10), number_text(L[10], 10), number_text(L[11], 10), number_text(z.bins_x, 10), number_text(z.bins_y, 10),
                number_text(z.hist_user_bin_width_x, 10), number_text(z.hist_user_bin_width_y, 10)};
    return d;
}

bool hist_limits_panel_press(Workbench& wb, const PointerInput& in, PressButton button) {
    if (button != PressButton::Left || panel_slot(wb) < 0) return false;
    HistLimitsPanel& h = wb.vis.hist_limits_panel;
    const double H = std::max(in.H, 1);
    // The pointer is brought into the units of the panel's position before the boxes are tested.
    const double sx = (in.px - in.W / 2.0) / H * 3.0, sy = (in.H / 2.0 - in.py) / H * 3.0;
    const std::int32_t b = dr_panel_box_at(DrPanelKind::HistLimits, false, h.which_3d_1d2d_hist_limits_panel_x,
                                           h.which_3d_1d2d_hist_limits_panel_y, in.W, in.H, sx, sy);
    // A press beside the boxes is not taken, and the box chosen before stays chosen with its text.
    if (b == 0) return false;
    h.which_3d_view_1d2d_hist_limits_box = b;
    InteractionState& s = wb.interaction();
    s.which_3d_input_string.clear();
    s.which_input_3d_string_neg = false;
    return true;
}

bool hist_limits_panel_box_chosen(const Workbench& wb) {
    return panel_slot(wb) >= 0 && wb.vis.hist_limits_panel.which_3d_view_1d2d_hist_limits_box > 0;
}

void hist_limits_panel_type(Workbench& wb, int key) {
    if (!hist_limits_panel_box_chosen(wb)) return;
    InteractionState& s = wb.interaction();
    std::string& t = s.which_3d_input_string;
    if (!type_number_key(t, key, typed_limit)) return;
    // The sign flag is derived from the text after each accepted key, so the two cannot drift
    // apart.
    s.which_input_3d_string_neg = !t.empty() && t.front() == '-';
    wb.requests.opengl_state_change = true;
}

bool hist_limits_panel_commit(Workbench& wb, double value) {
    const int v = panel_slot(wb);
    HistLimitsPanel& h = wb.vis.hist_limits_panel;
    if (v < 0 || h.which_3d_view_1d2d_hist_limits_box == 0) return false;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    auto& L = z.hist_limits;
    // Infinity and NaN become 0, since neither could be a limit or be turned into a number of
    // bins.
    if (!std::isfinite(value)) value = 0;
    const std::int32_t b = h.which_3d_view_1d2d_hist_limits_box;
    // Limits 0 and 10 with 50 bins give a width of 0.2. The max guards against dividing by 0 bins.
    const auto width = [](double lo, double hi, std::int32_t bins) { return (hi - lo) / std::max(bins, 1); };
    switch (b) {
        case 1:
        case 2:
            // Boxes 1 .. 4 land in L[8] .. L[11]; the width follows from the changed limit.
            L[static_cast<std::size_t>(8 + b - 1)] = value;
            z.hist_user_bin_width_x = width(L[8], L[9], z.bins_x);
            break;
        case 3:
        case 4:
            L[static_cast<std::size_t>(8 + b - 1)] = value;
            z.hist_user_bin_width_y = width(L[10], L[11], z.bins_y);
            break;
        // The value is bounded before the cast, because turning a double too large for the integer
        // type is undefined.
        case 5: z.bins_x = clamp_hist_bins(static_cast<std::int64_t>(std::clamp(value, -1e9, 1e9))); break;
        case 6: z.bins_y = clamp_hist_bins(static_cast<std::int64_t>(std::clamp(value, -1e9, 1e9))); break;
        case 7:
        case 8: {
            if (value < 0) {
                wb.prompts().message("A bin width cannot be below 0.", "Histogram limits");
                // The panel stays open with its box and text, so the number can be corrected.
                return true;
            }
            // A width of 0 is taken as 1. The lower limit stays and the upper one moves: from 5,
            // 20 bins of 0.5 end at 15.
            const double w = value == 0 ? 1.0 : value;
            if (b == 7) {
                z.hist_user_bin_width_x = w;
                L[9] = L[8] + z.bins_x * w;
            } else {
                z.hist_user_bin_width_y = w;
                L[11] = L[10] + z.bins_y * w;
            }
            break;
        }
        default: return false;
    }
    z.hist_user_range_initialised = true;
    h.which_3d_view_1d2d_hist_limits = false;
    h.which_3d_view_1d2d_hist_limits_box = 0;
    InteractionState& s = wb.interaction();
    s.which_3d_input_string.clear();
    s.which_input_3d_string_neg = false;
    // The rebuild comes last, so it reads the values just stored.
    create_1d2d_hist_new_vis(wb, v);
    wb.requests.opengl_state_change = true;
    return true;
}

// Resets position and chosen box along with the open flag; the typed text is kept elsewhere and is
// not touched.
void close_hist_limits_panel(Workbench& wb) { wb.vis.hist_limits_panel = {}; }

}  // namespace vekt
