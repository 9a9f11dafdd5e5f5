#pragma once
// Orientation steps of the 3D scenes built on the quaternion toolkit: turning a matrix toward
// given angles by spherical interpolation, and the difference between two orientations with the
// optional snapping of each angle to the nearest quarter turn.
#include "channels/quaternion.h"

namespace vekt {

// destination1x4 = quaternion of (yaw, pitch, roll); source1x4 = quaternion of `source`;
// slerp1x4 = the interpolation at t; slerp = its full matrix.
void quat_rotate_to_ortho(double yaw, double pitch, double roll, const Mat4& source, Quat& source1x4, Quat& destination1x4,
                          Quat& slerp1x4, Mat4& slerp, float t);
// The same toward a given destination quaternion.
void quat_rotate_to_ortho_quat(const Mat4& source, Quat& source1x4, const Quat& destination, Quat& slerp1x4, Mat4& slerp,
                               float t);

// Orientation difference of q2 relative to q1: quatdiff1x4 = conj(quat(q1)) * quat(q2),
// normalised, qdiff its matrix, roll/pitch/yaw in degrees. With `alt` each angle within 10
// degrees of a quarter turn is snapped to it (its change flag set); then q2 becomes the snapped
// rotation, `orientation` = q1 x q2 and q2 a copy of it. The snapped quaternion is left in
// `snapped1x4`.
void quat_diff(bool alt, const Mat4& q1, Mat4& q2, Quat& q1_1x4, Quat& q2_1x4, Quat& quatdiff1x4, Mat4& qdiff, float& roll,
               float& pitch, float& yaw, bool& roll_change, bool& pitch_change, bool& yaw_change, Mat4& orientation,
               Quat& snapped1x4);

}  // namespace vekt
