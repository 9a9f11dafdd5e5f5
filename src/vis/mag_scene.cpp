/*
 * Turns the state of the magnetometer tools into flat position and colour arrays for one slot.
 * Positions go through the scale's map before they are appended, so circles, clouds and captured
 * points share the slot's scene units. The append helpers keep both arrays in step: three doubles
 * and four floats per vertex. The scene is built afresh on each call and holds copies of the
 * tools' data.
 */
#include "vis/mag_scene.h"

#include <cmath>
#include <numbers>

namespace vekt {

// The variant is the distance from 10: 12, 16, 20 pass with v = 2, while 12, 15, 20 mix variants
// and fail.
bool magnetometer_axes(int axis_1, int axis_2, int axis_3) {
    const int v = axis_1 - 10;
    return v >= 0 && v < 4 && axis_2 == 14 + v && axis_3 == 18 + v;
}

Vec3 MagSceneScale::map(const Vec3& p) const {
    if (fixed) return {p[0] * half, p[1] * half, p[2] * half};
    Vec3 q{};
    for (std::size_t a = 0; a < 3; ++a) {
        const double lo = limits[2 * a], hi = limits[2 * a + 1];
        // Equal limits would divide by zero, so that axis collapses to the middle. With limits 2
        // and 6, the value 3 gives 1 / 4 - 0.5 = -0.25; values outside the limits are not clamped.
        q[a] = hi == lo ? 0.0 : (p[a] - lo) / (hi - lo) - 0.5;
    }
    return q;
}

namespace {

void add_point(MagSlotScene& s, const Vec3& p, const std::array<float, 4>& c) {
    s.points.insert(s.points.end(), p.begin(), p.end());
    s.colours.insert(s.colours.end(), c.begin(), c.end());
}

void add_line(MagSlotScene& s, const Vec3& a, const Vec3& b, const std::array<float, 4>& c) {
    s.lines.insert(s.lines.end(), a.begin(), a.end());
    s.lines.insert(s.lines.end(), b.begin(), b.end());
    for (int k = 0; k < 2; ++k) s.line_colours.insert(s.line_colours.end(), c.begin(), c.end());
}

}  // namespace

MagSlotScene build_mag_slot_scene(const MagSphereTools& tools, const MagSceneScale& scale) {
    MagSlotScene s;
    s.on = true;
    if (tools.reference_on) {
        const double r = tools.reference_radius;
        for (int plane = 0; plane < 3; ++plane) {
            auto at = [&](int k) {
                const double t = 2 * std::numbers::pi * k / reference_circle_segments;
                const double u = r * std::cos(t), v = r * std::sin(t);
                return scale.map(plane == 0 ? Vec3{u, v, 0} : plane == 1 ? Vec3{u, 0, v} : Vec3{0, u, v});
            };
            // The last line ends at a full turn, which closes the circle.
            for (int k = 0; k < reference_circle_segments; ++k) add_line(s, at(k), at(k + 1), reference_sphere_colour);
        }
    }
    for (const Vec3& p : tools.corrected) add_point(s, scale.map(p), corrected_cloud_colour);
    if (tools.synth_on)
        for (const Vec3& p : tools.synth) add_point(s, scale.map(p), synthetic_sphere_colour);
    // Points and colours are parallel arrays, so every point needs its colour entry.
    for (std::size_t k = 0; k < tools.captured.points.size(); ++k) {
        const auto& c = tools.captured.colours[k];
        add_point(s, scale.map(tools.captured.points[k]),
                  {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])});
    }
    return s;
}

}  // namespace vekt
