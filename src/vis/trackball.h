#pragma once
// The trackball of a rotation drag: the pointer is placed on a sphere of radius r pixels around
// the slot's centre, and the rotation between the press point and the current point turns the
// slot. Degenerate inputs give a defined answer instead of NaNs: a radius of 0, a pointer exactly
// on the rim (rounding may take 1 - x^2 - y^2 below 0), equal points (no axis: no turn) and
// opposite points (any axis across them: a half turn).
#include "channels/quaternion.h"

namespace vekt {

// Point on the trackball for a pointer (dx, dy) pixels from the centre (y up): inside the circle
// (dx/r, dy/r, sqrt(1 - ...)), outside it (dx/d, dy/d, 0) with d the distance; the pole (0, 0, 1)
// for a radius of 0 or below or a pointer on the centre.
Vec3f trackball_point(double dx, double dy, double r);

// The rotation from unit point a to unit point b as a quaternion (x, y, z, w), unit length.
Quat trackball_rotation(const Vec3f& a, const Vec3f& b);

}  // namespace vekt
