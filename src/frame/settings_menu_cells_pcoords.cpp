/*
 * Defines the cells of parallel coordinates as one constant table and exposes it as a span. The
 * brush, histogram and event cells stand in column 0 without a condition; the number of axes waits
 * for the options page.
 */
#include "frame/settings_menu_cells_pcoords.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
constexpr KindSet pcoords = kinds_of({VisKind::ParallelCoordinates});

bool options(const MenuContext& c) { return c.options_page; }

// Rows 1 to 4 of column 0 are the frame cells' positions in other kinds. They are free here
// because no kind set of the frame table includes parallel coordinates.
constexpr MenuCell pcoords_cells[] = {
    {"which_3d_parallel_coords_opacity_ready", 0, 1, h, h, pcoords, nullptr, "Rb", "Open every brush to the whole axis"},
    {"which_3d_parallel_coords_histograms_ready", 0, 2, h, h, pcoords, nullptr, "Hi", "Show the histogram of each axis"},
    {"which_3d_parallel_coords_all_data_ready", 0, 3, h, h, pcoords, nullptr, "Al",
     "Draw every sample (else about 10,000 lines)"},
    {"which_3d_parallel_coords_mark_events_ready", 0, 4, h, h, pcoords, nullptr, "ME",
     "Mark the brushed samples as events (wheel: the value)"},
    {"which_3d_parallel_coords_filter_by_mark_events_ready", 0, 5, h, h, pcoords, nullptr, "Fi",
     "Draw only one marked event; press again to keep the brushed proposals (wheel: event; Ctrl: proposed value)"},
    {"which_3d_parallel_coords_num_channels", 2, 0, h, h, pcoords, options, "Ax",
     "Number of axes (wheel while the reset cell is held)"},
};

}  // namespace

std::span<const MenuCell> settings_menu_pcoords_cells() { return pcoords_cells; }

}  // namespace vekt
