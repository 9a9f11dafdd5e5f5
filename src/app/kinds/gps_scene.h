#pragma once
// The GPS scene of a visualisation slot (kind 9).
#include <span>

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// The builder of kind 9: the fixes of the GPS window as scene points.
void create_gps_graph_arrays_new_vis(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> gps_scene_wheel_rows();

}  // namespace vekt
