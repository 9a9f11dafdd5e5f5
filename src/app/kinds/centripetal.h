#pragma once
// The centripetal track of a visualisation slot (kind 17) and its export.
#include <span>

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// The builder of kind 17: the track over the slot's range (or the white lines).
void create_centripetal_vis(Workbench& wb, int v);
// The centripetal track's comma file for slot v.
void which_3d_centripetal_export(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> centripetal_wheel_rows();

}  // namespace vekt
