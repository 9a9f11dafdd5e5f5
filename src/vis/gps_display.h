#pragma once
// The GPS display data: the GPS scene of a visualisation slot (kind 9), the GPS page's 3D track
// with its colour planes, and the terrain mesh of the elevation grid.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "input/elevation_files.h"
#include "input/gps_fixes.h"
#include "vis/colour_maps.h"

namespace vekt {

// A GPS slot's settings and results; the scene points go to the slot's GPS block.
struct GpsSceneSlot {
    std::int32_t gps_first = 0, gps_last = 0;  // fix indexes of the range
    std::int32_t gps_coord_count = 0;          // points built
    std::int32_t gps_current = 0;              // the current fix, kept inside the range
    std::int32_t gps_vert_scale = 100;         // percent
    bool gps_flatten = false, gps_full = false, gps_separate = false, gps_centralise = false;
    bool gps_single_point = false;
    double longitude_min = 0, longitude_max = 0, latitude_min = 0, latitude_max = 0;
    double height_min = 0, height_max = 0;
};

// The fixes [first, last] of the GPS window, and the aspect and extremes the builder found.
struct GpsSceneResult {
    double gps_long_fact = 1, gps_lat_fact = 1;
    double longitude_min = 0, longitude_max = 0, latitude_min = 0, latitude_max = 0;  // all fixes
};

// Builds the scene of a GPS slot from the fix table: x, y, z per point into `points` (3 per fix)
// and white into `colours` (4 per fix).
GpsSceneResult build_gps_scene(const GpsTable& t, std::int32_t window_first, std::int32_t window_last,
                               GpsSceneSlot& s, std::span<double> points, std::span<float> colours);

// The shadow of a GPS slot's first `count` scene points: each point flattened onto the scene's
// ground (z 0, where the lowest height stands), 3 doubles per point into `shadow`; points beyond
// either span's room are not written.
void build_gps_shadow(std::span<const double> points, std::int32_t count, std::span<double> shadow);

struct GpsDisplayState {
    ElevationGrid elevation;
    std::int32_t elevation_sub_sample = 5;
    std::vector<double> elev_vertices;      // 18 per cell: two triangles of three x, y, z vertices
    std::vector<double> elev_vertices_col;  // 24 per cell: six RGBA colours
    double gps_long_fact = 1, gps_lat_fact = 1;
    double longitude_min = 0, longitude_max = 0, latitude_min = 0, latitude_max = 0;
    // The GPS page's track: longitude, latitude, height per fix; colour planes of 4 per fix
    // (plane 0 plain or channel colour, planes 1 .. 6 the environment values).
    std::vector<double> gps_3d_array;
    std::vector<double> gps_3d_array_col;
    std::vector<std::uint8_t> gps_inequalities_selected;
};

// Plane p (1 .. 6) of the track colours: each fix's environment value scaled by the plane's
// minimum and maximum (a zero range scales to 1.0) and looked up in `map` (1000 steps of red,
// green, blue) with opacity `alpha`.
void create_environ_colourmap(const GpsTable& t, int plane, std::span<const double> map, double alpha,
                              std::vector<double>& gps_3d_array_col);

// The terrain mesh: two triangles per cell of `step` grid points, heights scaled to 0 .. 0.2,
// colours shaded by slope.
void create_elevation_matrix(const ElevationGrid& g, std::int32_t step, std::vector<double>& vertices,
                             std::vector<double>& colours);

}  // namespace vekt
