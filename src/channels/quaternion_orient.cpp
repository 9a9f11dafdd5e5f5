/*
 * Turns an orientation matrix part of the way toward a target, and measures the rotation between
 * two orientations, optionally snapping it to quarter turns. Both jobs convert matrices to
 * quaternions, work there and convert back, leaving the intermediate quaternions in the caller's
 * arguments. Nothing is kept between calls.
 */
#include "channels/quaternion_orient.h"

#include <cmath>
#include <numbers>

namespace vekt {

void quat_rotate_to_ortho(double yaw, double pitch, double roll, const Mat4& source, Quat& source1x4, Quat& destination1x4,
                          Quat& slerp1x4, Mat4& slerp, float t) {
    quat_1x4_from_yaw_pitch_roll(yaw, pitch, roll, destination1x4);
    quat_rotate_to_ortho_quat(source, source1x4, destination1x4, slerp1x4, slerp, t);
}

// At t = 0 the result is the source rotation, at t = 1 the destination. source is read in full
// before slerp is written, so both may be the same matrix.
void quat_rotate_to_ortho_quat(const Mat4& source, Quat& source1x4, const Quat& destination, Quat& slerp1x4, Mat4& slerp,
                               float t) {
    quat_get1x4(source, source1x4);
    quat_slerp_1x4(source1x4, destination, slerp1x4, t);
    quat_4x4_from_1x4(slerp1x4, slerp);
}

namespace {

// Snapping rules in their order, open bounds as listed.
float snap(float a, bool& changed) {
    struct Band {
        float lo, hi, to;
    };
    static constexpr Band bands[] = {{80, 100, 90},     {170, 190, 180},   {260, 280, 270},
                                     {-100, -80, -90},  {-190, -170, -180}, {-280, -260, -270}};
    // The flag reports that a band matched, not that the value moved: 0 returns 0 with the flag
    // set. 85 becomes 90, while 80 and 45 come back unchanged with the flag cleared.
    changed = true;
    if (a > bands[0].lo && a < bands[0].hi) return bands[0].to;
    if (a > bands[1].lo && a < bands[1].hi) return bands[1].to;
    if (a > bands[2].lo && a < bands[2].hi) return bands[2].to;
    if (a > 350 || (a >= 0 && a < 10)) return 0;
    for (int k = 3; k < 6; ++k)
        if (a > bands[k].lo && a < bands[k].hi) return bands[k].to;
    if (a < -350 || (a > -10 && a <= 0)) return 0;
    changed = false;
    return a;
}

}  // namespace

void quat_diff(bool alt, const Mat4& q1, Mat4& q2, Quat& q1_1x4, Quat& q2_1x4, Quat& quatdiff1x4, Mat4& qdiff, float& roll,
               float& pitch, float& yaw, bool& roll_change, bool& pitch_change, bool& yaw_change, Mat4& orientation,
               Quat& snapped1x4) {
    quat_get1x4(q1, q1_1x4);
    quat_get1x4(q2, q2_1x4);
    // Negating x, y and z inverts a unit quaternion; q1_1x4 is returned to the caller in this
    // conjugated form.
    for (int k = 0; k < 3; ++k) q1_1x4[static_cast<std::size_t>(k)] = -q1_1x4[static_cast<std::size_t>(k)];
    const Quat& a = q1_1x4;
    const Quat& b = q2_1x4;
    Quat d{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
           a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
    if (n > 0) for (float& v : d) v /= n;
    quatdiff1x4 = d;
    quaternion(qdiff, d[0], d[1], d[2], d[3]);
    quat_get_ypr(d, roll, pitch, yaw);
    constexpr float deg = static_cast<float>(180.0 / std::numbers::pi);
    roll *= deg;
    pitch *= deg;
    yaw *= deg;
    roll_change = pitch_change = yaw_change = false;
    // Without alt, q2, orientation and snapped1x4 keep their values and the three flags stay
    // false.
    if (!alt) return;
    roll = snap(roll, roll_change);
    pitch = snap(pitch, pitch_change);
    yaw = snap(yaw, yaw_change);
    constexpr double rad = std::numbers::pi / 180.0;
    // Angles that did not snap enter unchanged: roll 3, pitch 0, yaw 85 becomes 0, 0, 90, while a
    // yaw of 45 would stay 45.
    quat_1x4_from_yaw_pitch_roll(yaw * rad, pitch * rad, roll * rad, snapped1x4);
    quat_4x4_from_1x4(snapped1x4, q2);
    // q2 now holds the snapped difference, so the product puts it back on top of q1. quat_multiply
    // writes its output while still reading its inputs, so orientation must be a separate matrix
    // from q1 and q2, and q2 is copied afterwards.
    quat_multiply(orientation, q1, q2);
    q2 = orientation;
}

}  // namespace vekt
