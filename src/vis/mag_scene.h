#pragma once
// The magnetometer sphere as a slot shows it: a dot plot (kind 2) whose three axes are the
// magnetometer's X, Y and Z carries, over its points, the reference sphere, the cloud the last
// ellipsoid fit corrected, the captured points and the synthetic sphere. The tools' state lives
// for the whole run; each slot keeps the overlay its last build made, in its scene units.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vis/mag_ellipsoid.h"

namespace vekt {

// State of the magnetometer tools for the whole run.
struct MagSphereTools {
    MagEllipsoidFit fit;                // the last fit (ok = false: none)
    std::array<double, 3> fit_offsets{};  // offsets (counts) removed from the points it was made on
    std::vector<Vec3> corrected;        // the fitted points corrected, centred on the origin
    CapturedPoints captured;            // "Capture" of the point-capture page
    bool synth_on = false;              // the synthetic sphere is shown
    std::vector<Vec3> synth;
    double reference_radius = 0.3;      // `mag_sphere_radius`, units
    bool reference_on = false;          // the in-view calibration sphere is shown
};

// Channel-selection entries of the magnetometer axes: X 10..13, Y 14..17, Z 18..21 (raw,
// smoothed, normalised, median), the same variant on each axis.
bool magnetometer_axes(int axis_1, int axis_2, int axis_3);

// The overlay of one slot, in the slot's scene units.
struct MagSlotScene {
    bool on = false;                    // the slot shows the magnetometer sphere
    std::string status;                 // what is missing, empty when it draws
    std::vector<double> points;         // x, y, z per overlay point
    std::vector<float> colours;         // RGBA per overlay point
    std::vector<double> lines;          // two ends (x, y, z each) per line
    std::vector<float> line_colours;    // RGBA per end
    std::int32_t point_count() const { return static_cast<std::int32_t>(points.size() / 3); }
    std::int32_t line_count() const { return static_cast<std::int32_t>(lines.size() / 6); }
};

// How units map to the slot: scene = (value - lo) / (hi - lo) - 0.5 per axis, or value x `half`
// when `fixed` (the fixed scale shows half a unit per scene unit).
struct MagSceneScale {
    bool fixed = true;
    double half = 0.5;
    std::array<double, 6> limits{};  // x lo, x hi, y lo, y hi, z lo, z hi
    Vec3 map(const Vec3& p) const;
};

// Segments of each great circle of the reference sphere.
inline constexpr int reference_circle_segments = 72;
// Overlay colours: reference sphere, corrected cloud, synthetic sphere.
inline constexpr std::array<float, 4> reference_sphere_colour{1.f, 1.f, 1.f, 1.f};
inline constexpr std::array<float, 4> corrected_cloud_colour{1.f, 0.f, 1.f, 1.f};
inline constexpr std::array<float, 4> synthetic_sphere_colour{1.f, 0.85f, 0.f, 1.f};

// The overlay: the reference sphere as three great circles (x-y, x-z, y-z) of its radius about
// the origin when it is on, the corrected cloud, the synthetic sphere when on, the captured points.
MagSlotScene build_mag_slot_scene(const MagSphereTools& tools, const MagSceneScale& scale);

}  // namespace vekt
