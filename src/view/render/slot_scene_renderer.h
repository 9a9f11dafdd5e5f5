#pragma once
// The scene of a visualisation slot as far as the view draws it: its three axes from the slot's
// centre, `size` scene units long, turned by the slot's orientation matrix (column-major, applied
// as the model transform), so the slot shows how it is turned.
#include "view/visualisation.h"

namespace vekt {

// Axis colours: x red, y green, z blue (RGB, 0..1).
inline constexpr float slot_axis_colours[3][3] = {{1.f, 0.25f, 0.25f}, {0.25f, 1.f, 0.25f}, {0.3f, 0.5f, 1.f}};

void draw_slot_axes(const Visualisation& v);

}  // namespace vekt
