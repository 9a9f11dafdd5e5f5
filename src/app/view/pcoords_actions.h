#pragma once
// Parallel coordinates (kind 16) on the workbench: the build from the slot's range and channel
// selections, with its brushes applied.
namespace vekt {

struct Workbench;

// Builds slot v when it shows parallel coordinates: the lines, limits and histograms of its range.
void create_parallel_coords_new_vis(Workbench& wb, int v);

}  // namespace vekt
