/*
 * Holds the cells of the 3D histogram, the ball, the Dubai plot and the orientation sphere in one
 * constant table, handed out as a span. The kind set picks the group, then the predicates narrow
 * it by options page and tracking.
 */
#include "frame/settings_menu_cells_spheres.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
// One kind in each set, which lets groups reuse a position: (2, 3) is the bins cell of the 3D
// histogram and the colour cell of the orientation sphere.
constexpr KindSet hist3d = kinds_of({VisKind::Histogram3d}), ball = kinds_of({VisKind::Ball}), dubai = kinds_of({VisKind::Dubai}),
                  osphere = kinds_of({VisKind::OrientationSphere});

bool options(const MenuContext& c) { return c.options_page; }
// Used alone by the Dubai logarithm cell, which therefore needs a tracking slot but not the
// options page.
bool tracking(const MenuContext& c) { return c.slot != nullptr && c.slot->tracking; }
bool options_tracking(const MenuContext& c) { return options(c) && tracking(c); }

// The shared tables add to these rows: for the 3D histogram, the frame cells take rows 1 to 4 of
// column 0, and lock-ranges, copy-limits and the marked-event cell take rows 6, 8 and 14 of column
// 2.
constexpr MenuCell sphere_cells[] = {
    // 3D histogram.
    {"which_3d_3dhist_alt_view_ready", 0, 5, h, h, hist3d, nullptr, "Av", "Alternative view of the cells"},
    {"which_3d_3d_hist_bins_selected_ready", 2, 3, h, h, hist3d, options_tracking, "Bn", "Bins per axis (wheel)"},
    {"which_3d_export_3dhist_ready", 2, 10, h, h, hist3d, options, "Ex", "Export the 3D histogram"},
    // Ball.
    {"which_3d_ball_height_adjust_ready", 2, 2, h, h, ball, options, "Hm", "Height modulation, percent (wheel)"},
    {"which_3d_height_selected_ready", 2, 6, h, h, ball, options_tracking, "Hr",
     "Height range from the user's limits or the data's"},
    // Dubai plot.
    {"which_3d_dubai_logarithmic_ready", 0, 1, h, h, dubai, tracking, "Lg", "Patches raised by the logarithm of their count"},
    {"which_3d_dubai_spike_intensity_blocks_ready", 0, 3, h, h, dubai, nullptr, "Sb", "Spike blocks, 1 to 5"},
    {"which_3d_dubai_resolution_ready", 0, 5, h, h, dubai, nullptr, "Rs",
     "Tile the sphere again (wheel: tiling resolution)"},
    {"which_3d_dubai_height_select_ready", 2, 1, h, h, dubai, options, "Ht", "Quantity that raises the patches (wheel)"},
    {"which_3d_dubai_marked_events_ready", 2, 4, h, h, dubai, options_tracking, "ME", "Only samples with a marked event"},
    // Orientation sphere.
    {"which_3d_osphere_colour_by_ready", 2, 3, h, h, osphere, options_tracking, "Cc", "Colour by channel or one colour"},
    {"which_3d_osphere_zero_pitch_ready", 2, 7, h, h, osphere, options_tracking, "Zp", "Pitch ignored (zero pitch)"},
    {"which_3d_osphere_time_rad_ready", 2, 8, h, h, osphere, options_tracking, "Sp", "Radius grows with time (spiral)"},
};

}  // namespace

std::span<const MenuCell> settings_menu_sphere_cells() { return sphere_cells; }

}  // namespace vekt
