#include "vis/trackball.h"

#include <algorithm>
#include <cmath>

namespace vekt {

Vec3f trackball_point(double dx, double dy, double r) {
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(r > 0) || d == 0) return {0.f, 0.f, 1.f};
    if (d < r) {
        const double x = dx / r, y = dy / r;
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(std::sqrt(std::max(0.0, 1.0 - x * x - y * y)))};
    }
    return {static_cast<float>(dx / d), static_cast<float>(dy / d), 0.f};
}

Quat trackball_rotation(const Vec3f& a, const Vec3f& b) {
    const double d = std::clamp(static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
                                    static_cast<double>(a[2]) * b[2],
                                -1.0, 1.0);
    double ux = static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1];
    double uy = static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2];
    double uz = static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0];
    double len = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (len < 1e-12) {
        if (d > 0) return {0.f, 0.f, 0.f, 1.f};  // the same point: no turn
        // Opposite points: a half turn about an axis across a, the view axis where it is across
        // (points on the rim turn about it just before and after, so the half turn does too),
        // else the x axis.
        const double az = a[2];
        ux = -az * a[0];
        uy = -az * a[1];
        uz = 1.0 - az * az;
        len = std::sqrt(ux * ux + uy * uy + uz * uz);
        if (len < 1e-6) {
            const double ax = a[0];
            ux = 1.0 - ax * ax;
            uy = -ax * a[1];
            uz = -ax * a[2];
            len = std::sqrt(ux * ux + uy * uy + uz * uz);
        }
        if (len < 1e-12) return {0.f, 0.f, 0.f, 1.f};
    }
    const double s = std::sqrt((1.0 - d) / 2.0) / len;
    const double w = std::sqrt((1.0 + d) / 2.0);
    return {static_cast<float>(ux * s), static_cast<float>(uy * s), static_cast<float>(uz * s), static_cast<float>(w)};
}

}  // namespace vekt
