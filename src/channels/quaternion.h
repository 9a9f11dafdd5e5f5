#pragma once
// The small quaternion and rotation-matrix toolkit used by the orientation channels, the rotation
// correction of the sensor axes and the 3D scenes.
//
// Conventions: a quaternion is four floats in the order x, y, z, w. A matrix is 16 floats in
// column-major order (row r, column c at index 4c + r); the rotation sits in the nine entries
// 0, 1, 2, 4, 5, 6, 8, 9, 10 (the "3x3 part"), a full matrix has entry 15 = 1 and the others 0.
// A direction-cosine matrix is nine floats, row-major (M[r][c] at 3r + c). Angles in radians.
#include <array>

namespace vekt {

using Quat = std::array<float, 4>;
using Mat4 = std::array<float, 16>;
using Vec3f = std::array<float, 3>;

inline constexpr Mat4 identity_mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// 3x3 part of m = the rotation of the quaternion (not normalised); other entries unchanged.
void quaternion(Mat4& m, float x, float y, float z, float w);
// Copies the 3x3 part.
void quatcopy(Mat4& dst, const Mat4& src);
// 3x3 part of dest = left x right with the entries read row-major (dest[4r + c]).
void quatnext(Mat4& dest, const Mat4& left, const Mat4& right);
// out = q1 x q2 as column-major matrices on the 3x3 part; the translation and projection entries
// are cleared and entry 15 = 1. `out` may alias neither input.
void quat_multiply(Mat4& out, const Mat4& q1, const Mat4& q2);
void quat1x4(Quat& q, float a, float b, float c, float d);
// Quaternion of the 3x3 part (the rotation must be proper).
void quat_get1x4(const Mat4& m, Quat& q);
// Full matrix of q normalised.
void quat_4x4_from_1x4(const Quat& q, Mat4& m);
void quat_1x4_from_yaw_pitch_roll(double yaw, double pitch, double roll, Quat& q);
// Spherical interpolation, t in 0..1; no sign flip toward the shorter arc.
void quat_slerp_1x4(const Quat& start, const Quat& stop, Quat& dest, float t);
void rotate_point_by_quat(const Quat& q, const Vec3f& in, Vec3f& out);
void _1x3_cross(const Vec3f& a, const Vec3f& b, Vec3f& r);
void _1x3_norm(Vec3f& e);

// Quaternion of a direction-cosine matrix.
Quat dcm2quat(const std::array<float, 9>& dcm);

// Roll, pitch and yaw (radians) of a quaternion; pitch saturates at +-pi/2.
void quat_get_ypr(const Quat& q, float& roll, float& pitch, float& yaw);

}  // namespace vekt
