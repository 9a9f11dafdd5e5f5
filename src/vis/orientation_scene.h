#pragma once
// The orientation scene of the "QM Orientation / mag offsets" page: the logger board as it sits on
// the animal (the page's turn about z, then its three ticks), seen under the page's three view
// angles, with rings about the three axes of the view and an arrow along the logger's forward axis.
// Built in scene units around the scene's own centre; the view places it.
#include <vector>

namespace vekt {

struct OrientationSceneInputs {
    int z_turn = 0;  // quarter turns about z, 0 .. 3 ("Rotate Z 0" .. "Rotate Z 270")
    bool rot_x_m90 = false, rot_y_180 = false, rot_y_90 = false;
    // The view's turn in degrees: about z first, then y, then x (the axes of the view).
    double view_x = 0, view_y = 0, view_z = 0;
    double scale = 1;  // scene units per board unit
    bool rings = true, arrow = true;
};

// The view's turn angles from the page's sliders (0 .. 5400, a tenth of a degree a step).
inline double orientation_scene_slider_degrees(int position) { return position / 10.0; }
// Scene units per board unit from the page's scale slider (1 .. 500): 10 gives 1.
inline double orientation_scene_scale(int position) { return position / 10.0; }

inline constexpr int orientation_ring_segments = 72;
inline constexpr double orientation_ring_radius = 0.32;  // board units, about the board's corners
inline constexpr float orientation_ring_colours[3][4] = {
    {1.f, 0.3f, 0.3f, 1.f}, {0.3f, 1.f, 0.3f, 1.f}, {0.35f, 0.55f, 1.f, 1.f}};  // about x, y, z
inline constexpr float orientation_arrow_colour[4] = {1.f, 0.85f, 0.1f, 1.f};

struct OrientationSceneDrawing {
    std::vector<double> vertices;  // triangles: x, y, z of each corner
    std::vector<double> colours;   // one RGBA per corner
    int board_triangles = 0;       // the board's triangles come first, then the arrow's
    std::vector<double> ring_ends;    // lines: two ends (x, y, z)
    std::vector<float> ring_colours;  // two RGBA per line
};
void build_orientation_scene(const OrientationSceneInputs& in, OrientationSceneDrawing& out);

}  // namespace vekt
