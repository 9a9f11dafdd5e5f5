/*
 * Builds the option cells of the 1D/2D histogram, with a few rows that other kinds share through
 * wider kind sets. Small predicates read the menu context and decide from the open page, the
 * slot's tracking and its number of dimensions whether a row applies. The table is constant and
 * reaches the menu as a span.
 */
#include "frame/settings_menu_cells_hist.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
constexpr KindSet hist = kinds_of({VisKind::Histogram});
// Cells the dot plots share: the y cell with the XY plot, copy-limits with the XY and XYZ plots.
constexpr KindSet hist_xy = kinds_of({VisKind::DotPlot2d, VisKind::Histogram});
// A shared cell is listed once, here, and not again in the tables of the dot plots or the 3D
// histogram; a second row for one of these kinds at (2, 8) would overlap it.
constexpr KindSet hist_xy_xyz = kinds_of({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Histogram, VisKind::Histogram3d});
// Lock-ranges: the 1D/2D and the 3D histogram.
constexpr KindSet hist_1d_3d = kinds_of({VisKind::Histogram, VisKind::Histogram3d});

bool options_tracking(const MenuContext& c) { return c.options_page && c.slot != nullptr && c.slot->tracking; }
// Does not ask for tracking, so the cumulative curve is offered on a slot that is not tracking
// too.
bool options_1d(const MenuContext& c) { return c.options_page && c.slot != nullptr && !c.slot->hist_is_2d; }
// options_tracking must come first: it rejects a null slot before hist_is_2d is read.
bool options_tracking_1d(const MenuContext& c) { return options_tracking(c) && !c.slot->hist_is_2d; }
// The opposite of options_tracking_1d on a tracking slot. The two keep the export and the convex
// hull, both at (2, 13), from showing together.
bool options_tracking_2d(const MenuContext& c) { return options_tracking(c) && c.slot->hist_is_2d; }
bool options(const MenuContext& c) { return c.options_page; }

// For the histogram, rows 3, 4 and 11 of column 2 belong to the wheel table and row 14 to the
// marked-event cell of the track table, so a new row must avoid those as well as the ones used
// here.
constexpr MenuCell hist_cells[] = {
    {"which_3d_1d2d_hist_log_amp_ready", 0, 1, h, h, hist, nullptr, "Lg",
     "Logarithmic heights (Ctrl: subtract the histogram of equal bins; on a difference: 0..1 or as it is)"},
    {"which_3d_channel_x_selected_ready", 2, 0, h, h, kinds_of({VisKind::Histogram, VisKind::DeviceOrientation}), options_tracking, "X", "Ctrl: swap the x and y channels and bins"},
    {"which_3d_channel_y_selected_ready", 2, 1, h, h, kinds_of({VisKind::DotPlot2d, VisKind::Histogram, VisKind::DeviceOrientation}), options_tracking, "Y", "One or two dimensions"},
    {"which_3d_1d2d_hist_lock_ranges_selected_ready", 2, 6, h, h, hist_1d_3d, options_tracking, "Lk",
     "Lock to ranges: count inside the user's limits"},
    {"which_3d_copy_limits_selected_ready", 2, 8, h, h, hist_xy_xyz, options_tracking, "CL",
     "Copy the data limits into the user's limits"},
    {"which_3d_1d2d_hist_cumu_freq_ready", 2, 7, h, h, hist, options_1d, "CF", "Cumulative frequency curve"},
    {"which_3d_1d2d_export_1d_graph_and_cumu_freq_ready", 2, 13, h, h, hist, options_tracking_1d, "E1",
     "Export the 1D histogram and its cumulative frequency"},
    {"which_3d_1d2d_find_convex_hull_ready", 2, 13, h, h, hist, options_tracking_2d, "CH",
     "Convex hull (Ctrl: export its % data and % hull occupancy)"},
    {"which_3d_1d2d_hist_export_ready", 2, 15, h, h, hist, options, "Ex", "Export the histogram (Ctrl: every histogram)"},
    {"which_3d_1d2d_hist_set_xy_range_selected_ready", 2, 5, h, h, hist, options_tracking, "Rg",
     "Histogram limits: the user's ranges, bins and bin widths typed in"},
    {"which_3d_1d_cut_2d_hist_ready", 2, 16, h, h, hist, options, "1C", "1D cut of the 2D histogram (Alt: export the cut)"},
    {"which_3d_toggle_divide_ready", 2, 10, h, h, hist, options, "Dv",
     "Data selection on or off (1D); the wheel: islands, line division, cells"},
};

}  // namespace

std::span<const MenuCell> settings_menu_hist_cells() { return hist_cells; }

}  // namespace vekt
