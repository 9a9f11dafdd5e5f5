#pragma once
// The sphere family on plain values: the Dubai plot's tiling of the unit sphere into patches
// ("buildings") laid out in rings, the assignment of sample directions to patches and the
// per-patch sums of its 13 quantities; the points of the ball (a sensor direction pushed out by a
// height) and of the orientation sphere (the pointing direction from heading and pitch).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int dubai_planes = 13;
inline constexpr int dubai_patches_max = 55000;
// The tiling resolution R: below 8 a patch's cap (angular radius asin(2 pi / R)) is not defined;
// at 400 the tiling holds about 51,000 patches, within the 55,000 a slot keeps.
inline constexpr int dubai_resolution_min = 8, dubai_resolution_max = 400;
int clamp_dubai_resolution(std::int64_t r);

// Rings at polar angle phi = pi/R, 3 pi/R, ... below pi; on each ring floor(R sin phi) patches at
// azimuth lambda = 0, 2 pi/m, ...; a patch's centre direction is (-cos phi, cos lambda sin phi,
// sin lambda sin phi). A direction belongs to the first patch, in ring and azimuth order, whose
// centre it lies within the cap of (cosine above cos(asin(2 pi / R))).
struct SphereTiling {
    int resolution = 0;
    std::vector<double> ring_phi;
    std::vector<std::int32_t> ring_first;  // index of the ring's first patch
    std::vector<std::int32_t> ring_count;  // patches on the ring
    std::vector<double> centres;           // x, y, z per patch
    double cos_cap = 1.0;
    int patches() const { return static_cast<int>(centres.size() / 3); }
    int rings() const { return static_cast<int>(ring_phi.size()); }
};
SphereTiling make_sphere_tiling(int resolution);

// The patch of a direction (any length above 0), or -1 when the direction is zero, not a number
// or falls between the caps.
int sphere_patch_of(const SphereTiling& t, double x, double y, double z);
// One patch (or -1) per sample of `xyz` (x, y, z per sample).
std::vector<std::int32_t> assign_sphere_patches(const SphereTiling& t, std::span<const double> xyz);

// The per-patch sums of one build. Plane 0 counts the samples; planes 1 .. 12 sum the quantities
// given per sample (a plane left empty adds 0). Every plane is then normalised over the patches
// to (v - min) / (max - min) (unchanged when the range is empty); the log plane holds
// (ln count - smallest) / (largest - smallest) over the patches with a count, 0 elsewhere.
struct DubaiSums {
    int patches = 0;
    std::vector<float> sums;     // plane * patches + patch, normalised
    std::vector<float> log;      // per patch
    std::vector<std::uint8_t> occupied;  // per patch: count above 0
    std::array<double, dubai_planes> min{}, max{};  // of the sums before normalising
    double building_log_base = 0;
    std::int64_t counted = 0;   // samples counted into a patch
};
// `patch_of` per sample; `quantities[k]` the value of plane k + 1 per sample (or empty); `use`
// per sample whether it counts (empty: every sample).
DubaiSums accumulate_dubai(int patches, std::span<const std::int32_t> patch_of,
                           const std::array<std::span<const double>, dubai_planes - 1>& quantities,
                           std::span<const std::uint8_t> use = {});

// The sky sphere of the "3D controls" pages: one tiling for the split whose patch numbers go to
// channel 113 (0 also where a sample falls into no patch), its per-patch sums, the patch centres
// and the patches the sky-sphere filter of the other builders keeps. A tiling runs a block of
// samples a frame, so that a second press of its button can stop it.
struct SkySphere {
    SphereTiling tiling;
    DubaiSums sums;
    std::vector<float> centres;  // `dubai_vectors`: x, y, z per patch
    std::vector<std::uint8_t> selected = std::vector<std::uint8_t>(dubai_patches_max, 1);
    bool invert_selection = false;
    bool calculating = false;    // a tiling runs
    bool valid = false;          // the last tiling ran to its end
    int vector = 0;              // the vector the running tiling assigns from
    std::int64_t next = 0;       // the first sample the running tiling has not assigned
    std::int64_t assigned = 0;   // samples given a patch so far
    std::int64_t samples = 0;    // samples of the split being tiled
    std::int64_t tilings = 0;    // tilings run to their end
};

// The Dubai plot's drawing: for every occupied patch a square tangent to the sphere at its centre,
// of side about 2 pi / R of the radius, at radius 0.5 + 0.4 h (h the chosen plane's normalised
// sum, or the log plane), coloured through the rainbow by h. Two triangles, (x, y, z) and RGBA per
// vertex.
struct SphereMesh {
    std::vector<double> vertices;
    std::vector<double> colours;
};
void build_dubai_mesh(const SphereTiling& t, const DubaiSums& s, int height_plane, bool log_heights, SphereMesh& out);

// The ball's point of one sample: the unit direction of (x, y, z) times
// f = 1 + (h - hmin) (adjust / 100) / (hmax - hmin), f = 1 when the height range is empty; a zero
// or non-finite direction gives (0, 0, 0).
std::array<double, 3> ball_point(double x, double y, double z, double h, double hmin, double hmax, double adjust_percent);

// The orientation sphere's point: (1, 0, 0) turned about z by the pitch, then about y by the
// heading (degrees), then halved; `radius` scales its x and z (the spiral's i / N, else 1).
std::array<double, 3> osphere_point(double heading_deg, double pitch_deg, double radius);
// The heading change between two samples, degrees folded into 0 .. 180 (359 to 1 is 2).
double heading_change_deg(double from_deg, double to_deg);

// What a sphere-family slot keeps of its last build, beside its record; the points of kinds 3
// and 6 are in the slot's point blocks.
struct SphereScene {
    SphereTiling tiling;                 // kind 5
    std::vector<std::int32_t> patch_of;  // kind 5: the patch of each sample of the split, -1 none
    int tiled_vector = -1;               // the vector selection the patches were assigned from
    DubaiSums sums;
    SphereMesh mesh;
    // Why the slot draws nothing, empty when it draws.
    std::string status;
};

}  // namespace vekt
