/*
 * Converts rotations between quaternions, matrices and yaw-pitch-roll angles, and combines,
 * interpolates and applies them. The functions share no state; apart from dcm2quat they write
 * through reference parameters, so it matters whether an output may also be an input. A matrix can
 * be turned into a quaternion, interpolated there and turned back. Unit length is restored only
 * where a function divides by the norm; elsewhere the caller must supply it.
 */
#include "channels/quaternion.h"

#include <cmath>

namespace vekt {

// Needs a unit quaternion: at another length the nine entries are no longer a pure rotation.
void quaternion(Mat4& m, float x, float y, float z, float w) {
    m[0] = 1 - 2 * y * y - 2 * z * z;
    m[1] = 2 * x * y + 2 * z * w;
    m[2] = 2 * x * z - 2 * y * w;
    m[4] = 2 * x * y - 2 * z * w;
    m[5] = 1 - 2 * x * x - 2 * z * z;
    m[6] = 2 * y * z + 2 * x * w;
    m[8] = 2 * x * z + 2 * y * w;
    m[9] = 2 * y * z - 2 * x * w;
    m[10] = 1 - 2 * x * x - 2 * y * y;
}

void quatcopy(Mat4& dst, const Mat4& src) {
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) dst[static_cast<std::size_t>(i)] = src[static_cast<std::size_t>(i)];
}

namespace {

// The upper-left 3x3 of left x right with element (r, c) at 4r + c, written into `out` in index
// order as each is summed (so an `out` that is also an input reads the elements already written).
void product3(Mat4& out, const Mat4& left, const Mat4& right) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float s = 0;
            for (int k = 0; k < 3; ++k)
                s += left[static_cast<std::size_t>(4 * r + k)] * right[static_cast<std::size_t>(4 * k + c)];
            out[static_cast<std::size_t>(4 * r + c)] = s;
        }
}

}  // namespace

// The product is built in a copy of dest, so dest may also be left or right, and its entries
// outside the 3x3 part survive.
void quatnext(Mat4& dest, const Mat4& left, const Mat4& right) {
    Mat4 out = dest;
    product3(out, left, right);
    dest = out;
}

void quat_multiply(Mat4& out, const Mat4& q1, const Mat4& q2) {
    // q1 x q2 with element (r, c) at 4c + r is, read at 4r + c, q2 x q1.
    product3(out, q2, q1);
    for (int i : {3, 7, 11, 12, 13, 14}) out[static_cast<std::size_t>(i)] = 0;
    out[15] = 1;
}

void quat1x4(Quat& q, float a, float b, float c, float d) { q = {a, b, c, d}; }

// Each branch makes t four times the square of one component, chosen from the diagonal so that t
// is at least 1 and the division by its root stays accurate. A half turn about x has the diagonal
// 1, -1, -1: the first branch gives t = 4, k = 0.25 and q = (1, 0, 0, 0).
void quat_get1x4(const Mat4& m, Quat& q) {
    float t;
    if (m[10] < 0) {
        if (m[0] > m[5]) {
            t = 1 + m[0] - m[5] - m[10];
            q = {t, m[4] + m[1], m[8] + m[2], m[6] - m[9]};
        } else {
            t = 1 - m[0] + m[5] - m[10];
            q = {m[4] + m[1], t, m[9] + m[6], m[8] - m[2]};
        }
    } else if (m[0] < -m[5]) {
        t = 1 - m[0] - m[5] + m[10];
        q = {m[8] + m[2], m[9] + m[6], t, m[1] - m[4]};
    } else {
        t = 1 + m[0] + m[5] + m[10];
        q = {m[6] - m[9], m[8] - m[2], m[1] - m[4], t};
    }
    const float k = 0.5f / std::sqrt(t);
    for (float& v : q) v *= k;
}

void quat_4x4_from_1x4(const Quat& q0, Mat4& m) {
    // The diagonal form 2(xx + ww) - 1 holds only at unit length, hence the division first; q0
    // must not be all zeros.
    const float n = std::sqrt(q0[0] * q0[0] + q0[1] * q0[1] + q0[2] * q0[2] + q0[3] * q0[3]);
    const float x = q0[0] / n, y = q0[1] / n, z = q0[2] / n, w = q0[3] / n;
    m = {};
    m[0] = 2 * (x * x + w * w) - 1;
    m[4] = 2 * (x * y - z * w);
    m[8] = 2 * (y * w + x * z);
    m[1] = 2 * (z * w + x * y);
    m[5] = 2 * (y * y + w * w) - 1;
    m[9] = 2 * (z * y - x * w);
    m[2] = 2 * (z * x - y * w);
    m[6] = 2 * (x * w + z * y);
    m[10] = 2 * (z * z + w * w) - 1;
    m[15] = 1;
}

// Half-angle product that applies roll about x first, then pitch about y, then yaw about z. A yaw
// of pi/2 alone gives (0, 0, 0.7071, 0.7071).
void quat_1x4_from_yaw_pitch_roll(double yaw, double pitch, double roll, Quat& q) {
    const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
    q[3] = static_cast<float>(cr * cp * cy + sr * sp * sy);
    q[0] = static_cast<float>(sr * cp * cy - cr * sp * sy);
    q[1] = static_cast<float>(cr * sp * cy + sr * cp * sy);
    q[2] = static_cast<float>(cr * cp * sy - sr * sp * cy);
}

void quat_slerp_1x4(const Quat& start, const Quat& stop, Quat& dest, float t) {
    const float d = start[0] * stop[0] + start[1] * stop[1] + start[2] * stop[2] + start[3] * stop[3];
    // Rounding can push the dot product of two unit quaternions past 1, where acos has no value.
    if (std::fabs(d) >= 1.0f) {
        dest = start;
        return;
    }
    const float theta = std::acos(d), s = std::sqrt(1 - d * d);
    // The weights below divide by s; this close together, stop stands in for the result whatever t
    // is.
    if (std::fabs(s) < 0.001f) {
        dest = stop;
        return;
    }
    const float a = std::sin((1 - t) * theta) / s, b = std::sin(t * theta) / s;
    for (std::size_t i = 0; i < 4; ++i) dest[i] = start[i] * a + stop[i] * b;
}

void rotate_point_by_quat(const Quat& q, const Vec3f& in, Vec3f& out) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float x2 = 2 * x, y2 = 2 * y, z2 = 2 * z;
    const float wx = w * x2, wy = w * y2, wz = w * z2, xx = x * x2, xy = x * y2, xz = x * z2;
    const float yy = y * y2, yz = y * z2, zz = z * z2;
    // The copy lets in and out be the same vector.
    const Vec3f v = in;
    out[0] = (1 - yy - zz) * v[0] + (xy - wz) * v[1] + (xz + wy) * v[2];
    out[1] = (xy + wz) * v[0] + (1 - xx - zz) * v[1] + (yz - wx) * v[2];
    out[2] = (xz - wy) * v[0] + (yz + wx) * v[1] + (1 - xx - yy) * v[2];
}

void _1x3_cross(const Vec3f& a, const Vec3f& b, Vec3f& r) {
    r = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A zero vector has no direction and is left as it is.
void _1x3_norm(Vec3f& e) {
    const float n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (n > 0) for (float& v : e) v /= n;
}


// The differences are taken the opposite way round from a row-major rotation matrix: M is the
// transpose of the matrix rotate_point_by_quat applies.
Quat dcm2quat(const std::array<float, 9>& dcm) {
    auto M = [&](int r, int c) { return dcm[static_cast<std::size_t>(3 * r + c)]; };
    const float T = M(0, 0) + M(1, 1) + M(2, 2);
    if (T > 0.0f) {
        // s is 2w, so dividing by 2s divides by 4w; the identity has T = 3, s = 2 and w = 1.
        const float s = std::sqrt(T + 1.0f);
        return {(M(1, 2) - M(2, 1)) / (2.0f * s), (M(2, 0) - M(0, 2)) / (2.0f * s), (M(0, 1) - M(1, 0)) / (2.0f * s),
                s / 2.0f};
    }
    // The largest diagonal element i leads; j and k follow it cyclically, a and b are the other two
    // in index order (the order they are subtracted in).
    const int i = M(1, 1) > M(0, 0) && M(1, 1) > M(2, 2) ? 1 : M(2, 2) > M(0, 0) ? 2 : 0;
    const int j = (i + 1) % 3, k = (i + 2) % 3, a = i == 0 ? 1 : 0, b = i == 2 ? 1 : 2;
    Quat q;
    // s is twice the leading component, then becomes 1 / (4 q[i]) for the others. The diagonal -1,
    // -1, 1 picks i = 2, s = 2 and q[2] = 1.
    float s = std::sqrt(M(i, i) - M(a, a) - M(b, b) + 1.0f);
    q[static_cast<std::size_t>(i)] = s / 2.0f;
    s = s != 0.0f ? 0.5f / s : s;
    q[3] = (M(j, k) - M(k, j)) * s;
    q[static_cast<std::size_t>(j)] = (M(j, i) + M(i, j)) * s;
    q[static_cast<std::size_t>(k)] = (M(k, i) + M(i, k)) * s;
    return q;
}


void quat_get_ypr(const Quat& q, float& roll, float& pitch, float& yaw) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    roll = std::atan2(2.0f * (x * w + y * z), 1.0f - 2.0f * (x * x + y * y));
    const float t = 2.0f * (w * y - x * z);
    const float half_pi = 1.5707963267948966f;
    // t is the sine of the pitch; rounding may carry it past 1, where asin would give a
    // non-number.
    pitch = std::fabs(t) >= 1.0f ? std::copysign(half_pi, t) : std::asin(t);
    yaw = std::atan2(2.0f * (y * x + z * w), 1.0f - 2.0f * (y * y + z * z));
}

}  // namespace vekt
