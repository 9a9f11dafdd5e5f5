#pragma once
// The GPS scene of a visualisation slot (kind 9).
namespace vekt {

struct Workbench;

// The builder of kind 9: the fixes of the GPS window as scene points.
void create_gps_graph_arrays_new_vis(Workbench& wb, int v);

}  // namespace vekt
