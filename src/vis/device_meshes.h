#pragma once
// What the device-orientation slot (kind 13) draws: the logger board, built from 37
// quadrilaterals, and the animal shapes, generated here from ellipsoids (x forward, y up, z to the
// animal's right, about 2 units long). Both are made once and never change.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

// The board: 37 quadrilaterals x 4 corners x (x, y, z) (`qm_3d_drawing_array`), one RGBA per
// quadrilateral (`qm_3d_drawing_array_colour`). A board of 0.4 x 0.02 x 0.4 centred on the
// origin, its top at y = +0.01, with its connector blocks, chip and label on the top.
inline constexpr int board_quads = 37;
struct BoardDrawing {
    std::array<float, board_quads * 12> corners{};
    std::array<float, board_quads * 4> colours{};
};
const BoardDrawing& qm_3d_drawing();

inline constexpr int animal_mesh_count = 27;

struct AnimalMesh {
    std::string name;                     // the shape's file-style name, e.g. "penguin.obj"
    std::vector<float> mesh_vertices;     // x, y, z per vertex
    std::vector<std::uint32_t> meshVertIndices;  // three 0-based vertices per triangle
};
// The `animal_mesh_count` shapes in their fixed order: 0 "wild_boar_good.obj" .. 9 "penguin.obj", 10 .. 26
// "dolphin_1.obj" .. "dolphin_17.obj" (a swimming stroke, one phase each).
const std::vector<AnimalMesh>& animal_meshes();

// The drawing of one device-orientation slot in the slot's own units: triangles (three x, y, z per
// triangle corner) with one RGBA per corner. The board is scaled by 2 and turned to orientation
// `entry`; the animal `animal` (kept within the list) stands below it, turned about its vertical
// axis by `heading` degrees: 0 faces model +x, a growing heading turns it to its right (towards
// +z), as the animal turns.
struct DeviceOrientationScene {
    std::vector<double> vertices;
    std::vector<double> colours;
    std::int32_t board_triangles = 0;  // the board's triangles come first
    double heading = 0;                // degrees the animal is turned by
};
void build_device_orientation_scene(int entry, int animal, double heading, DeviceOrientationScene& out);

// Where the animal stands in the slot, and its scale.
inline constexpr double animal_centre_y = -1.45;
inline constexpr double animal_scale = 0.45;

}  // namespace vekt
