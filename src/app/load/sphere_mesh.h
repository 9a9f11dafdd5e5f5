#pragma once
// The sphere mesh of the sphere visualisations: the icosahedron of the process containers,
// subdivided on the first load of the run.
namespace vekt {

struct ProcessContainers;

// Three rounds of subdivision: every triangle (a, b, c) becomes the four triangles of its corners
// and edge midpoints, each source triangle with six vertices of its own in the order a, b, c,
// m_ab, m_bc, m_ca and the triangles (0, 3, 5), (3, 1, 4), (3, 4, 5), (5, 4, 2) of those six;
// after each round every vertex is pushed onto the unit sphere. 20 triangles become 1280.
void build_sphere_mesh(ProcessContainers& c);

}  // namespace vekt
