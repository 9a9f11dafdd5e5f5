/*
 * Refines a triangle mesh into a sphere by splitting each triangle into four and normalising the
 * vertices, three times over. The result for the standard starting mesh is computed once per
 * process and copied into containers that still hold that mesh; a different mesh is refined in
 * place.
 */
#include "app/load/sphere_mesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/common/process_containers.h"

namespace vekt {

namespace {

constexpr int subdivision_rounds = 3;

// new_verts is scratch space: the swap at the end leaves the previous round's vertices in it, and
// the next round clears them.
void subdivide_once(std::vector<float>& verts, std::vector<std::uint32_t>& inds, std::vector<float>& new_verts) {
    const std::size_t triangles = inds.size() / 3;
    new_verts.clear();
    // Six vertices of three floats make 18 per triangle; four triangles of three indices make 12.
    new_verts.reserve(triangles * 18);
    std::vector<std::uint32_t> new_inds;
    new_inds.reserve(triangles * 12);
    const auto corner = [&](std::uint32_t v, int k) { return verts[static_cast<std::size_t>(v) * 3 + static_cast<std::size_t>(k)]; };
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t a = inds[t * 3], b = inds[t * 3 + 1], c = inds[t * 3 + 2];
        for (std::uint32_t v : {a, b, c})
            for (int k = 0; k < 3; ++k) new_verts.push_back(corner(v, k));
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
            for (int k = 0; k < 3; ++k) new_verts.push_back((corner(p, k) + corner(q, k)) / 2.0f);
        // Triangle t owns vertices 6t to 6t + 5: for t = 2 the base is 12, and (3, 1, 4) becomes
        // (15, 13, 16).
        const auto base = static_cast<std::uint32_t>(t * 6);
        for (std::uint32_t i : {0u, 3u, 5u, 3u, 1u, 4u, 3u, 4u, 5u, 5u, 4u, 2u}) new_inds.push_back(base + i);
    }
    // Every vertex onto the unit sphere.
    for (std::size_t v = 0; v + 2 < new_verts.size(); v += 3) {
        const float x = new_verts[v], y = new_verts[v + 1], z = new_verts[v + 2];
        const float len = std::sqrt(x * x + y * y + z * z);
        // A midpoint at the origin has no direction; it stays there instead of being divided by
        // zero.
        if (len > 0.0f) {
            new_verts[v] = x / len;
            new_verts[v + 1] = y / len;
            new_verts[v + 2] = z / len;
        }
    }
    verts.swap(new_verts);
    inds.swap(new_inds);
}

}  // namespace

void build_sphere_mesh(ProcessContainers& c) {
    // Every workbench starts from the same icosahedron: the subdivided mesh is made once per
    // process and copied (a fresh workbench per file in batch runs and tests pays no more).
    struct Mesh {
        // The positional initialiser below depends on this member order.
        std::vector<float> from_verts, verts;
        std::vector<std::uint32_t> from_inds, inds;
    };
    static const Mesh standard = [] {
        ProcessContainers fresh;
        Mesh m{fresh.icosohedron_verts, {}, fresh.icosohedron_inds, {}};
        for (int r = 0; r < subdivision_rounds; ++r)
            subdivide_once(fresh.icosohedron_verts, fresh.icosohedron_inds, fresh.icosohedron_verts_temp);
        m.verts = std::move(fresh.icosohedron_verts);
        m.inds = std::move(fresh.icosohedron_inds);
        return m;
    }();
    // An exact comparison: containers already refined no longer match, so a second call would
    // refine them again, to 64 times as many triangles.
    if (c.icosohedron_verts == standard.from_verts && c.icosohedron_inds == standard.from_inds) {
        c.icosohedron_verts = standard.verts;
        c.icosohedron_inds = standard.inds;
    } else {
        for (int r = 0; r < subdivision_rounds; ++r)
            subdivide_once(c.icosohedron_verts, c.icosohedron_inds, c.icosohedron_verts_temp);
    }
    c.icosohedron_verts_temp.clear();
}

}  // namespace vekt
