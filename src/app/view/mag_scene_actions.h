#pragma once
// The magnetometer sphere of a dot plot whose axes are the magnetometer's (key M makes one): its
// overlay (reference sphere, corrected cloud, synthetic sphere, captured points) built with the
// slot, and rebuilt in every such slot when the tools change.
namespace vekt {

struct Workbench;

// Builds the overlay of slot v (a kind-2 slot of magnetometer axes); clears it for any other slot.
void build_mag_scene(Workbench& wb, int v);
// Rebuilds the overlay of every slot that shows the magnetometer sphere.
void refresh_mag_scenes(Workbench& wb);
// Key M: a kind-2 slot of the magnetometer axes (with Ctrl the unsmoothed ones), engaged and
// built; refused with the limit's message when no slot is free.
void create_magnetometry_sphere(Workbench& wb, bool ctrl);

}  // namespace vekt
