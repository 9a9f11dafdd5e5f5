#pragma once
// The magnetometer sphere of a dot plot whose axes are the magnetometer's (key M makes one): its
// overlay (reference sphere, corrected cloud, synthetic sphere, captured points) built with the
// slot, and rebuilt in every such slot when the tools change.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds the overlay of slot v (a kind-2 slot of magnetometer axes); clears it for any other slot.
void build_mag_scene(Workbench& wb, int v);
// Rebuilds the overlay of every slot that shows the magnetometer sphere.
void refresh_mag_scenes(Workbench& wb);
// Key M: a kind-2 slot of the magnetometer axes (with Ctrl the unsmoothed ones), engaged and
// built; refused with the limit's message when no slot is free.
void create_magnetometry_sphere(Workbench& wb, bool ctrl);

// The magnetometer sphere's menu cell: a left press shows or hides the reference sphere; the
// wheel steps its radius (0.1 .. 5 units).
std::span<const MenuActionRow> settings_menu_mag_actions();
double reference_sphere_radius_of(Workbench& wb, int slot);
void set_reference_sphere_radius(Workbench& wb, int slot, double r);
void mag_scenes_changed(Workbench& wb, int slot);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> mag_scene_wheel_rows();

}  // namespace vekt
