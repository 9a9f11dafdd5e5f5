#pragma once
// Parallel coordinates (kind 16) on the workbench: the build from the slot's range and channel
// selections with its brushes applied, the marked events the brushes write or propose, and what
// the settings-menu cells, the wheel rows and a drag along an axis do.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds slot v when it shows parallel coordinates: the lines, limits and histograms of its range,
// then the brushes applied (highlights, and the marks they write or propose).
void create_parallel_coords_new_vis(Workbench& wb, int v);

// The brushes of slot v applied to its last build: the highlighted lines and brushed histograms;
// with "mark events" the passing samples of the range become marked events (and every other
// slot with data is rebuilt over the visible window), with the filter the proposals are
// recomputed and shown on the traces.
void parallel_coordinates_intensity_adjust(Workbench& wb, int v);

// Every brush of slot v opened to the whole axis (-1 .. 1), then the lines rebuilt.
void parallel_coordinates_reset_manual_limits(Workbench& wb, int v);

std::span<const MenuActionRow> settings_menu_pcoords_actions();

// Wheel rows.
bool pcoords_marking(Workbench& wb, int v);
bool pcoords_filtering(Workbench& wb, int v);
bool pcoords_channels_row(Workbench& wb, int v);
void pcoords_rebuild(Workbench& wb, int v);

// A left press without modifiers on an axis of the engaged parallel-coordinates slot starts a
// brush there (true: the press is the brush's, no turn of the slot follows); each move with the
// button held sets that axis's brush between the press and the pointer; the release ends it.
bool pcoords_drag_press(Workbench& wb, const PointerInput& in);
bool pcoords_drag_move(Workbench& wb, const PointerInput& in);
void pcoords_drag_release(Workbench& wb);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> pcoords_wheel_rows();

}  // namespace vekt
