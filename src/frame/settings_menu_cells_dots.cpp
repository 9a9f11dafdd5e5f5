#include "frame/settings_menu_cells_dots.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
constexpr KindSet dots = kinds_of({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::RotationCorrection});
constexpr KindSet xy_xyz = kinds_of({VisKind::DotPlot2d, VisKind::DotPlot3d});
constexpr KindSet xyz = kinds_of({VisKind::DotPlot3d});

bool options(const MenuContext& c) { return c.options_page; }
bool options_tracking(const MenuContext& c) { return c.options_page && c.slot != nullptr && c.slot->tracking; }
bool clustering_options(const MenuContext& c) { return options(c) && c.slot != nullptr && c.slot->clustering_on; }
bool clustering_options_tracking(const MenuContext& c) { return clustering_options(c) && c.slot->tracking; }
bool subtracting_options(const MenuContext& c) { return options(c) && c.slot != nullptr && c.slot->subtract_smoothed_acc; }
bool quadrants_shown(const MenuContext& c) { return options(c) && !clustering_options_tracking(c); }
bool kmeans_options(const MenuContext& c) { return clustering_options_tracking(c) && c.slot->cluster_mode < 2; }
bool kmeans_stats_shown(const MenuContext& c) { return kmeans_options(c) && c.cluster_stats; }

// The y cell (kind 1: one or two dimensions), the copy-limits cell and the marked-event cell are
// rows shared with the histogram and the dead-reckoned track (their tables name the dot kinds).
// Two cells share each of the positions (3, 16) .. (3, 18): the loop axes while clustering is on
// and the slot tracks, the quadrants otherwise; never both, so a press has one action.
constexpr MenuCell dot_cells[] = {
    {"which_3d_channel_col_selected_ready", 2, 3, h, h, dots, options_tracking, "C", "Colour by channel, or one colour"},
    {"which_3d_full_colour_selected_ready", 2, 5, h, h, xy_xyz, options_tracking, "FC", "Lock the colour range to the user's limits"},
    {"which_3d_AR_selected_ready", 2, 6, h, h, xy_xyz, options_tracking, "AR",
     "Scale: fixed half scale, data limits, user limits"},
    {"which_3d_dyn_colour_selected_ready", 2, 7, h, h, xy_xyz, options_tracking, "DC", "Colours from the current colour map"},
    {"which_3d_show_white_line_position_ready", 2, 10, h, h, xy_xyz, options, "WL", "Count the points before the left white line"},
    {"which_3d_xyzplot_radius_ready", 2, 11, h, h, xyz, options_tracking, "R", "Polar radius from the z channel"},
    {"which_3d_kmeans_cluster_ready", 2, 13, h, h, xyz, options_tracking, "K",
     "With the reset cell held: clustering on or off (Ctrl: random nodes, nodes by hand, density)"},
    {"which_3d_pitch_correct_rotate_ready", 2, 15, h, h, xyz, options, "P", "Turn the points by the smoothed pitch"},
    {"which_3d_cluster_honing", 3, 3, h, h, xyz, kmeans_options, "RH", "Realtime cluster honing: every pass drawn"},
    {"which_3d_highlight_clusters", 3, 4, h, h, xyz, options_tracking, "H", "Show one cluster (wheel: which)"},
    {"which_3d_convert_clusters_to_marked_events", 3, 5, h, h, xyz, options_tracking, "ME",
     "Ctrl: clusters into marked events, or back to the earlier marks; the consecutive histogram (wheel: cluster, Ctrl: value)"},
    {"which_3d_export_cluster_stats", 3, 6, h, h, xyz, kmeans_stats_shown, "NS", "Export the k-means node statistics"},
    {"which_3d_kmeans_negate_sphere_distant_loops_sd_axis1", 3, 16, h, h, xyz, clustering_options_tracking, "Lx",
     "With the reset cell held: x in the loop distances"},
    {"which_3d_kmeans_quads_XY_ready", 3, 16, h, h, xyz, quadrants_shown, "XY", "Quadrants in the XY plane"},
    {"which_3d_kmeans_negate_sphere_distant_loops_sd_axis2", 3, 17, h, h, xyz, clustering_options_tracking, "Ly",
     "With the reset cell held: y in the loop distances"},
    {"which_3d_kmeans_quads_XZ_ready", 3, 17, h, h, xyz, quadrants_shown, "XZ", "Quadrants in the XZ plane"},
    {"which_3d_kmeans_negate_sphere_distant_loops_sd_axis3", 3, 18, h, h, xyz, clustering_options_tracking, "Lz",
     "With the reset cell held: z in the loop distances"},
    {"which_3d_kmeans_quads_YZ_ready", 3, 18, h, h, xyz, quadrants_shown, "YZ", "Quadrants in the YZ plane"},
    // The smoothed (static) acceleration taken off the acceleration axes; while it is, the force
    // columns of the points' file and the depth-rate weighting.
    {"which_3d_3d_plot_subtract_second_smoothed_acc", 4, 0, h, h, xyz, options, "-G",
     "Subtract the smoothed acceleration (wheel: its window)"},
    {"which_3d_3d_plot_subtract_second_mass_acc", 4, 1, h, h, xyz, subtracting_options, "F",
     "Force columns in the points' file (wheel: mass)"},
    {"which_3d_3d_plot_subtract_second_pitch_acc", 4, 2, h, h, xyz, subtracting_options, "DW",
     "Weight by the depth rate (wheel Ctrl: depth window, Shift: pitch window)"},
    // Below the column of cells every kind has.
    {"which_3d_mouse_export_3d_point_ready", 0, 19, h, h, kinds_of({VisKind::DotPlot3d, VisKind::RotationCorrection}), nullptr, "E",
     "Export the points of this plot"},
};

}  // namespace

std::span<const MenuCell> settings_menu_dot_cells() { return dot_cells; }

}  // namespace vekt
