#pragma once
// The small quaternion toolkit the orientation channels use. A quaternion is four floats in the
// order x, y, z, w; a direction-cosine matrix is nine floats, row-major (M[r][c] at 3r + c).
#include <array>

namespace vekt {

using Quat = std::array<float, 4>;

// Quaternion of a direction-cosine matrix.
Quat dcm2quat(const std::array<float, 9>& dcm);

// Roll, pitch and yaw (radians) of a quaternion; pitch saturates at +-pi/2.
void quat_get_ypr(const Quat& q, float& roll, float& pitch, float& yaw);

}  // namespace vekt
