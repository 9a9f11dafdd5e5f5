// The orientation scene's board, arrow and rings.
#include "vis/orientation_scene.h"

#include <array>
#include <cmath>
#include <numbers>

#include "vis/device_meshes.h"
#include "vis/device_orientation.h"

namespace vekt {

// Fills `out` afresh on each call. The quarter turns are first brought into 0 .. 3, so -1 counts
// as 3, or 270 degrees.
void build_orientation_scene(const OrientationSceneInputs& in, OrientationSceneDrawing& out) {
    out.vertices.clear();
    out.colours.clear();
    out.ring_ends.clear();
    out.ring_colours.clear();
    // How the logger sits: the turn about z, then the ticks in the page's order.
    Rotation3 mount = axis_rotation(2, 90.0 * (((in.z_turn % 4) + 4) % 4));
    // Each further turn goes on the left of the product and so acts after those already in
    // `mount`; swapping these lines changes the pose when more than one tick is set.
    if (in.rot_x_m90) mount = rotation_product(axis_rotation(0, -90), mount);
    if (in.rot_y_180) mount = rotation_product(axis_rotation(1, 180), mount);
    if (in.rot_y_90) mount = rotation_product(axis_rotation(1, 90), mount);
    const Rotation3 view =
        rotation_product(axis_rotation(0, in.view_x), rotation_product(axis_rotation(1, in.view_y), axis_rotation(2, in.view_z)));
    // Board and arrow take both turns, while the rings below take `view` alone and stay still when
    // the mounting changes.
    const Rotation3 whole = rotation_product(view, mount);
    const double k = in.scale;
    const auto put = [&](const Rotation3& r, std::array<double, 3> p, const auto& rgba) {
        p = rotate(r, p);
        out.vertices.insert(out.vertices.end(), {k * p[0], k * p[1], k * p[2]});
        for (int a = 0; a < 4; ++a) out.colours.push_back(static_cast<double>(rgba[a]));
    };

    const BoardDrawing& b = qm_3d_drawing();
    for (int q = 0; q < board_quads; ++q) {
        const float* rgba = &b.colours[static_cast<std::size_t>(q * 4)];
        // Splits the quad along its 0-2 diagonal into two triangles, repeating the shared corners
        // because each vertex carries its own colour.
        for (const int c : {0, 1, 2, 0, 2, 3}) {
            // A quad has four corners of three floats, hence the stride of 12, but a single RGBA.
            const float* p = &b.corners[static_cast<std::size_t>(q * 12 + c * 3)];
            put(whole, {p[0], p[1], p[2]}, rgba);
        }
    }
    out.board_triangles = board_quads * 2;

    if (in.arrow) {
        // Flat over the board's top and its connectors, along the logger's forward axis (+x).
        constexpr double y = 0.07, half = 0.02, head = 0.06, shaft_end = 0.25, tip = 0.38;
        // Two triangles form the shaft and one the head, which is wider than the shaft and ends in
        // the tip.
        const std::array<std::array<double, 3>, 9> arrow = {{{0, y, -half}, {shaft_end, y, -half}, {shaft_end, y, half},
                                                              {0, y, -half}, {shaft_end, y, half}, {0, y, half},
                                                              {shaft_end, y, -head}, {tip, y, 0}, {shaft_end, y, head}}};
        for (const auto& p : arrow) put(whole, p, orientation_arrow_colour);
    }

    if (in.rings) {
        // A circle about each axis of the view, turned with the view.
        const double r = orientation_ring_radius;
        for (int axis = 0; axis < 3; ++axis)
            for (int s = 0; s < orientation_ring_segments; ++s)
                for (const int end : {s, s + 1}) {
                    // The last segment ends at a full turn, which closes the ring.
                    const double t = 2 * std::numbers::pi * end / orientation_ring_segments;
                    const double u = r * std::cos(t), v = r * std::sin(t);
                    // The coordinate of the ring's own axis stays 0, so the circle lies in the
                    // plane across it.
                    const std::array<double, 3> p = axis == 0 ? std::array<double, 3>{0, u, v}
                                                   : axis == 1 ? std::array<double, 3>{v, 0, u}
                                                               : std::array<double, 3>{u, v, 0};
                    const auto q = rotate(view, p);
                    out.ring_ends.insert(out.ring_ends.end(), {k * q[0], k * q[1], k * q[2]});
                    // Written once per end, so a line gets the same colour twice.
                    out.ring_colours.insert(out.ring_colours.end(), orientation_ring_colours[axis], orientation_ring_colours[axis] + 4);
                }
    }
}

}  // namespace vekt
