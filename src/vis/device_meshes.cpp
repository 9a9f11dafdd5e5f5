/*
 * Builds the triangles of the device-orientation view: a board made of coloured quads and an
 * animal made of ellipsoids. Both kinds of shape are generated on first use and shared by
 * reference for the rest of the process. build_device_orientation_scene then writes them into one
 * flat vertex list and one colour list. The board comes first, turned by the rotation of the
 * chosen entry; the animal follows, turned by the heading alone. In the models the animals face +x
 * and y points up.
 */
#include "vis/device_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vis/device_orientation.h"

namespace vekt {

namespace {

using Rgb = std::array<float, 3>;

// Adds quads in call order, with n as the count so far: quad q takes 12 floats of corners from q *
// 12 and 4 floats of colours from q * 4. Values are assigned by index, so the arrays need room for
// a quad before it is added.
struct BoardBuilder {
    BoardDrawing d;
    int n = 0;
    // The four corners have to go round the outline, because the scene builder cuts each quad into
    // triangles 0, 1, 2 and 0, 2, 3. A crosswise order would fold it over.
    void quad(const std::array<std::array<float, 3>, 4>& c, const Rgb& rgb) {
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a) d.corners[static_cast<std::size_t>(n * 12 + k * 3 + a)] = c[static_cast<std::size_t>(k)][static_cast<std::size_t>(a)];
        for (int a = 0; a < 3; ++a) d.colours[static_cast<std::size_t>(n * 4 + a)] = rgb[static_cast<std::size_t>(a)];
        d.colours[static_cast<std::size_t>(n * 4 + 3)] = 1.f;
        ++n;
    }
    // A flat piece at height y.
    void flat_y(float x0, float x1, float y, float z0, float z1, const Rgb& c) { quad({{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}}, c); }
    void face_x(float x, float y0, float y1, float z0, float z1, const Rgb& c) { quad({{{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}}}, c); }
    void face_z(float z, float x0, float x1, float y0, float y1, const Rgb& c) { quad({{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}}, c); }
    // A connector block standing on the top: two x faces (outer first), its top and two z ends.
    void block_x(float outer, float inner, float z0, float z1) {
        // y0 is the height of the board's top face, so a block rests on it and needs no bottom of
        // its own.
        constexpr float y0 = 0.01f, y1 = 0.06f;
        face_x(outer, y0, y1, z0, z1, {0.5f, 0.5f, 0.f});
        face_x(inner, y0, y1, z0, z1, {0.5f, 0.4f, 0.f});
        // On the x = -0.2 edge outer is the smaller value, on the other edge the larger, so min
        // and max put the range in order.
        flat_y(std::min(outer, inner), std::max(outer, inner), y1, z0, z1, {0.3f, 0.4f, 0.3f});
        face_z(z0, std::min(outer, inner), std::max(outer, inner), y0, y1, {0.3f, 0.4f, 0.f});
        face_z(z1, std::min(outer, inner), std::max(outer, inner), y0, y1, {0.3f, 0.4f, 0.f});
    }
};

// The calls place 7 + 4 x 5 + 5 + 5 = 37 quads, and the scene builder walks board_quads of them,
// so the calls and that constant have to change together.
BoardDrawing make_board() {
    BoardBuilder b;
    // Lies 0.001 below the bottom face at -0.01, so the two do not share a plane and compete for
    // the same pixels.
    b.flat_y(-0.1f, 0.11f, -0.011f, -0.18f, 0.1f, {0.75f, 0.75f, 0.75f});
    b.flat_y(-0.2f, 0.2f, 0.01f, -0.2f, 0.2f, {0.2f, 0.6f, 0.3f});
    b.flat_y(-0.2f, 0.2f, -0.01f, -0.2f, 0.2f, {0.2f, 0.6f, 0.f});
    b.face_z(0.2f, -0.2f, 0.2f, -0.01f, 0.01f, {0.2f, 0.45f, 0.f});
    b.face_z(-0.2f, -0.2f, 0.2f, -0.01f, 0.01f, {0.2f, 0.45f, 0.f});
    b.face_x(0.2f, -0.01f, 0.01f, -0.2f, 0.2f, {0.5f, 1.f, 0.5f});
    b.face_x(-0.2f, -0.01f, 0.01f, -0.2f, 0.2f, {0.5f, 1.f, 0.5f});
    b.block_x(0.2f, 0.15f, -0.18f, 0.f);
    b.block_x(0.2f, 0.15f, 0.01f, 0.1f);
    b.block_x(-0.2f, -0.15f, 0.01f, 0.08f);
    b.block_x(-0.2f, -0.15f, -0.05f, 0.f);
    // The block along the z = -0.2 edge: its faces across z, its top and ends in the connector's
    // darker colours.
    b.face_z(-0.2f, 0.f, 0.08f, 0.01f, 0.06f, {0.5f, 0.5f, 0.f});
    b.face_z(-0.15f, 0.f, 0.08f, 0.01f, 0.06f, {0.5f, 0.4f, 0.f});
    b.flat_y(0.f, 0.08f, 0.06f, -0.2f, -0.15f, {0.3f, 0.4f, 0.f});
    b.face_x(0.f, 0.01f, 0.06f, -0.2f, -0.15f, {0.3f, 0.4f, 0.f});
    b.face_x(0.08f, 0.01f, 0.06f, -0.2f, -0.15f, {0.3f, 0.4f, 0.f});
    // The flat parts from here on sit 0.001 above the top face for the same reason. Their outlines
    // do not overlap, so one height serves them all.
    b.flat_y(-0.06f, 0.06f, 0.011f, -0.06f, 0.06f, {0.f, 0.f, 0.f});
    b.flat_y(-0.05f, 0.05f, 0.011f, 0.095f, 0.195f, {0.75f, 0.75f, 0.75f});
    b.flat_y(0.13f, 0.18f, 0.011f, 0.12f, 0.195f, {0.f, 0.f, 0.f});
    b.flat_y(-0.19f, -0.09f, 0.011f, 0.15f, 0.19f, {0.5f, 0.5f, 0.5f});
    b.flat_y(-0.19f, -0.09f, 0.011f, 0.1f, 0.14f, {0.5f, 0.5f, 0.5f});
    return b.d;
}

// ---- Animal shapes ------------------------------------------------------------------------------

struct ShapeBuilder {
    // Successive ellipsoid calls append to this one mesh; the parts share no vertices and simply
    // run into each other.
    AnimalMesh m;
    // An ellipsoid of radii (rx, ry, rz) about (cx, cy, cz), tilted by `pitch` radians about z;
    // `bend` (may be null) lifts each vertex by bend(x) after placing it.
    template <class Bend>
    void ellipsoid(double cx, double cy, double cz, double rx, double ry, double rz, double pitch, Bend bend) {
        // Makes 9 rings of 12 vertices and 8 x 12 x 2 triangles, which is 108 vertices and 576
        // indices per ellipsoid.
        constexpr int stacks = 8, slices = 12;
        // Index of this part's first vertex, 0 for the first part and 108 for the second. It has
        // to be read before the loop below adds vertices.
        const auto base = static_cast<std::uint32_t>(m.mesh_vertices.size() / 3);
        for (int i = 0; i <= stacks; ++i) {
            // th runs from the +x tip to the -x tip, where the 12 vertices of a ring fall
            // together.
            const double th = std::numbers::pi * i / stacks;
            for (int j = 0; j < slices; ++j) {
                const double ph = 2 * std::numbers::pi * j / slices;
                const double x = rx * std::cos(th), y = ry * std::sin(th) * std::cos(ph), z = rz * std::sin(th) * std::sin(ph);
                // The tilt comes before the move to the centre, so a part turns about its own
                // middle. A positive pitch raises the +x end.
                const double xt = x * std::cos(pitch) - y * std::sin(pitch), yt = x * std::sin(pitch) + y * std::cos(pitch);
                const double px = cx + xt;
                m.mesh_vertices.push_back(static_cast<float>(px));
                // bend receives the placed x, not the local one, so parts at the same x are lifted
                // alike and a fin stays with the body.
                m.mesh_vertices.push_back(static_cast<float>(cy + yt + bend(px)));
                m.mesh_vertices.push_back(static_cast<float>(cz + z));
            }
        }
        // The remainder closes the ring: slice 12 is slice 0 again.
        const auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(i * slices + (j % slices)); };
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                // Two triangles per patch. At the tips one of them has next to no area, because
                // two of its corners coincide.
                m.meshVertIndices.insert(m.meshVertIndices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                m.meshVertIndices.insert(m.meshVertIndices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
    }
    void ellipsoid(double cx, double cy, double cz, double rx, double ry, double rz, double pitch = 0) {
        ellipsoid(cx, cy, cz, rx, ry, rz, pitch, [](double) { return 0.0; });
    }
};

// A four-legged animal: body, neck and head, four legs, tail; antlers when asked.
struct Quadruped {
    // The body sizes and tail are full lengths that quadruped halves into radii, whereas head is
    // used as a radius itself. leg_len is the height of the belly. make_animals fills the fields
    // by position, so their order matters.
    double body_len, body_h, body_w, leg_len, head, neck_lift, tail;
    bool antlers;
};
// Places the parts relative to the belly height and half the body length. For deer_red that is top
// = 0.75 and rx = 0.6, which puts the neck's centre at x 0.51, y 1.275 and the head's at x 0.686,
// y 1.5.
AnimalMesh quadruped(const char* name, const Quadruped& q) {
    ShapeBuilder s;
    s.m.name = name;
    const double rx = q.body_len / 2, top = q.leg_len;
    s.ellipsoid(0, top + q.body_h / 2, 0, rx, q.body_h / 2, q.body_w / 2);
    const double nx = rx * 0.85, ny = top + q.body_h * 0.6 + q.neck_lift / 2;
    // The negative pitch leans the top of the neck forward, towards the head.
    s.ellipsoid(nx, ny, 0, q.head * 0.6, q.neck_lift / 2 + q.head * 0.4, q.head * 0.5, -0.5);
    const double hx = nx + q.head * 0.8, hy = top + q.body_h * 0.6 + q.neck_lift;
    s.ellipsoid(hx, hy, 0, q.head, q.head * 0.55, q.head * 0.5, -0.3);
    for (const double lx : {rx * 0.65, -rx * 0.65})
        for (const double lz : {q.body_w * 0.3, -q.body_w * 0.3})
            s.ellipsoid(lx, top / 2 + 0.02, lz, q.body_w * 0.12, top / 2 + 0.05, q.body_w * 0.12);
    // The positive pitch lets the rear end of the tail hang down.
    s.ellipsoid(-rx - q.tail / 2, top + q.body_h * 0.7, 0, q.tail / 2, 0.03, 0.03, 0.6);
    if (q.antlers)
        for (const double az : {0.08, -0.08}) s.ellipsoid(hx - q.head * 0.3, hy + q.head * 0.9, az, 0.03, q.head * 0.9, 0.03, 0.3);
    return s.m;
}

// Built from fixed sizes in the order body, head, beak, wings, tail, legs; paired parts mirror
// each other in z.
AnimalMesh bird(const char* name) {
    ShapeBuilder s;
    s.m.name = name;
    s.ellipsoid(0, 0.5, 0, 0.55, 0.28, 0.28, 0.15);
    s.ellipsoid(0.6, 0.72, 0, 0.2, 0.18, 0.17);
    s.ellipsoid(0.86, 0.7, 0, 0.14, 0.04, 0.05, -0.2);
    s.ellipsoid(-0.1, 0.6, 0.35, 0.45, 0.04, 0.2, 0.1);
    s.ellipsoid(-0.1, 0.6, -0.35, 0.45, 0.04, 0.2, 0.1);
    s.ellipsoid(-0.65, 0.45, 0, 0.3, 0.04, 0.12, 0.25);
    for (const double z : {0.1, -0.1}) s.ellipsoid(0.05, 0.12, z, 0.03, 0.14, 0.03);
    return s.m;
}

AnimalMesh penguin() {
    ShapeBuilder s;
    s.m.name = "penguin.obj";
    // Stands upright: body and head together reach from y = 0 to 1.8, so height is the side that
    // make_animals scales by.
    s.ellipsoid(0, 0.75, 0, 0.32, 0.75, 0.3);
    s.ellipsoid(0.05, 1.6, 0, 0.2, 0.2, 0.19);
    s.ellipsoid(0.3, 1.58, 0, 0.14, 0.04, 0.05);
    for (const double z : {0.32, -0.32}) s.ellipsoid(0, 0.85, z, 0.08, 0.4, 0.04, 0.15);
    for (const double z : {0.12, -0.12}) s.ellipsoid(0.15, 0.03, z, 0.16, 0.03, 0.08);
    return s.m;
}

// Phase k of 17 of a dolphin's stroke: the body bends up and down behind its middle.
AnimalMesh dolphin(int k) {
    ShapeBuilder s;
    s.m.name = "dolphin_" + std::to_string(k) + ".obj";
    // Phase 1 has a = 0 and a straight body, phase 5 comes near the peak with a = 0.249, and phase
    // 17 stops one step before the cycle returns to phase 1.
    const double a = 0.25 * std::sin(2 * std::numbers::pi * (k - 1) / 17.0);
    // The curve has value and slope 0 at x = 0, so the bent rear joins the straight front without
    // a kink. At x = -1.05 and a = 0.249 the lift is about 0.27.
    const auto bend = [a](double x) { return x < 0 ? a * x * x : 0.0; };
    s.ellipsoid(0, 0, 0, 1.0, 0.22, 0.22, 0, bend);
    s.ellipsoid(1.05, -0.03, 0, 0.18, 0.05, 0.06, 0, bend);
    s.ellipsoid(-0.05, 0.28, 0, 0.16, 0.14, 0.03, 0.5, bend);
    s.ellipsoid(-1.05, 0, 0, 0.12, 0.03, 0.3, 0, bend);
    for (const double z : {0.22, -0.22}) s.ellipsoid(0.45, -0.15, z, 0.15, 0.03, 0.1, -0.4, bend);
    return s.m;
}

// The position in the list is the animal number the scene builder takes: the crow is 6, the
// penguin 9, the dolphin phases 10..26. Inserting a shape in the middle shifts the numbers after
// it.
std::vector<AnimalMesh> make_animals() {
    std::vector<AnimalMesh> v;
    v.push_back(quadruped("wild_boar_good.obj", {1.3, 0.6, 0.5, 0.35, 0.3, 0.05, 0.15, false}));
    v.push_back(quadruped("deer_red.obj", {1.2, 0.5, 0.4, 0.75, 0.22, 0.45, 0.1, true}));
    v.push_back(quadruped("deer_doe_good.obj", {1.1, 0.45, 0.35, 0.7, 0.2, 0.4, 0.1, false}));
    v.push_back(quadruped("deer_stag_good.obj", {1.25, 0.52, 0.42, 0.78, 0.23, 0.48, 0.1, true}));
    v.push_back(quadruped("deer_calf_good.obj", {0.8, 0.35, 0.28, 0.55, 0.17, 0.3, 0.08, false}));
    v.push_back(quadruped("male_fox_good.obj", {1.0, 0.32, 0.28, 0.35, 0.18, 0.15, 0.5, false}));
    v.push_back(bird("crow_good.obj"));
    v.push_back(quadruped("fox_cub_good.obj", {0.7, 0.28, 0.24, 0.25, 0.16, 0.12, 0.3, false}));
    v.push_back(quadruped("bear_cub_good.obj", {1.0, 0.6, 0.55, 0.35, 0.25, 0.1, 0.05, false}));
    v.push_back(penguin());
    for (int k = 1; k <= 17; ++k) v.push_back(dolphin(k));
    // Each shape centred on its own box and 2 units along its longest side.
    for (AnimalMesh& m : v) {
        // The vertices are stored as x, y, z in a row, so i % 3 is the axis. The start values lie
        // far outside the shapes, so the first vertex replaces them.
        std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (std::size_t i = 0; i < m.mesh_vertices.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], m.mesh_vertices[i]);
            hi[i % 3] = std::max(hi[i % 3], m.mesh_vertices[i]);
        }
        // One factor for all axes keeps the proportions. If x from -0.5 to 1.5 is the longest
        // side, 1.5 becomes (1.5 - 0.5) * 2 / 2 = 1. The 1e-6 keeps the division defined for a
        // shape without extent.
        const float span = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-6f});
        for (std::size_t i = 0; i < m.mesh_vertices.size(); ++i)
            m.mesh_vertices[i] = (m.mesh_vertices[i] - (lo[i % 3] + hi[i % 3]) / 2) * 2.f / span;
    }
    return v;
}

}  // namespace

// Built on the first call and kept until the process ends, so callers may hold on to the
// reference.
const BoardDrawing& qm_3d_drawing() {
    static const BoardDrawing d = make_board();
    return d;
}

const std::vector<AnimalMesh>& animal_meshes() {
    static const std::vector<AnimalMesh> v = make_animals();
    return v;
}

// Replaces the contents of out, so one scene object can be refilled. Each vertex adds 3
// coordinates and 4 colour components, and the two lists have to grow in step.
void build_device_orientation_scene(int entry, int animal, double heading, DeviceOrientationScene& out) {
    out.vertices.clear();
    out.heading = heading;
    out.colours.clear();
    const Rotation3 r = orientation_drawing_rotation(entry);
    const BoardDrawing& b = qm_3d_drawing();
    const auto corner = [&](int q, int k) {
        const float* c = &b.corners[static_cast<std::size_t>(q * 12 + k * 3)];
        // Doubles the drawing before turning it, so the 0.4 wide board becomes 0.8 wide.
        return rotate(r, {2.0 * c[0], 2.0 * c[1], 2.0 * c[2]});
    };
    for (int q = 0; q < board_quads; ++q) {
        for (const int k : {0, 1, 2, 0, 2, 3}) {
            const auto p = corner(q, k);
            out.vertices.insert(out.vertices.end(), p.begin(), p.end());
            for (int a = 0; a < 4; ++a) out.colours.push_back(b.colours[static_cast<std::size_t>(q * 4 + a)]);
        }
    }
    // Counts the triangles at the front of the list, which is why the animal has to be added after
    // the board.
    out.board_triangles = board_quads * 2;
    const auto& meshes = animal_meshes();
    if (meshes.empty()) return;
    // A number outside the list picks the nearest end: -1 gives shape 0 and 100 gives shape 26.
    const AnimalMesh& m = meshes[static_cast<std::size_t>(std::clamp<int>(animal, 0, static_cast<int>(meshes.size()) - 1))];
    const double h = heading * std::numbers::pi / 180.0, ch = std::cos(h), sh = std::sin(h);
    const auto vertex = [&](std::uint32_t i) -> std::array<double, 3> {
        const float* v = &m.mesh_vertices[static_cast<std::size_t>(i) * 3];
        // Turns about the vertical axis: at heading 90 a head at +x moves to +z. Turning before
        // the shift by animal_centre_y keeps the shape spinning about its own centre.
        const double x = v[0] * ch - v[2] * sh, z = v[0] * sh + v[2] * ch;
        return {x * animal_scale, v[1] * animal_scale + animal_centre_y, z * animal_scale};
    };
    // A triangle that names an index at or above this count is left out, so vertex() does not read
    // past the array.
    const std::size_t held = m.mesh_vertices.size() / 3;
    for (std::size_t t = 0; t + 2 < m.meshVertIndices.size(); t += 3) {
        if (m.meshVertIndices[t] >= held || m.meshVertIndices[t + 1] >= held || m.meshVertIndices[t + 2] >= held) continue;
        const auto p0 = vertex(m.meshVertIndices[t]), p1 = vertex(m.meshVertIndices[t + 1]), p2 = vertex(m.meshVertIndices[t + 2]);
        // Shaded by how squarely the triangle faces the viewer, so the shape reads without lights.
        const double ux = p1[0] - p0[0], uy = p1[1] - p0[1], uz = p1[2] - p0[2];
        const double vx = p2[0] - p0[0], vy = p2[1] - p0[1], vz = p2[2] - p0[2];
        // The cross product of two edges is perpendicular to the triangle but not of unit length,
        // hence the division by len below.
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Compares the normal with the direction (0, 0.5, 1), whose length is about 1.118; abs
        // makes the winding irrelevant. A triangle facing along z gets 0.35 + 0.65 / 1.118 = 0.93,
        // one facing along x gets 0.35. So does one without area, where the test avoids 0 / 0.
        const double lit = 0.35 + 0.65 * (len > 0 ? std::abs(nz + 0.5 * ny) / (len * 1.118) : 0.0);
        for (const auto& p : {p0, p1, p2}) {
            out.vertices.insert(out.vertices.end(), p.begin(), p.end());
            // The three corners take the same shade, which gives flat facets.
            out.colours.insert(out.colours.end(), {0.8 * lit, 0.62 * lit, 0.45 * lit, 1.0});
        }
    }
}

}  // namespace vekt
