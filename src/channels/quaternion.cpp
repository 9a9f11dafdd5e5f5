#include "channels/quaternion.h"

#include <cmath>

namespace vekt {

Quat dcm2quat(const std::array<float, 9>& dcm) {
    auto M = [&](int r, int c) { return dcm[static_cast<std::size_t>(3 * r + c)]; };
    float x, y, z, w;
    const float T = M(0, 0) + M(1, 1) + M(2, 2);
    if (T > 0.0f) {
        const float s = std::sqrt(T + 1.0f);
        w = s / 2.0f;
        x = (M(1, 2) - M(2, 1)) / (2.0f * s);
        y = (M(2, 0) - M(0, 2)) / (2.0f * s);
        z = (M(0, 1) - M(1, 0)) / (2.0f * s);
    } else if (M(1, 1) > M(0, 0) && M(1, 1) > M(2, 2)) {
        float s = std::sqrt(M(1, 1) - M(0, 0) - M(2, 2) + 1.0f);
        y = s / 2.0f;
        s = s != 0.0f ? 0.5f / s : s;
        w = (M(2, 0) - M(0, 2)) * s;
        x = (M(1, 0) + M(0, 1)) * s;
        z = (M(2, 1) + M(1, 2)) * s;
    } else if (M(2, 2) > M(0, 0)) {
        float s = std::sqrt(M(2, 2) - M(0, 0) - M(1, 1) + 1.0f);
        z = s / 2.0f;
        s = s != 0.0f ? 0.5f / s : s;
        w = (M(0, 1) - M(1, 0)) * s;
        x = (M(2, 0) + M(0, 2)) * s;
        y = (M(2, 1) + M(1, 2)) * s;
    } else {
        float s = std::sqrt(M(0, 0) - M(1, 1) - M(2, 2) + 1.0f);
        x = s / 2.0f;
        s = s != 0.0f ? 0.5f / s : s;
        w = (M(1, 2) - M(2, 1)) * s;
        y = (M(1, 0) + M(0, 1)) * s;
        z = (M(2, 0) + M(0, 2)) * s;
    }
    return {x, y, z, w};
}

void quat_get_ypr(const Quat& q, float& roll, float& pitch, float& yaw) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    roll = std::atan2(2.0f * (x * w + y * z), 1.0f - 2.0f * (x * x + y * y));
    const float t = 2.0f * (w * y - x * z);
    const float half_pi = 1.5707963267948966f;
    pitch = std::fabs(t) >= 1.0f ? std::copysign(half_pi, t) : std::asin(t);
    yaw = std::atan2(2.0f * (y * x + z * w), 1.0f - 2.0f * (y * y + z * z));
}

}  // namespace vekt
